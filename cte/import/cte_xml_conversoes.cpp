/*
 * Converts texts cut from the XML into decimals, dates and formatted strings. The number
 * conversions share one parser, numero, which reports failure instead of throwing: N and V then
 * call falha, while N0 and V0 fall back to a default. The date conversions pick their parts by
 * fixed position and let Qt decide whether the result exists.
 */
#include "cte/import/cte_xml_conversoes.h"
#include "frame/routines/conversion_error.h"

namespace cte::conversao {

namespace {

[[noreturn]] void falha(const QString& texto, const QString& tipo, const QString& origem)
{
    // Both texts go into a single arg call, so a "%2" inside the refused text stays literal
    // instead of being filled with tipo.
    QString m = QStringLiteral("\"%1\" não é %2 válido").arg(texto, tipo);
    if (!origem.isEmpty())
        m += QStringLiteral(" (%1)").arg(origem);
    throw frame::ConversionError(m);
}

// A plain number: digits with an optional sign and one decimal mark ("," or "."), no grouping.
bool numero(QString texto, db::Decimal& valor)
{
    texto = texto.trimmed();
    if (texto.isEmpty())
        return false;
    int marcas = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u',' || c == u'.')
            ++marcas;
        else if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
            return false;
    }
    // "1.234,56" has two marks and is refused rather than read as a grouped number.
    if (marcas > 1)
        return false;
    texto.replace(u',', u'.');
    // A lone sign or mark passes the loop above, so parse has the last word; "1234,5" reaches it
    // as "1234.5".
    return db::Decimal::parse(texto, valor);
}

} // namespace

db::Decimal N(const QString& texto, const QString& origem)
{
    db::Decimal v;
    if (!numero(texto, v))
        falha(texto, QStringLiteral("um número"), origem);
    return v;
}

db::Decimal N0(const QString& texto) { return N0(texto, db::Decimal()); }

db::Decimal N0(const QString& texto, const db::Decimal& padrao)
{
    db::Decimal v;
    return numero(texto, v) ? v : padrao;
}

db::Decimal V(const QString& texto, const QString& origem)
{
    db::Decimal v;
    if (!numero(QString(texto).replace(u'.', u','), v))
        falha(texto, QStringLiteral("um valor"), origem);
    return v;
}

db::Decimal V0(const QString& texto)
{
    db::Decimal v;
    return numero(QString(texto).replace(u'.', u','), v) ? v : db::Decimal();
}

QString T(const QString& texto, int n) { return texto.left(n); }

QDate D(const QString& texto, const QString& origem)
{
    // "2019-03-05" becomes "05/03/2019"; a day such as 30 February fails isValid and raises.
    const QString dia = texto.mid(8, 2) + u'/' + texto.mid(5, 2) + u'/' + texto.mid(0, 4);
    const QDate d = QDate::fromString(dia, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        falha(texto, QStringLiteral("uma data"), origem);
    return d;
}

QDateTime DT(const QString& texto, const QString& origem)
{
    // The time must be complete to the second: a bare date leaves this part empty and raises.
    const QString momento = texto.mid(8, 2) + u'/' + texto.mid(5, 2) + u'/' + texto.mid(0, 4) + u' ' + texto.mid(11, 8);
    const QDateTime dt = QDateTime::fromString(momento, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dt.isValid())
        falha(texto, QStringLiteral("uma data e hora"), origem);
    return dt;
}

QString CEP(const QString& texto)
{
    // "01310100" becomes "01310-100".
    if (texto.size() > 6)
        return texto.mid(0, 5) + u'-' + texto.mid(5, 3);
    return texto;
}

} // namespace cte::conversao
