/*
 * Checks the issue date of a new title and turns the texts of a search into list blocks and bind
 * values. ValidaDataEmissao first asks HabilitarDataEmissao whether the rule applies, and both
 * read the day count from the database at each call, so a changed parameter counts from the next
 * check. The search functions depend on their arguments alone; those for numbers and dates raise
 * on a bad text, while PadraoPesquisa accepts any.
 */
#include "finance/common/registro_titulos.h"
#include "frame/routines/conversion_error.h"
#include "platform/db/decimal.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include <QDate>

namespace finance {

int DiasEmissaoTituloAvulso()
{
    db::Query q(QStringLiteral("Q_DiasEmissaoTituloAvulso"));
    q.setSql(QStringList{QStringLiteral("SELECT VALOR_N FROM TALMO_FIS.PARAMETRO_CONTABIL"),
                         QStringLiteral(" WHERE NOME = 'p$dias_emissao_titulo_avulso'")});
    q.open();
    return q.isEmpty() ? 0 : int(q.field(0).asInteger());
}

bool HabilitarDataEmissao(db::Dataset& DataSet)
{
    // The cheap tests come first, so the parameter is queried only for a new row whose origin
    // starts with "D".
    return DataSet.state() == db::DatasetState::Insert
           && DataSet.fieldByName(QStringLiteral("ORIGEM")).asString().startsWith(QLatin1Char('D'))
           && DiasEmissaoTituloAvulso() > 0;
}

bool ValidaDataEmissao(db::Dataset& DataSet, const std::function<void()>& bloqueiaData)
{
    if (!HabilitarDataEmissao(DataSet))
        return true;
    const int dias = DiasEmissaoTituloAvulso();
    const QDate hoje = QDate::currentDate();
    // Both ends count: with 5 days and today 10/03, the dates 05/03 to 10/03 are accepted, six in
    // all.
    const QDate inicio = hoje.addDays(-dias);
    const QDate emissao = DataSet.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    // A date that is not valid is refused with the same warning as one outside the window.
    if (emissao.isValid() && inicio <= emissao && emissao <= hoje) {
        // The callback is optional, and calling an empty std::function would throw. It is not run
        // for a row the rule leaves free, which returned earlier.
        if (bloqueiaData)
            bloqueiaData();
        return true;
    }
    const QString formato = QStringLiteral("dd/MM/yyyy");
    ui::messageBox(QStringLiteral("Data de Emissão não permitida!") + QLatin1Char('\r')
                       + QStringLiteral(" Informe uma data entre ") + inicio.toString(formato) + QStringLiteral(" e ")
                       + hoje.toString(formato),
                   QStringLiteral("Atenção"), ui::mtWarning);
    return false;
}

// The three letters are compared as a whole and in upper case. "SSS" and "NNN" match no case and
// give an empty list.
QStringList BlocosSituacao(const QString& abertoLiquidadoVencido)
{
    const QString& e = abertoLiquidadoVencido;
    const auto blocos = [](std::initializer_list<const char*> letras) {
        QStringList b;
        for (const char* l : letras)
            b << QStringLiteral("CRITERIO-") + QLatin1String(l);
        return b;
    };
    if (e == QLatin1String("SNN"))
        return blocos({"A", "B"});
    if (e == QLatin1String("SSN"))
        return blocos({"F"});
    if (e == QLatin1String("SNS"))
        return blocos({"A"});
    if (e == QLatin1String("NSN"))
        return blocos({"D"});
    if (e == QLatin1String("NSS"))
        return blocos({"C"});
    if (e == QLatin1String("NNS"))
        return blocos({"A", "C"});
    return {};
}

QVariant NumeroPesquisa(const QString& texto)
{
    db::Decimal d;
    // d is used only after a successful parse; otherwise the error carries the text as typed.
    if (db::Decimal::parse(texto, d))
        return QVariant::fromValue(d);
    throw frame::ConversionError(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
}

QVariant DataPesquisa(const QString& texto)
{
    QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    // The second format takes days and months without a leading zero, such as "5/3/2024". A date
    // outside the calendar, such as 31/02/2024, fails both and raises.
    if (!d.isValid())
        d = QDate::fromString(texto, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        throw frame::ConversionError(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return QDateTime(d, QTime(0, 0));
}

QString PadraoPesquisa(const QString& texto, int caixa, const QString& operador)
{
    // Trimming comes before the wildcards, so outer spaces do not become part of the pattern: "
    // abc " with caixa 0 and "Contendo" gives "%ABC%", with "Iniciado" "ABC%".
    QString v = texto.trimmed();
    if (caixa == 0)
        v = v.toUpper();
    else if (caixa == 1)
        v = v.toLower();
    if (operador == QLatin1String("Contendo"))
        return QLatin1Char('%') + v + QLatin1Char('%');
    if (operador == QLatin1String("Iniciado"))
        return v + QLatin1Char('%');
    if (operador == QLatin1String("Finalizado"))
        return QLatin1Char('%') + v;
    // A comparison operator takes the value without wildcards.
    return v;
}

} // namespace finance
