/*
 * Builds the event text of a correction letter as plain string work, without database or window.
 * correcoesDaCarta merges the registered corrections with the letter's own, and textoEventoCCe
 * writes the merged list line by line, cleaning each corrected value on the way. No state is kept,
 * so the result depends on the arguments and their order alone.
 */
#include "cte/correction/cce_event_text.h"
#include <QStringList>
#include <tuple>

namespace cte::cce {

QString removeCaracteresEnter(const QString& texto)
{
    static const QString sinais = QStringLiteral("<>!@#$%¨&*()_-+={}[]?;:,.|/~^´\"`");
    QString v = texto;
    // Must precede the filter, since isLetterOrNumber takes ç for a letter and would keep it.
    // Other accented letters stay: "ação", CR, LF, "X" becomes "acão", two blanks, "X".
    v.replace(QChar(0x00E7), QLatin1Char('c')).replace(QChar(0x00C7), QLatin1Char('C'));
    QString out;
    out.reserve(v.size());
    for (const QChar ch : std::as_const(v)) {
        if (ch.isLetterOrNumber() || ch == QLatin1Char(' ') || sinais.contains(ch))
            out += ch;
        else if (ch == QLatin1Char('\r'))
            out += QStringLiteral("  ");
    }
    return out;
}

namespace {

// The value takes no part in the key, so the same field corrected for items 1 and 2 counts as two
// corrections.
auto chave(const Correcao& c) { return std::make_tuple(c.grupoSefaz, c.campoSefaz, c.numeroItem); }

} // namespace

QList<Correcao> correcoesDaCarta(const QList<Correcao>& registradas, const QList<Correcao>& proprias)
{
    QList<Correcao> emVigor;
    for (const Correcao& r : registradas) {
        bool corrigidaAqui = false;
        for (const Correcao& p : proprias)
            corrigidaAqui = corrigidaAqui || chave(p) == chave(r);
        if (corrigidaAqui)
            continue;
        bool substituida = false;
        // Registered A=1, B=2, A=3 with the letter's own B=9: B=2 was skipped above, A=3 takes the
        // place of A=1, and the result is A=3, B=9.
        for (Correcao& e : emVigor) {
            if (chave(e) == chave(r)) {
                e = r; // a later event's value replaces the earlier one in its place
                substituida = true;
            }
        }
        if (!substituida)
            emVigor += r;
    }
    return emVigor + proprias;
}

QString textoEventoCCe(const CabecalhoCCe& cabecalho, const QList<Correcao>& correcoes,
                       const QList<Observacao>& observacoes)
{
    QStringList l;
    if (cabecalho.servidorDocumentos)
        l << QStringLiteral("formato=tx2") << QStringLiteral("documento=CCE");
    l << QStringLiteral("INCLUIR");
    if (cabecalho.servidorDocumentos)
        l << QStringLiteral("chavenota=") + cabecalho.chaveAcesso << QStringLiteral("DHEVENTO=") + cabecalho.dhEvento
          << QStringLiteral("SEQEVENTO=") + cabecalho.seqEvento;
    l << QStringLiteral("descEvento_1=Carta de Correcao") << QStringLiteral("xCondUso_2=") + cabecalho.condicaoUso;
    const auto bloco = [&l](const QString& grupo, const QString& campo, const QString& valor, int item) {
        l << QStringLiteral("INCLUIRINFCORRECAO") << QStringLiteral("grupoAlterado_3=") + grupo
          << QStringLiteral("campoAlterado_4=") + campo << QStringLiteral("valorAlterado_5=") + valor
          << QStringLiteral("nroItemAlterado_6=") + QString::number(item) << QStringLiteral("SALVARINFCORRECAO");
    };
    bool observacao = false;
    for (const Correcao& c : correcoes) {
        bloco(c.grupoSefaz, c.campoSefaz, removeCaracteresEnter(c.valorAlterado), c.numeroItem);
        observacao = observacao || c.campoSefaz == QLatin1String("xObs");
    }
    // The observation rows are written once, however many corrections are of xObs.
    if (observacao) {
        for (const Observacao& o : observacoes) {
            bloco(QStringLiteral("ObsCont"), QStringLiteral("xCampo"), o.xCampo, o.indice);
            bloco(QStringLiteral("ObsCont"), QStringLiteral("xTexto"), o.xTexto, o.indice);
        }
    }
    l << QStringLiteral("SALVAR");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace cte::cce
