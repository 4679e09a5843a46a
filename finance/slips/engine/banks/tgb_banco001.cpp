/*
 * Produces bank 001's own-number digit, 25-character free field and printed slip fields. The
 * length of CodigoConvenio picks the width of the own number, and the digit and the printed number
 * both go through nossoNumero001 so that they follow the same choice.
 */
#include "finance/slips/engine/banks/tgb_banco001.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// The 17-digit own number of a 7-character agreement, else the 11-digit one.
QString nossoNumero001(const TgbTitulo& t)
{
    return N(t.NossoNumero, t.Cedente().CodigoConvenio.size() == 7 ? 17 : 11);
}
} // namespace

QString TgbBanco001::GetNomeBanco() const { return u"Banco do Brasil SA"_s; }

QString TgbBanco001::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(nossoNumero001(t), 9, false);
}

QString TgbBanco001::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // Repeats the width test of nossoNumero001 and must stay in step with it. Both layouts come to
    // 25 characters: 6 + 17 + 2 here, 11 + 4 + 8 + 2 below, where agency and beneficiary code take
    // the space.
    if (t.Cedente().CodigoConvenio.size() == 7)
        return u"000000"_s + N(t.NossoNumero, 17) + N(t.Carteira, 2);
    return N(t.NossoNumero, 11) + N(conta(t).CodigoAgencia, 4) + N(t.Cedente().CodigoCedente, 8) + N(t.Carteira, 2);
}

void TgbBanco001::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"-"_s + conta(t).DigitoAgencia + u"/"_s
                            + N(t.Cedente().CodigoCedente, 8) + u"-"_s + t.Cedente().DigitoCodigoCedente;
    ANossoNumero = nossoNumero001(t);
    // A setting other than 1 leaves the number without its digit.
    if (conta(t).ImprimirDigitoBoleto == 1)
        ANossoNumero += u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 2);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
