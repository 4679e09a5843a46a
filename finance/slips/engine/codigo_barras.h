#pragma once
// The interbank bar code of collection slips (44 digits: bank, currency "9", general digit, due-date factor,
// amount in cents, the bank's 25-digit free field) and its typed line. Used by the slips and by whoever reads or
// keys in a slip's code (payable titles).
#include <QDate>
#include <QDateTime>
#include <QString>

namespace db {
class Decimal;
}

namespace finance::slips {

// Days from 2025-02-22 plus 1000 on or after that day, days from 1997-10-07 before it, in four digits (a longer
// number keeps its last four). A date before 1997-10-07, or a null one, gives a negative factor that keeps its
// sign, so that no bar code is made of it. The time of day does not count.
QString FatorVencimento(const QDate& data);
QString FatorVencimento(const QDateTime& data);

// The amount in whole cents, ten digits. Over 99 999 999,99 raises ErroBoleto; a negative amount keeps its sign.
QString ValorCodigoBarras(const db::Decimal& valor);

// The general check digit of the other 43 digits: modulo 11 with weights 2 to 9, "0" given as "1".
QString DigitoGeralCodigoBarras(const QString& codigo43);

// The 44 digits of bank code, currency "9", factor, amount and free field, with the general digit at position 5.
QString MontarCodigoBarras(const QString& banco, const QString& fator, const QString& valor, const QString& campoLivre);

// The typed line of a 44-digit code: "BBBBC.CCCCD CCCCC.CCCCCD CCCCC.CCCCCD G FFFFVVVVVVVVVV".
QString LinhaDigitavelCodigoBarras(const QString& codigo);

// The 44-digit code of a typed line (dots and blanks may be left out); empty when the line does not have 47
// digits or frame::ValidaLinhaDigitavel refuses it (a field digit or the general digit wrong).
QString CodigoBarrasLinhaDigitavel(const QString& linha);

} // namespace finance::slips
