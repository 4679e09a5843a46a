/*
 * Builds the Banco Rural check digit, bar code free field and printed texts. The contract text
 * from contrato453 enters both the digit and the free field, so a change to its ten positions
 * alters both.
 */
#include "finance/slips/engine/banks/tgb_banco453.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// Contract type[2], number[7] and digit[1].
QString contrato453(const TgbTitulo& t)
{
    return N(conta(t).TipoContrato, 2) + N(conta(t).NumeroContrato, 7) + N(conta(t).DigitoContrato, 1);
}
} // namespace

QString TgbBanco453::GetNomeBanco() const { return u"BANCO RURAL"_s; }

QString TgbBanco453::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    const int r = DigitoPesos1973(N(conta(t).CodigoAgencia, 4) + contrato453(t) + N(t.NossoNumero, 7)).toInt();
    // A remainder of 3 gives 7; 0 is kept apart because 10 - 0 would give the two-character "10".
    return QString::number(r == 0 ? 0 : 10 - r);
}

QString TgbBanco453::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The agency takes three positions here but four in the digit's input. The total is 1 + 3 + 10
    // + 7 + 1 + 3 = 25.
    return u"0"_s + N(conta(t).CodigoAgencia, 3) + contrato453(t) + N(t.NossoNumero, 7)
           + N(CalcularDigitoNossoNumero(t), 1) + u"000"_s;
}

void TgbBanco453::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u" "_s + N(conta(t).TipoConta, 2) + u"."_s
                            + N(conta(t).NumeroConta, 7) + u"-"_s + conta(t).DigitoConta;
    ANossoNumero = N(t.NossoNumero, 7) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = u"CV"_s;
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = N(conta(t).UsoBanco, 10);
}

} // namespace finance::slips
