#pragma once
// Due dates of a title's further instalments, shared by the receivable and payable instalment windows.
#include <QDate>
#include <QList>

namespace finance {

enum class ModoVencimento {
    Fixo,         // every instalment on the base date
    ProjecaoDias, // instalment k falls k times the days after the base date
};

// Due date of instalment k (1 for the first new one) counted from the base date.
QDate vencimentoParcela(const QDate& base, int k, ModoVencimento modo, int dias = 0);

// The due dates of `quantidade` instalments, in order (none for a count below 1).
QList<QDate> vencimentosParcelas(const QDate& base, int quantidade, ModoVencimento modo, int dias = 0);

} // namespace finance
