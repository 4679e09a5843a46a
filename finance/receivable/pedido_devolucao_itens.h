#pragma once
// The items of a return's replacement order (talmo_ven.item_pedido rows): the items query with its writes,
// the returned items copied into the order, a kit replaced by its parts, and the checks and price-table rules
// that run before an item is posted.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class Dataset;
class Decimal;
class Query;
class UpdateSql;
} // namespace db

namespace finance {

// What the item rules read of the order's header and the entry window.
struct CabecalhoItensPedido {
    qint64 pedido = 0;
    qint64 empresa = 0;
    qint64 cliente = 0;            // talmo_fin.cliente
    qint64 tabelaPreco = 0;        // sequencial_tabela_preco
    qint64 condicaoPagamento = 0;  // sequencial_condicao_pagamento
    QDateTime emissao;
    qint64 sequencialLinha = 0;    // product line passed to the price functions
    qint64 regiaoVenda = 0;
    qint64 representante = 0;      // talmo_fin.representante
    qint64 especieCobranca = 0;
    qint64 secaoComercial = 0;
    int limiteItens = 0;           // items an order may hold; 0: no limit
    bool validaTabelaPreco = false;
    int tipoDevolucao = 0;         // the return window's kind; 1 re-invoicing
};

// The header fields of the order record (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, ...) into the
// structure; the window's settings are left for the caller.
CabecalhoItensPedido CabecalhoItensDoPedido(const db::Dataset& pedido);

// Q_Item_Pedido: the SQL (parameter SEQUENCIAL_PEDIDO), cached updates, the modify and delete statements; no
// insert statement, so a row added in the grid is the window's to refuse.
void PreparaItensPedidoDevolucao(db::Query& itens, db::UpdateSql& atualizacao);
// Display formats, once the items are open.
void FormataItensPedidoDevolucao(db::Dataset& itens);

// The value of an item rounded to cents (halves to even): by unit ("UN" or "U") quantity x gross weight x
// unit value, otherwise quantity x unit value.
db::Decimal ValorTotalItem(const QString& unidade, const db::Decimal& quantidade, const db::Decimal& pesoBruto,
                           const db::Decimal& unitario);
// The unit a key of the "Und" column gives: G, K, P "KG"; N, U "UN" (either case); empty for other keys.
QString UnidadePorTecla(QChar tecla);

// The link from the return to its replacement order, written once.
void VinculaPedidoRefaturado(qint64 idDevolucaoPedido, qint64 pedido);

// One insert per returned item (Q_WorkItemPedido, read from its first row) whose product the order does not
// hold yet; answers how many went in.
int AdicionaItensDevolvidos(qint64 pedido, db::Dataset& devolvidos, int tipoDevolucao);

// Replaces the current item of the items query by the products it is made of (quantity and unit value 0, in
// the unit given). False, after the information, when the product has no composition; the item then stays.
bool SubstituiPorComposicao(db::Query& itens, const QString& tipoUnidade);

// The checks and the price-table rules before the current item is posted, in order. A refusal shows its
// message and answers false; the item keeps the values typed. Server errors are thrown.
bool ValidaItemPedidoDevolucao(db::Dataset& item, const CabecalhoItensPedido& c);

} // namespace finance
