/*
 * Checks and reads the texts of the cancellation and voiding dialogs without touching a window.
 * Before sending, conferirInutilizacao returns the first refusal it meets, or nothing; afterwards
 * one function decides whether the reply is accepted and another splits it into protocol and
 * message. The functions share no state.
 */
#include "edoc/dialogs/dialogos_texto.h"
#include "platform/db/types.h"

namespace edoc {

QString justificativaDobrada(const QString& texto)
{
    QString t = texto;
    // One blank per character, so a CR LF inside the text counts as two towards the minimum.
    for (QChar& c : t)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return t.trimmed();
}

std::optional<RecusaInutilizacao> conferirInutilizacao(const QVariant& inicial, const QVariant& final,
                                                       const QVariant& serie, bool cte, const QVariant& emitente,
                                                       const QString& motivo)
{
    if (db::isNull(inicial))
        return RecusaInutilizacao{QStringLiteral("O Campo faixa inicial deve ser preenchido!")};
    if (db::isNull(final))
        return RecusaInutilizacao{QStringLiteral("O Campo faixa final deve ser preenchido!")};
    if (db::isNull(serie) || serie.toString().trimmed().isEmpty())
        return RecusaInutilizacao{QStringLiteral("O Campo Série deve ser preenchido!")};
    if (cte && db::isNull(emitente))
        return RecusaInutilizacao{QStringLiteral("O Emitente deve ser preenchido!")};
    // Equal ends pass, as 5 to 5 voids one number; both values are known not to be null here.
    if (final.toLongLong() < inicial.toLongLong())
        return RecusaInutilizacao{QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"),
                                  true};
    if (justificativaDobrada(motivo).size() < kMinimoJustificativa)
        return RecusaInutilizacao{
            QStringLiteral("O Campo motivo deve ser preenchido e ter no mínimo 15 caracteres!")};
    return std::nullopt;
}

std::optional<QString> recusaRetornoInutilizacao(const QString& retorno)
{
    if (retorno.contains(QLatin1String("|102|")) && !retorno.contains(QLatin1String("EXCEPTION"))
        && !retorno.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive))
        return std::nullopt;
    QString resto = retorno;
    // Drops the text up to the second comma: "a,b,c,d" leaves "c,d", "a,b" leaves "b", and a text
    // without commas stays whole.
    for (int i = 0; i < 2; ++i) {
        const qsizetype virgula = resto.indexOf(u',');
        if (virgula >= 0)
            resto = resto.mid(virgula + 1);
    }
    return resto;
}

RetornoInutilizacao lerRetornoInutilizacao(const QString& retorno, bool cte)
{
    QString t = retorno.trimmed();
    // "135|102,Lote ok" becomes "135 102,Lote ok": the protocol is "135", and for NFe the message
    // is what follows the comma, "Lote ok".
    t.replace(u'|', u' ').replace(u';', u' ');
    RetornoInutilizacao r;
    const qsizetype branco = t.indexOf(u' ');
    r.protocolo = branco < 0 ? t : t.left(branco);
    QString resto = branco < 0 ? QString() : t.mid(branco + 1);
    // Without the separator nothing more is dropped.
    const qsizetype fim = resto.indexOf(cte ? u' ' : u',');
    if (fim >= 0)
        resto = resto.mid(fim + 1);
    r.mensagem = resto;
    return r;
}

} // namespace edoc
