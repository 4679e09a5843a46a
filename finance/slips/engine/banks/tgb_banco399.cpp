/*
 * Builds bank 399's slip data in two forms, chosen by CobrancaRegistrada: registered slips carry
 * agency and account, the others beneficiary code and Julian date.
 */
#include "finance/slips/engine/banks/tgb_banco399.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// The account and its digit: [6] and the one-character digit with correspondent 637, else [5] and the digit[2].
QString contaDigito399(const TgbTitulo& t, const QString& separador)
{
    // Both forms fill seven places, 6 + 1 or 5 + 2, which the registered free field relies on to
    // reach 25.
    if (correspondente(t) == u"637"_s && conta(t).DigitoConta.size() == 1)
        return N(conta(t).NumeroConta, 6) + separador + conta(t).DigitoConta;
    return N(conta(t).NumeroConta, 5) + separador + N(conta(t).DigitoConta, 2);
}
} // namespace

int TgbBanco399::DataJuliano(const QDate& DT)
{
    if (!DT.isValid())
        return 0;
    // 2024-12-31 gives 366 * 10 + 4 = 3664.
    return DT.dayOfYear() * 10 + DT.year() % 10;
}

QString TgbBanco399::GetNomeBanco() const { return u"HSBC"_s; }

QString TgbBanco399::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    if (t.CobrancaRegistrada != 0)
        return DigitoModulo11(N(t.NossoNumero, 10), 7, false);
    return DigitoModulo11(t.NossoNumero, 9, false);
}

QString TgbBanco399::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    if (t.CobrancaRegistrada != 0)
        return N(t.NossoNumero, 10) + DigitoModulo11(N(t.NossoNumero, 10), 7, false) + N(conta(t).CodigoAgencia, 4)
               + contaDigito399(t, QString()) + u"001"_s;
    // Drops the last three characters of the number, so 12345678 gives 12345. qMax matters for
    // numbers under three characters, because left() with a negative length returns the whole
    // string. The widths are 7 + 13 + 4 + 1 = 25.
    return N(t.Cedente().CodigoCedente, 7) + N(t.NossoNumero.left(qMax(qsizetype(0), t.NossoNumero.size() - 3)), 13)
           + N(t.DataJuliana, 4) + u"2"_s;
}

void TgbBanco399::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AEspecieDocumento.clear();
    // Unless the flag is 1, the remaining outputs keep the caller's values.
    if (t.CobrancaRegistrada != 1)
        return;
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + contaDigito399(t, u"-"_s);
    ANossoNumero = N(t.NossoNumero, 10) + u"-"_s + CalcularDigitoNossoNumero(t);
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
