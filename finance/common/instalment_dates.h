#pragma once
// Due dates of a title's further instalments, shared by the receivable and payable instalment windows.
#include <QDate>
#include <QList>

namespace finance {

enum class ModoVencimento {
    Fixo,         // every instalment on the base date
    ProjecaoDias, // instalment k falls k times the days after the base date
    DiaFixo,      // instalment k falls k months after the base date, on a fixed day of the month
};

// Due date of instalment k (1 for the first new one) counted from the base date. DiaFixo: the day `dia` of the
// month k months on (the base date's day when `dia` is 0); the month's last day when that day does not exist
// there, or when `dia` is 0 and the base date is a month's last day.
QDate vencimentoParcela(const QDate& base, int k, ModoVencimento modo, int dias = 0, int dia = 0);

// The due dates of `quantidade` instalments, in order (none for a count below 1).
QList<QDate> vencimentosParcelas(const QDate& base, int quantidade, ModoVencimento modo, int dias = 0, int dia = 0);

} // namespace finance
