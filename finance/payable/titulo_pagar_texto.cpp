/*
 * Rewrites title numbers and names as plain text, with no database or screen involved. Two of the
 * functions replace characters one for one on a copy, so their result is as long as the input. The
 * third takes a number apart at its dashes and builds the number of a new instalment; it calls
 * neither of the others.
 */
#include "finance/payable/titulo_pagar_texto.h"

namespace finance {

QString LimpaNumeroTitulo(const QString& numero)
{
    QString out = numero;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'$': case u'@': case u'^': case u'`': case u'~': case 0xAA: case 0xB4: case 0xBA: c = u'.'; continue;
        default: break;
        }
        if (u >= 0xC0 && u <= 0xC4)
            c = u'A';
        else if (u >= 0xC8 && u <= 0xCB)
            c = u'E';
        else if (u >= 0xCC && u <= 0xCF)
            c = u'I';
        else if (u >= 0xD2 && u <= 0xD6)
            c = u'O';
        else if (u >= 0xD9 && u <= 0xDC)
            c = u'U';
        else if (u >= 0xE0 && u <= 0xE4)
            c = u'a';
        else if (u >= 0xE8 && u <= 0xEB)
            c = u'e';
        else if (u >= 0xEC && u <= 0xEF)
            c = u'i';
        else if (u >= 0xF2 && u <= 0xF6)
            c = u'o';
        else if (u >= 0xF9 && u <= 0xFC)
            c = u'u';
    }
    return out;
}

QString NomeArquivoSeguro(const QString& nome)
{
    static const QString proibidos = QStringLiteral(" \"%*,./:<>?\\|");
    QString out = nome;
    for (QChar& c : out)
        if (proibidos.contains(c))
            c = u'_';
    return out;
}

QString NumeroParcela(const QString& numero, int k)
{
    QString f = numero;
    f.replace(QLatin1Char('/'), QLatin1Char('-'));
    const qsizetype s1 = f.indexOf(QLatin1Char('-')) + 1; // 1-based, 0 when absent
    // The search starts at s1, which as a 0-based index is the character after the first dash.
    // NF7-1-3 gives s1 = 4 and s2 = 6.
    const qsizetype s2 = s1 > 0 ? f.indexOf(QLatin1Char('-'), s1) + 1 : 0;
    const QString prefixo = s1 > 1 ? f.left(s1 - 1) : QString();
    const QString sufixo = s2 >= 2 ? f.mid(s2).left(100) : QString();
    QString parte;
    if (s1 == 0)
        parte = f;
    else if (s2 == 0 || s2 == s1 + 1)
        parte = f.mid(s1);
    else
        parte = f.mid(s1, s2 - s1 - 1);
    parte = parte.trimmed();
    if (parte.isEmpty())
        parte = QStringLiteral("1");
    bool inteiro = false;
    const qint64 n = parte.toLongLong(&inteiro);
    // With a whole number this is n + k, otherwise k: NF7-1 with k = 3 gives 1 + 1 + 2 = 4.
    const qint64 parcela = (inteiro ? n + 1 : 1) + (k - 1);
    QString out = prefixo + QLatin1Char('-') + QString::number(parcela);
    if (!sufixo.isEmpty())
        out += QLatin1Char('/') + sufixo;
    return out;
}

} // namespace finance
