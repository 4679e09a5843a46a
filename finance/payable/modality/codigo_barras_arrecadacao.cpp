/*
 * Checks and splits collection bill codes, both as a whole 44-digit code and as single 12-digit
 * blocks while they are typed. The third digit selects the modulus for the general check digit and
 * for the block digits alike, so each check first goes through moduloCodBarArrecadacao. Functions
 * keep no state; results go into the caller's record or flags, and messages come back as text,
 * empty meaning accepted.
 */
#include "finance/payable/modality/codigo_barras_arrecadacao.h"
#include "frame/routines/check_digits.h"

namespace finance {

namespace {

// Accepts ASCII digits only and refuses an empty text, so the later toInt and toLongLong calls get
// plain digits.
bool digitosArrecadacao(const QString& t)
{
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !t.isEmpty();
}

// The due date at 20-27 (24-31 for segment "6") as year, month, day; null when not a date.
QDate dataCodBarArrecadacao(const QString& c)
{
    // The second digit is the segment. The date is stored as yyyyMMdd and reordered for parsing:
    // "20250310" becomes "10/03/2025". Digits that form no date give a null QDate.
    const QString d = c.mid(c.mid(1, 1) == QLatin1String("6") ? 23 : 19);
    return QDate::fromString(d.mid(6, 2) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(0, 4),
                             QStringLiteral("dd/MM/yyyy"));
}

} // namespace

int moduloCodBarArrecadacao(const QString& codigoOuBloco1)
{
    // A text shorter than three characters has no identifier yet and falls to modulo 11.
    const QChar id = codigoOuBloco1.size() > 2 ? codigoOuBloco1.at(2) : QChar();
    return id == QLatin1Char('6') || id == QLatin1Char('7') ? 10 : 11;
}

QString LerCodBarFEBRABAN(const QString& C, const QDate& emissaoTitulo, TCodBarFEBRABAN& r)
{
    r = TCodBarFEBRABAN{};
    // A bill code has exactly 44 digits; a shorter one or a letter is refused here, before any check digit.
    if (C.size() != 44 || !digitosArrecadacao(C))
        return QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    const int modulo = moduloCodBarArrecadacao(C);
    // The check digit is computed over the other 43 digits, leaving out its own place at index 3.
    if (frame::CalculaDV(C.left(3) + C.mid(4), modulo) != C.mid(3, 1).toInt())
        return QStringLiteral("Atenção! Dígito Verificador não confere!");
    r.codigoBarra = C;
    QString* blocos[] = {&r.linhaDigitavelBloco1, &r.linhaDigitavelBloco2, &r.linhaDigitavelBloco3,
                         &r.linhaDigitavelBloco4};
    for (int i = 0; i < 4; ++i) {
        // Four cuts of 11 cover all 44 digits; each gets its own check digit, making the 12 digits
        // of a typed block.
        const QString b = C.mid(11 * i, 11);
        *blocos[i] = b + QString::number(frame::CalculaDV(b, modulo));
    }
    // Eleven digits in cents: "00000012345" gives 123.45.
    r.Valor = C.mid(4, 11).toLongLong() / 100.0;
    const QDate vencimento = dataCodBarArrecadacao(C);
    // A missing date, or one before the emission, leaves DataVencimento null but does not refuse
    // the code.
    if (vencimento.isValid() && !(emissaoTitulo.isValid() && emissaoTitulo > vencimento))
        r.DataVencimento = vencimento;
    return {};
}

bool DataCodBarValida(const QString& CodigoBarra, const QDate& emissaoTitulo)
{
    if (CodigoBarra.size() != 44)
        return false;
    const QDate d = dataCodBarArrecadacao(CodigoBarra);
    return d.isValid() && !(emissaoTitulo.isValid() && emissaoTitulo > d);
}

QString verificaBlocoArrecadacao(const QString& bloco, const QString& bloco1, bool& aviso, bool& primeiroBloco)
{
    aviso = true;
    primeiroBloco = false;
    if (bloco.size() != 12 || !digitosArrecadacao(bloco))
        return QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.");
    // Block 1 must be complete first, since its third digit decides the modulus for the other
    // blocks.
    if (bloco1.size() < 12) {
        primeiroBloco = true;
        return QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique.");
    }
    aviso = false;
    if (frame::CalculaDV(bloco.left(11), moduloCodBarArrecadacao(bloco1)) != bloco.mid(11, 1).toInt())
        return QStringLiteral("Atenção! Dígito Verificardo não confere!");
    return {};
}

} // namespace finance
