#pragma once
// What the cancellation dialogs and the shipped-box transfer ask of a sales order, in this database or in the
// central one (the foreign tables of schema master).
#include <QString>

namespace ui {
class Edit;
}

namespace edoc {

// An order or item edit's whole number; empty is 0, other text the conversion error.
qint64 numeroPedidoEdit(const ui::Edit* edit);

// The central database is reachable (schema master exists).
bool ligacaoMaster();
// A query over this database's sales and finance tables, turned to the central database's: the tables of
// TALMO_VEN and TALMO_FIN through MASTER, the list's kind 'LOCAL' as 'REMOTO'.
QString sqlRemoto(QString sql);
// One of the order's items sells a product of a group of similar products.
bool pedidoPossuiSimilar(double pedido, bool remoto = false);
// The order's first item is shipped as its composition or is a virtual composition.
bool pedidoPossuiComposto(double pedido, bool remoto = false);

} // namespace edoc
