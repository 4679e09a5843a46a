#pragma once
// Statements of the review window of an imported CTe.
#include <QString>
#include <QStringList>

namespace cte::revisao_sql {

// The staged row (parameter ID_TEMP_CTE) with its register and formatted columns.
QStringList principal();
// UPD_CTE: the columns the review writes back, found by :OLD_ID_TEMP_CTE.
QStringList atualizaPrincipal();
QStringList formasPagamento();
// Cargo rows (parameter ID_CTE) with the unit's name.
QStringList cargas();
// Document rows (parameter ID_TEMP_CTE): NF-e, paper invoices, other documents.
QStringList documentosNFe();
QStringList documentosNotaFiscal();
QStringList documentosOutros();
// Orders with a balance; with `porCodigo`, only the order :PEDIDO.
QString pedidos(bool porCodigo);
// Open trips; with `porCodigo`, only the trip :VIAGEM.
QString viagens(bool porCodigo);
// The trip and trip order of an order (parameter ID_CTE_PEDIDO), the lowest trip order first.
QStringList viagemDoPedido();
// PIS/COFINS situations of exits, for the search.
QString situacoesPisCofins();
// The stored tax values of the staged row (parameter ID_TEMP_CTE).
QStringList valoresImpostos();

} // namespace cte::revisao_sql
