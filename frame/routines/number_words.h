#pragma once
// Amounts and numbers in words, in Portuguese: the database's routine (talmo.extenso) holds the rules, this is
// its one caller of the frame.
#include <QString>

namespace db {
class Decimal;
}

namespace frame {

// The value in words followed by the currency's names (singular from 1 to below 2, plural from 2) and its
// cents; empty for 0 and for 10^12 or more. Passed exactly (no binary rounding); more than two decimals are
// rounded half away from zero by the routine.
QString NumeroPorExtenso(const db::Decimal& value, const QString& singular = QStringLiteral("real"),
                         const QString& plural = QStringLiteral("reais"),
                         const QString& centSingular = QStringLiteral("centavo"),
                         const QString& centPlural = QStringLiteral("centavos"));
// A plain number (a day, a year) in words: the four names are single blanks, so the words end in two blanks.
QString NumeroSimplesPorExtenso(const db::Decimal& value);

} // namespace frame
