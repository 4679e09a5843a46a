/*
 * Fits text to fixed widths, fills edit masks and works out check digits. The modulo 11 functions
 * take the remainder from one frame routine and differ in how they turn it into a digit; the sums
 * weighted from the left are made here, over digits that digitos has checked. Nothing is kept
 * between calls, so their order is free.
 */
#include "finance/slips/engine/boleto_texto.h"
#include "frame/routines/check_digits.h"
#include "frame/routines/conversion_error.h"
#include <QList>

namespace finance::slips {
namespace {

QList<int> digitos(const QString& numero)
{
    QList<int> out;
    out.reserve(numero.size());
    for (QChar c : numero) {
        // The bounds admit ASCII digits only: QChar::isDigit would also pass digits of other
        // scripts, whose code minus '0' is not a value from 0 to 9.
        if (c < u'0' || c > u'9')
            throw frame::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
        out.append(c.unicode() - u'0');
    }
    return out;
}

QChar semAcento(QChar c)
{
    // The two strings pair up by index, so a letter added to one needs its partner at the same
    // place in the other. They hold capitals only: the caller upper-cases first.
    static const QString kDe = QStringLiteral("ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜ");
    static const QString kPara = QStringLiteral("AAAAACEEEEIIIINOOOOOUUUU");
    const int i = kDe.indexOf(c);
    return i >= 0 ? kPara.at(i) : QChar(u' ');
}

int restoModulo11(const QString& numero, int pesoMaximo) { return frame::RestoModulo11(numero, pesoMaximo); }

bool lugarDaMascara(QChar c)
{
    switch (c.unicode()) {
    case u'0':
    case u'9':
    case u'#':
    case u'L':
    case u'l':
    case u'A':
    case u'a':
    case u'C':
    case u'c': return true;
    default: return false;
    }
}

} // namespace

QString AjustarCampo(const QString& texto, int tamanho, bool preencherDireita, QChar preenchimento)
{
    if (!preenchimento.isLetterOrNumber())
        preenchimento = u' ';
    // Trimming comes before the replacement, so a character that turns into a blank keeps its
    // column: "?AB" becomes a blank and "AB".
    QString t = texto.toUpper().trimmed();
    for (QChar& c : t)
        if (c.unicode() < 32 || c.unicode() > 126 || c == u'?')
            c = semAcento(c);
    // QString::left and right take a negative length as the whole string; as 0 it gives an empty
    // field.
    tamanho = qMax(0, tamanho);
    // At width 3, "ABCDE" gives "ABC" filled right and "CDE" filled left; "7" with fill "0" gives
    // "700" and "007".
    if (preencherDireita)
        t = t.left(tamanho).leftJustified(tamanho, preenchimento);
    else
        t = t.right(tamanho).rightJustified(tamanho, preenchimento);
    // Upper-cased again because the fill character may be a lower-case letter.
    return t.toUpper();
}

QString SemZerosEsquerda(const QString& texto)
{
    // Whatever stands before the first match goes, not just zeros: "0,50" gives "50".
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'-' || (c >= u'1' && c <= u'9'))
            return texto.mid(i);
    }
    return {};
}

QString AplicarMascara(const QString& mascara, const QString& texto)
{
    // The mask's fields: the picture, whether the text holds the literals, the blank character.
    QStringList campos{QString()};
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        // The backslash stays with its character, so an escaped ";" does not split the mask and
        // the second pass still sees a literal.
        if (c == u'\\' && i + 1 < mascara.size()) {
            campos.last() += c;
            campos.last() += mascara.at(++i);
        } else if (c == u';' && campos.size() < 3) {
            campos.append(QString());
        } else {
            campos.last() += c;
        }
    }
    const bool comLiterais = campos.size() < 2 || campos.at(1) != QStringLiteral("0");
    const QChar branco = campos.size() >= 3 && !campos.at(2).isEmpty() ? campos.at(2).at(0) : QChar(u'_');

    struct Elemento {
        QChar c;
        bool lugar;
    };
    QList<Elemento> figura;
    bool aDireita = false;
    const QString& picture = campos.at(0);
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        // Takes effect wherever it stands in the picture, and adds no element of its own.
        if (c == u'!')
            aDireita = true;
        else if (c == u'>' || c == u'<')
            continue;
        else if (c == u'\\' && i + 1 < picture.size())
            figura.append({picture.at(++i), false});
        else
            figura.append({c, lugarDaMascara(c)});
    }

    QString out;
    if (comLiterais) {
        // Text and figure run on the same index, and the mask's literal wins over the text's:
        // "00/00" with "12-34" gives "12/34".
        for (qsizetype i = 0; i < figura.size(); ++i) {
            if (!figura.at(i).lugar)
                out += figura.at(i).c;
            else
                out += i < texto.size() ? texto.at(i) : branco;
        }
        return out;
    }
    qsizetype lugares = 0;
    for (const Elemento& e : figura)
        lugares += e.lugar ? 1 : 0;
    QString valor = texto;
    qsizetype vazios = 0; // places left empty in front
    if (valor.size() > lugares)
        valor = aDireita ? valor.right(lugares) : valor.left(lugares);
    else if (aDireita)
        vazios = lugares - valor.size();
    qsizetype lugar = 0;
    qsizetype proximo = 0;
    // With "!000-000;0", "1234" leaves 2 places empty and gives "1-234"; "123" leaves 3, so the
    // hyphen drops out and "123" remains.
    for (const Elemento& e : figura) {
        if (!e.lugar) {
            // A right-aligned short text leaves out the empty places in front and the literals among them.
            if (vazios == 0 || lugar > vazios)
                out += e.c;
            continue;
        }
        if (lugar++ < vazios)
            continue;
        out += proximo < valor.size() ? valor.at(proximo++) : branco;
    }
    return out;
}

QString DigitoModulo10(const QString& numero) { return QString::number(frame::Modulo10(numero)); }

QString DigitoModulo11(const QString& numero, int pesoMaximo, bool resto)
{
    const int r = restoModulo11(numero, pesoMaximo);
    if (resto)
        return QString::number(r);
    // Remainders 2 to 10 give 9 down to 1, so the result is always one digit.
    return QString::number(r == 0 || r == 1 ? 0 : 11 - r);
}

QString DigitoModulo11Variante(const QString& numero, int pesoMaximo, bool resto)
{
    const int r = restoModulo11(numero, pesoMaximo);
    if (resto)
        return QString::number(r);
    return QString::number(r == 0 ? 1 : r == 1 ? 0 : 11 - r);
}

// The first character is converted just to raise the error for a non-digit. "1234" gives 2*1 + 3*9
// + 4*7 = 57, so "7".
QString DigitoPesos1973(const QString& numero)
{
    // The first digit weighs 0, then 1, 9, 7, 3 repeated.
    if (!numero.isEmpty())
        digitos(numero.left(1));
    return QString::number(SomaPesosEsquerda(numero.mid(1), {1, 9, 7, 3}) % 10);
}

int SomaPesosEsquerda(const QString& numero, const QList<int>& pesos)
{
    const QList<int> d = digitos(numero);
    int soma = 0;
    // The test for an empty weight list also keeps the modulo from dividing by zero; the sum is
    // then 0.
    for (qsizetype i = 0; i < d.size() && !pesos.isEmpty(); ++i)
        soma += d.at(i) * pesos.at(i % pesos.size());
    return soma;
}

} // namespace finance::slips
