#pragma once
// The commitment rules of a receivable title, shared by the title editor and the conversion's destination
// titles (each shows its own texts).
#include <QVariant>

namespace finance {

// The commitment belongs to a commitment group of type 'R' (revenues) or 'I' (non-operating).
bool EmpenhoDeReceita(const QVariant& codigoEmpenho);
// Unified chart of accounts: an active financial commitment whose code is a ledger account without child
// accounts of the company, or of a company whose branch row names it.
bool ContaContabilDoEmpenhoValida(qint64 codigoEmpenho, qint64 codigoEmpresa);

} // namespace finance
