/*
 * Gets numbers in words by asking the database, so a call needs "Data_Base" to be usable and costs
 * one query.
 */
#include "frame/routines/number_words.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include <QVariant>

namespace frame {

QString NumeroPorExtenso(const db::Decimal& value, const QString& singular, const QString& plural,
                         const QString& centSingular, const QString& centPlural)
{
    // The values travel as parameters, so quotes in the currency names cannot alter the statement,
    // and the Decimal is handed over without passing through a double.
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral("SELECT TALMO.EXTENSO(CAST($1 AS NUMERIC), $2, $3, $4, $5)"),
                                   {QVariant::fromValue(value), singular, plural, centSingular, centPlural});
    // Both a missing row and a null result come back as empty text.
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

QString NumeroSimplesPorExtenso(const db::Decimal& value)
{
    const QString branco = QStringLiteral(" ");
    return NumeroPorExtenso(value, branco, branco, branco, branco);
}

} // namespace frame
