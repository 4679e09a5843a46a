#pragma once
// The replacement order of a merchandise return (a talmo_ven.pedido row): the defaults of a new one and the
// checks that run before its header is posted.
#include <QString>
#include <QVariantMap>

namespace finance {

// The header values the checks read and the ones they fill in.
struct PedidoDevolucao {
    qint64 pedido = 0;
    qint64 empresa = 0;
    qint64 codigoCliente = 0;  // talmo_fin.cliente
    qint64 representante = 0;  // talmo_fin.representante
    qint64 regiaoVenda = 0;    // 0: none; filled from the customer
    qint64 secaoComercial = 0; // 0: none; cleared when the customer has no sections
    QString formaPedido;       // filled from the representative
    qint64 categoria = 0;      // talmo_ven.categoria_pedido
    // the sales team: by code as typed; the key and the description are filled
    QString filtroDigitacao;   // the entry window's order filter; "E": by the user's sales teams
    qint64 codigoEquipeVenda = 0;
    qint64 idEquipeVenda = 0;
    QString descricaoEquipeVenda;
    qint64 numeroTabela = 0;             // typed; the key is filled
    qint64 tabelaPreco = 0;
    bool tabelaPrecoPesquisavel = false; // the entry window's price-table search is enabled
    qint64 codigoCondicaoPagamento = 0;  // typed; the key is filled
    qint64 condicaoPagamento = 0;
    qint64 especieCobranca = 0;
    bool especiePagamentoCliente = false; // the species come from the customer, not the representative
    bool visualizarPedidos = false;       // the user sees every region's orders (filter "R")
    bool equipeRecusada = false;          // the refusal asks for a sales team to be typed
};

// The customer checks the header's customer field and the post share: another order of the customer (not this
// one) emitted on the server's current day; the latest block row says blocked; the customer is one of the
// representative's.
bool PedidoClienteMesmaData(qint64 codigoCliente, qint64 pedido);
bool ClienteBloqueado(qint64 codigoCliente);
bool ClienteDoRepresentante(qint64 codigoCliente, qint64 representante);

// A new order of the company: its key from the configured sequence (talmo_ven.parametros.sq_pedido, else
// talmo_ven.sq_pedido) and its defaults by column name. With controlled order numbering its occurrence row is
// written at once. A configured name that is no sequence throws before anything is written.
QVariantMap NovoPedidoDevolucao(qint64 empresa);

// The checks before a post, in order. A refusal shows its message and answers false; the values stay as typed.
// A passed post adds the order to selection list 0.
bool ValidaPedidoDevolucao(PedidoDevolucao& p, bool novo);

} // namespace finance
