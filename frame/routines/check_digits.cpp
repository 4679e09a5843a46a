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

// Digit at 1-based position, 0 beyond the end.
int digitAt(const QList<int>& digits, int position) { return position <= digits.size() ? digits.at(position - 1) : 0; }

int fieldDigit(const QList<int>& digits, int first, int last)
{
    int sum = 0;
    int weight = 2;
    for (int position = last; position >= first; --position) {
        const int product = digitAt(digits, position) * weight;
        sum += product / 10 + product % 10;
        weight = weight == 2 ? 1 : 2;
    }
    const int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
}

} // namespace

bool ValidaCodigoBarras(const QString& CodigoBarras)
{
    const QList<int> digits = digitsOf(CodigoBarras);
    if (digits.size() < 5 || digits.size() > 44)
        return false;
    int sum = 0;
    int weight = 2;
    for (int position = 44; position >= 1; --position) {
        if (position == 5)
            continue;
        sum += digitAt(digits, position) * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    const int expected = (r == 0 || r == 1) ? 1 : 11 - r;
    return digits.at(4) == expected;
}

bool ValidaLinhaDigitavel(const QString& LinhaDigitavel)
{
    const QList<int> digits = digitsOf(LinhaDigitavel);
    if (digits.size() > 47)
        return false;
    static const int fields[3][2] = {{1, 9}, {11, 20}, {22, 31}};
    for (const auto& field : fields)
        if (fieldDigit(digits, field[0], field[1]) != digitAt(digits, field[1] + 1))
            return false;
    return true;
}

int CalculaDV(const QString& Numero, int Modulo)
{
    if (Modulo != 10 && Modulo != 11)
        return 0;
    int sum = 0;
    int weight = 2;
    for (qsizetype i = Numero.size() - 1; i >= 0; --i) {
        const QChar c = Numero.at(i);
        if (c < u'0' || c > u'9')
            continue;
        const int product = (c.unicode() - u'0') * weight;
        if (Modulo == 10) {
            sum += product / 10 + product % 10;
            weight = weight == 2 ? 1 : 2;
        } else {
            sum += product;
            weight = weight == 9 ? 2 : weight + 1;
        }
    }
    const int r = sum % Modulo;
    if (r == 0)
        return 0;
    if (Modulo == 10)
        return 10 - r;
    return r == 1 ? 0 : 11 - r;
}

QString DVAgenciaContaBradesco(const QString& Numero)
{
    const QList<int> digits = digitsOf(Numero.rightJustified(7, u'0'));
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits.at(i) * weight;
        weight = weight == 7 ? 2 : weight + 1;
    }
    const int r = sum % 11;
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
    if (std::all_of(digits, digits + 11, [&](int d) { return d == digits[0]; }))
        return false;
    const auto checkDigit = [&digits](int count) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += digits[i] * (count + 1 - i);
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return checkDigit(9) == digits[9] && checkDigit(10) == digits[10];
}

} // namespace frame
