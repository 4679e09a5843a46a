/*
 * Computes and verifies check digits with two shared sums, Modulo10 and RestoModulo11, both
 * walking the digits from the right. The bank-slip and account rules differ in how they slice or
 * pad the text and in how they turn a low remainder into a digit. CPFValido stands apart: it has
 * its own sum and returns false where the others raise on a non-digit.
 */
#include "frame/routines/check_digits.h"
#include "frame/routines/conversion_error.h"
#include <QList>
#include <algorithm>

namespace frame {
namespace {

// Every character as its digit; a non-digit raises, as converting it to an integer would.
QList<int> digitsOf(const QString& texto)
{
    QList<int> digits;
    digits.reserve(texto.size());
    for (QChar c : texto) {
        if (c < u'0' || c > u'9')
            throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
        digits.append(c.unicode() - u'0');
    }
    return digits;
}

// The first Count digits, missing positions as 0.
QString padded(const QString& texto, int count) { return texto.leftJustified(count, u'0', true); }

} // namespace

int Modulo10(const QString& Digitos)
{
    const QList<int> digits = digitsOf(Digitos);
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        // A two-digit product counts as the sum of its digits. For "79", 9 x 2 = 18 gives 9 and 7
        // x 1 gives 7; the sum is 16, so the check digit is 4.
        const int product = digits.at(i) * weight;
        sum += product / 10 + product % 10;
        weight = weight == 2 ? 1 : 2;
    }
    const int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
}

int RestoModulo11(const QString& Digitos, int PesoMaximo)
{
    const QList<int> digits = digitsOf(Digitos);
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits.at(i) * weight;
        // For "123" with PesoMaximo 9 the sum is 3 x 2 + 2 x 3 + 1 x 4 = 16, and the remainder is
        // 5.
        weight = weight >= PesoMaximo ? 2 : weight + 1;
    }
    return sum % 11;
}

int DigitoGeralBoleto(const QString& Codigo43)
{
    const int r = RestoModulo11(Codigo43, 9);
    return (r == 0 || r == 1) ? 1 : 11 - r;
}

bool ValidaCodigoBarras(const QString& CodigoBarras)
{
    const QList<int> digits = digitsOf(CodigoBarras);
    // The lower bound protects digits.at(4) below, which reads the unpadded list.
    if (digits.size() < 5 || digits.size() > 44)
        return false;
    const QString codigo = padded(CodigoBarras, 44);
    return digits.at(4) == DigitoGeralBoleto(codigo.left(4) + codigo.mid(5));
}

bool ValidaLinhaDigitavel(const QString& LinhaDigitavel)
{
    // Called just for its exception, so that each digitValue below is a real digit. It runs before
    // the length test, so an overlong text with a letter raises instead of giving false.
    digitsOf(LinhaDigitavel);
    if (LinhaDigitavel.size() > 47)
        return false;
    const QString linha = padded(LinhaDigitavel, 47);
    // The slices step over the check digits at indexes 9, 20 and 31. Put back in bar-code order
    // below, the pieces hold 4 + 14 + 5 + 10 + 10 = 43 digits.
    const QString campo1 = linha.left(9), campo2 = linha.mid(10, 10), campo3 = linha.mid(21, 10);
    if (Modulo10(campo1) != linha.at(9).digitValue() || Modulo10(campo2) != linha.at(20).digitValue()
        || Modulo10(campo3) != linha.at(31).digitValue())
        return false;
    // The bar code without its general digit: bank and currency, factor and amount, the free field.
    return linha.at(32).digitValue()
           == DigitoGeralBoleto(campo1.left(4) + linha.mid(33, 14) + campo1.mid(4) + campo2 + campo3);
}

int CalculaDV(const QString& Numero, int Modulo)
{
    if (Modulo != 10 && Modulo != 11)
        return 0;
    QString digitos;
    for (QChar c : Numero)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    if (Modulo == 10)
        return Modulo10(digitos);
    const int r = RestoModulo11(digitos, 9);
    // Low remainders give 0 here but 1 in DigitoGeralBoleto, so the two are not interchangeable.
    return r <= 1 ? 0 : 11 - r;
}

QString DVAgenciaContaBradesco(const QString& Numero)
{
    // "1234" becomes "0001234": 4 x 2 + 3 x 3 + 2 x 4 + 1 x 5 = 30, remainder 8, digit "3".
    const int r = RestoModulo11(Numero.rightJustified(7, u'0'), 7);
    return r <= 1 ? QStringLiteral("0") : QString::number(11 - r);
}

bool CPFValido(const QString& CPF)
{
    if (CPF.size() != 11)
        return false;
    int digits[11];
    for (int i = 0; i < 11; ++i) {
        const QChar c = CPF.at(i);
        if (c < u'0' || c > u'9')
            return false;
        digits[i] = c.unicode() - u'0';
    }
    // Repeated digits would pass the arithmetic, so they are refused here: eleven ones sum to 54
    // and then 65, both with remainder 10 and check digit 1.
    if (std::all_of(digits, digits + 11, [&](int d) { return d == digits[0]; }))
        return false;
    const auto checkDigit = [&digits](int count) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += digits[i] * (count + 1 - i);
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    // The second sum includes the first check digit as given, and is reached only once that digit
    // has proved right.
    return checkDigit(9) == digits[9] && checkDigit(10) == digits[10];
}

} // namespace frame
