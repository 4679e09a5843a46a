/*
 * Turns the loosely typed values of a correction item into text and decides whether an old and a
 * new value are the same. Both jobs branch on the Tipo the caller passes and share the same
 * conversions, so a value is read alike when compared and when written. A few helpers recognise
 * special group names and normalise line breaks. No state is kept between calls.
 */
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_textos.h"
#include "platform/db/decimal.h"
#include "platform/db/value_conversion.h"
#include <QDateTime>
#include <QLocale>

namespace cte::cce_item {

namespace {

bool ehDecimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<db::Decimal>(); }

QDate dataDe(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    return db::parseDateTime(v.toString()).date();
}

db::Decimal decimalDe(const QVariant& v)
{
    // A Decimal passes through untouched; other values go through double, where text that is not a
    // number reads as 0.
    if (ehDecimal(v))
        return v.value<db::Decimal>();
    db::Decimal d;
    db::Decimal::fromDouble(v.toDouble(), d);
    return d;
}

} // namespace

QString textoNumero(double valor) { return db::floatToString(valor); }

QString textoNumero(const db::Decimal& valor) { return valor.toDisplayString(); }

QString textoData(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString maiusculas(const QString& texto) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toUpper(texto); }

QString textoValor(const QVariant& valor, Tipo tipo)
{
    // Tested before the switch, or a null number would be written as "0".
    if (!valor.isValid() || valor.isNull())
        return {};
    switch (tipo) {
    case Tipo::Texto: return maiusculas(valor.toString());
    case Tipo::Exato: return valor.toString();
    case Tipo::Data: return textoData(dataDe(valor));
    case Tipo::Numero:
    case Tipo::Variante:
        if (ehDecimal(valor))
            return textoNumero(valor.value<db::Decimal>());
        if (tipo == Tipo::Variante && valor.metaType().id() == QMetaType::QString)
            return valor.toString();
        return textoNumero(valor.toDouble());
    }
    return {};
}

// Only Variante tells null from a value. Under Numero a null reads as 0 and equals 0; under Texto
// and Exato it equals an empty text.
bool iguais(const QVariant& atual, const QVariant& novo, Tipo tipo)
{
    const bool nuloAtual = !atual.isValid() || atual.isNull(), nuloNovo = !novo.isValid() || novo.isNull();
    switch (tipo) {
    case Tipo::Texto: return maiusculas(atual.toString()) == maiusculas(novo.toString());
    case Tipo::Exato: return atual.toString() == novo.toString();
    case Tipo::Numero:
        // One Decimal is enough to compare both sides as Decimal, so an exact amount is not
        // rounded to double.
        if (ehDecimal(atual) || ehDecimal(novo))
            return decimalDe(atual) == decimalDe(novo);
        return atual.toDouble() == novo.toDouble();
    case Tipo::Data: return dataDe(atual) == dataDe(novo);
    case Tipo::Variante:
        if (nuloAtual || nuloNovo)
            return nuloAtual == nuloNovo;
        return textoValor(atual, tipo) == textoValor(novo, tipo);
    }
    return false;
}

bool grupoEndereco(const QString& grupo) { return grupo.left(8) == QStringLiteral("Endereço"); }

bool grupoLocal(const QString& grupo)
{
    return grupo == QStringLiteral("Local Emissão") || grupo == QStringLiteral("Local Início da Prestação")
           || grupo == QStringLiteral("Local Final da Prestação");
}

bool grupoTipoServico(const QString& grupo)
{
    // Works on a copy, where "Tipo do Serviço" becomes "TipodoServiço".
    QString semBrancos = grupo;
    semBrancos.remove(QLatin1Char(' '));
    return semBrancos == QStringLiteral("TipodoServiço");
}

QString quebrasCrLf(const QString& texto)
{
    QString t = texto;
    // Existing CR LF pairs are reduced first; otherwise the CR and the LF would each become a
    // break of their own. Text that already has CR LF comes out unchanged.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

} // namespace cte::cce_item
