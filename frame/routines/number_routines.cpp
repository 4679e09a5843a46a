/*
 * Converts between text, numbers, dates and variants for the windows, without keeping state. Text
 * is reduced to digits or read with a locale's separators, while Arredonda rounds on decimal
 * digits instead of binary fractions. The variant helpers choose between values: NvlVariant treats
 * empty text as null, and IifVariant throws when its condition cannot be read as true or false.
 */
#include "frame/routines/number_routines.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/text_routines.h"
#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace frame {
namespace {

// Adds one unit to the last digit of a decimal digit string, carrying to the left.
void incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached when all the digits were 9 and are now 0, or when there were none: "99" became "00"
    // and turns into "100", one digit longer.
    digits.insert(digits.begin(), '1');
}

bool isTextVariant(const QVariant& v) { return v.typeId() == QMetaType::QString; }

} // namespace

namespace {

QString numeroComDigitos(const QString& Texto, int Digitos)
{
    QString digits = SomenteNumeros(Texto);
    // Text without digits gives 15 zeros whatever Digitos is, whereas "0" goes on to the padding
    // and gives Digitos zeros.
    if (digits.isEmpty())
        return QString(15, u'0');
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == u'0')
        ++first;
    // Leading zeros go first so that they do not count towards the width; a number with more
    // significant digits than Digitos is kept whole. With 14 digits, "00.123-4" gives
    // "00000000001234".
    digits = digits.mid(first);
    return digits.rightJustified(Digitos, u'0');
}

} // namespace

QString NumeroQuinzeDigitos(const QString& Texto) { return numeroComDigitos(Texto, 15); }

QString NumeroQuatorzeDigitos(const QString& Texto) { return numeroComDigitos(Texto, 14); }

double TextoParaValor(const QString& Texto, double Padrao) { return TextoParaValor(Texto, Padrao, QLocale()); }

double TextoParaValor(const QString& Texto, double Padrao, const QLocale& Configuracao)
{
    if (Configuracao.decimalPoint() != QStringLiteral(","))
        return Padrao;
    QString texto = Texto;
    // With a comma locale "1.234,56" becomes "1234,56" and reads as 1234.56. A point is never a
    // decimal here, so "1.5" reads as 15.
    texto.remove(u'.');
    bool ok = false;
    const double value = Configuracao.toDouble(texto.trimmed(), &ok);
    return ok ? value : Padrao;
}

// For 2.675 and 2 places the text is "2.675e+00": digits "2675", keep 3, kept "267". The next
// digit is a 5 with nothing after it and 7 is odd, so it goes up to "268", which is 2.68. For
// 0.125 the digits are "125" and keep is 2; "12" ends in an even digit and stays, giving 0.12. A
// negative Casas rounds to tens, hundreds and so on: 1250 with -2 gives 1200.
double Arredonda(double Valor, int Casas)
{
    // Infinities and NaN have no exponent for the parsing below to find; zero needs no rounding.
    if (!std::isfinite(Valor) || Valor == 0.0)
        return Valor;
    // Shortest scientific text that reads back as Valor: "d.ddde[+-]xx".
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, Valor, std::chars_format::scientific);
    std::string text(buffer, written.ptr);
    const bool negative = text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const std::size_t e = text.find('e');
    const int exponent = std::stoi(text.substr(e + 1));
    std::string digits = text.substr(0, e);
    if (digits.size() > 1)
        digits.erase(1, 1); // the decimal point
    // digits[i] stands for 10^(exponent - i); keep those down to 10^-Casas.
    const long long keep = static_cast<long long>(exponent) + Casas + 1;
    // No digit lies beyond the last place kept, so the value goes back untouched.
    if (keep >= static_cast<long long>(digits.size()))
        return Valor;
    // The first digit lies at least two places below the last one kept, so the value is under a
    // tenth of a unit and cannot round up. When keep is 0 it still can: 0.06 to one place gives
    // 0.1.
    if (keep < 0)
        return 0.0;
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    const char next = digits[static_cast<std::size_t>(keep)];
    const bool restNonZero = digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
    const bool lastOdd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
    // A 5 is an exact half only when nothing but zeros follows; then an odd last digit goes up and
    // an even one, or none, stays.
    const bool up = next > '5' || (next == '5' && (restNonZero || lastOdd));
    if (kept.empty())
        kept = "0";
    if (up)
        incrementDigits(kept);
    // Returning here drops the sign, so a small negative value gives 0 and not -0.
    if (kept.find_first_not_of('0') == std::string::npos)
        return 0.0;
    // kept * 10^-Casas, read back as the nearest double.
    const std::string rounded = (negative ? "-" : "") + kept + "e" + std::to_string(-static_cast<long long>(Casas));
    double result = 0.0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    return result;
}

DataHoraDecomposta DecompoeDataHora(const QDateTime& DataHora)
{
    DataHoraDecomposta parts;
    if (!DataHora.isValid())
        return parts;
    const QDate date = DataHora.date();
    const QTime time = DataHora.time();
    parts.Ano = static_cast<quint16>(date.year());
    parts.Mes = static_cast<quint16>(date.month());
    parts.Dia = static_cast<quint16>(date.day());
    parts.Hora = static_cast<quint16>(time.hour());
    parts.Minuto = static_cast<quint16>(time.minute());
    parts.Segundo = static_cast<quint16>(time.second());
    parts.Milissegundo = static_cast<quint16>(time.msec());
    return parts;
}

QVariant NvlVariant(const QVariant& Valor, const QVariant& Substituto)
{
    // An empty text is not necessarily a null variant, hence the separate test. A text of blanks
    // and the number 0 count as values and are kept.
    const bool null = !Valor.isValid() || Valor.isNull() || (isTextVariant(Valor) && Valor.toString().isEmpty());
    return null ? Substituto : Valor;
}

QVariant IifVariant(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso)
{
    bool truth = false;
    bool converted = false;
    // A null or invalid condition skips the conversion, leaves converted false and so ends in the
    // exception below.
    if (Condicao.isValid() && !Condicao.isNull()) {
        switch (Condicao.typeId()) {
        case QMetaType::Bool:
            truth = Condicao.toBool();
            converted = true;
            break;
        case QMetaType::QString: {
            const QString text = Condicao.toString().trimmed();
            if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
                truth = true;
                converted = true;
            } else if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
                converted = true;
            } else {
                // This conversion ignores the process's locale: "0.5" is true, but "0,5" does not
                // convert and raises the error.
                const double number = text.toDouble(&converted);
                truth = converted && number != 0.0;
            }
            break;
        }
        default: {
            const double number = Condicao.toDouble(&converted);
            truth = converted && number != 0.0;
            break;
        }
        }
    }
    if (!converted)
        throw ConversionError(QStringLiteral("Não foi possível converter o valor \"%1\" em lógico")
                                  .arg(Condicao.isValid() ? Condicao.toString() : QStringLiteral("Null")));
    return truth ? SeVerdadeiro : SeFalso;
}

} // namespace frame
