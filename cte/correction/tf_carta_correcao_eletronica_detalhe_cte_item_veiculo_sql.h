#pragma once
// Statements of the item editor's vehicle, driver, insurance, document and place groups.
#include <QString>
#include <QStringList>

namespace cte::cce_item_sql {

// The searches (the CTe's key written in as a number).
QString pesquisaVeiculoAtual(qint64 idCte);
QString pesquisaMotoristaAtual(qint64 idCte);
QString pesquisaNovoVeiculo();
QString pesquisaNovoMotorista();
QString pesquisaSeguroAtual(qint64 idCte);
QString pesquisaDocumentoAtual(qint64 idCte, bool nfe);
QString pesquisaCidade();
QString pesquisaSeguradora();
QString pesquisaNaturezaOperacao();

// The rows (parameters named in each).
QStringList veiculoAtual();   // :ID_CTE, :CODIGO_EQUIPAMENTO
QStringList novoVeiculo();    // :CODIGO_EQUIPAMENTO
QStringList motoristaAtual(); // :ID_CTE, :CODIGO_MOTORISTA
QStringList novoMotorista();  // :CODIGO_FUNCIONARIO
QStringList validaMotorista(); // :CODIGO_FUNCIONARIO, :ID_CTE
QStringList seguroAtual();    // :ID_CTE, :ID_CTE_SEGURO
QStringList documentoAtual(); // :ID_CTE, :ID_CTE_DOCUMENTO
QStringList cidade();         // :CODIGO
QStringList responsavel();
// The CTe's vehicle rows (:ID_CTE).
QStringList quantidadeVeiculos();

} // namespace cte::cce_item_sql
