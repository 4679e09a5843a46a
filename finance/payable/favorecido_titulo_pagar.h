#pragma once
// Checks of a payable title that its editor's tabs reuse: the favoured party's bank account and the
// approval that locks it, and whether a contract fits the title's supplier.
#include <QVariant>

namespace finance {

// The entity bank account (TALMO_FIN.CONTA_CORRENTE_ENTIDADE) of the supplier's entity in favour of the
// favoured supplier's entity; null when there is none or when there is no favoured party (code 0 or below).
QVariant ContaCorrenteFavorecido(const QVariant& codigoFornecedor, const QVariant& codigoFavorecido);

// Whether the stored title is approved ("A") and its species needs approval: its favoured party then
// stays as it is.
bool FavorecidoTravadoPelaAprovacao(const QVariant& chaveTitulo);

// Whether the contract exists with a type "FO", "DP" or "CG" and belongs to no supplier or to this one.
bool ContratoDoFornecedor(const QVariant& idContrato, const QVariant& codigoFornecedor);

} // namespace finance
