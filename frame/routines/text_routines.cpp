/*
 * Text helpers that build a new string or list and leave their argument unchanged. Two trims serve
 * different callers: padding removes plain blanks from the ends, while line joining also removes
 * tabs and other control characters. The remaining routines filter, replace, cut or split in a
 * left-to-right pass over the text.
 */
#include "frame/routines/text_routines.h"

namespace frame {
namespace {

// The predicate decides which characters go. The second loop stops at first, so a text made up
// wholly of such characters gives an empty result and not a negative length.
template <typename Trimmed>
QString trimEnds(const QString& s, Trimmed trimmed)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && trimmed(s.at(first)))
        ++first;
    while (last > first && trimmed(s.at(last - 1)))
        --last;
    return s.mid(first, last - first);
}

// Blanks and control characters at both ends, as the suite's usual trim.
QString trimControls(const QString& s)
{
    return trimEnds(s, [](QChar c) { return c.unicode() <= u' '; });
}

QString trimBlanks(const QString& s)
{
    return trimEnds(s, [](QChar c) { return c == u' '; });
}

// The fill goes in front of the text without its outer blanks. A text as long as largura or longer
// gets no fill and is not cut to the width.
QString padLeft(const QString& texto, int largura, QChar fill)
{
    const qsizetype count = largura - texto.size();
    QString result;
    if (count > 0)
        result.fill(fill, count);
    return result + trimBlanks(texto);
}

} // namespace

// Compares with "0" to "9" directly, so digits of other scripts are dropped as well.
QString SomenteNumeros(const QString& Texto)
{
    QString result;
    result.reserve(Texto.size());
    for (QChar c : Texto)
        if (c >= u'0' && c <= u'9')
            result.append(c);
    return result;
}

QString EspacosEsquerda(const QString& Texto, int Largura) { return padLeft(Texto, Largura, u' '); }

QString ZerosEsquerda(const QString& Texto, int Largura) { return padLeft(Texto, Largura, u'0'); }

QString ReplicaTexto(const QString& Texto, int Vezes) { return Vezes > 0 ? Texto.repeated(Vezes) : QString(); }

QString TrocaCaractere(const QString& Texto, QChar De, QChar Para)
{
    QString result = Texto;
    result.replace(De, Para);
    return result;
}

// Posicao counts from 1: position 2 and quantity 3 turn "abcdef" into "aef". Places before the
// start use up quantity, so position 0 and quantity 2 remove one character.
QString RemoveTrecho(const QString& Texto, int Posicao, int Quantidade)
{
    if (Quantidade <= 0)
        return Texto;
    // 0-based half-open range, clipped to the text.
    const qint64 from = qMax<qint64>(qint64(Posicao) - 1, 0);
    // Computed in 64 bits, because position plus quantity could overflow an int.
    const qint64 to = qMin<qint64>(qint64(Posicao) - 1 + Quantidade, Texto.size());
    if (from >= to)
        return Texto;
    QString result = Texto;
    result.remove(from, to - from);
    return result;
}

QString SubstituiTexto(const QString& Texto, const QString& Procurado, const QString& Novo)
{
    // An empty search text would be found at the same place again and again, and the loop would
    // never end.
    if (Procurado.isEmpty())
        return Texto;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = Texto.indexOf(Procurado, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(Texto).mid(from, at - from);
        result += Novo;
        // The search resumes after the match in the source, so inserted text is not searched
        // again: replacing "a" by "aa" ends normally.
        from = at + Procurado.size();
    }
    result += QStringView(Texto).mid(from);
    return result;
}

// Every line is trimmed and followed by one blank. An empty line therefore leaves an extra blank:
// "a", "", "b" on three lines give "a  b".
QString JuntaLinhas(const QString& Texto)
{
    QString result;
    qsizetype start = 0;
    const qsizetype n = Texto.size();
    auto addLine = [&](qsizetype end) {
        result += trimControls(Texto.mid(start, end - start));
        result += u' ';
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Texto.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        addLine(i);
        // Skips the second half of a CR LF pair, which would otherwise count as an empty line.
        if (c == u'\r' && i + 1 < n && Texto.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // The last line has no break after it to trigger addLine; text that ends in a break has
    // nothing left here.
    if (start < n)
        addLine(n);
    return trimControls(result);
}

// Each character of Delimitador separates on its own: "a;b,;c" with ";," gives "a", "b", "" and
// "c". Line breaks are removed beforehand, so they join their neighbours and never separate.
QStringList DivideTexto(const QString& Texto, const QString& Delimitador)
{
    QString texto = Texto;
    texto.remove(u'\r');
    texto.remove(u'\n');
    QStringList parts;
    if (texto.isEmpty())
        return parts;
    QString piece;
    for (QChar c : texto) {
        if (Delimitador.contains(c)) {
            parts.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    // Added even when empty, so "a;" gives two parts.
    parts.append(piece);
    return parts;
}

QString RemoveCaracteresEspeciais(const QString& Texto)
{
    static const QString removed = QStringLiteral("!:<>?Çç");
    QString result;
    result.reserve(Texto.size());
    for (QChar c : Texto)
        if (!removed.contains(c))
            result.append(c);
    return result;
}

QString NomeMes(int Mes)
{
    static const char* const nomes[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                          "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    if (Mes < 1 || Mes > 12)
        return {};
    // The table holds UTF-8 bytes, which matters for the "ç" of "Março".
    return QString::fromUtf8(nomes[Mes - 1]);
}

} // namespace frame
