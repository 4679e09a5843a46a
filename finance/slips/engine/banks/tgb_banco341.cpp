/*
 * Builds bank 341's slip data with modulo-10 digits and passes its return and remittance files to
 * the CNAB 400 functions. The own-number digit ties agency, account, Carteira and number together,
 * so a change in one of them can change it.
 */
#include "finance/slips/engine/banks/tgb_banco341.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"
#include "finance/slips/engine/cnab/cnab400_itau.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco341::GetNomeBanco() const { return u"Banco Itaú S.A."_s; }

QString TgbBanco341::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo10(N(conta(t).CodigoAgencia, 4) + N(conta(t).NumeroConta, 5) + N(t.Carteira, 3)
                          + N(t.NossoNumero, 8));
}

QString TgbBanco341::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // These nine characters are used twice below: as part of the field and as the input of its
    // second digit. The field is 3 + 8 + 1 + 9 + 1 + 3 = 25 characters.
    const QString agenciaConta = N(conta(t).CodigoAgencia, 4) + N(conta(t).NumeroConta, 5);
    return N(t.Carteira, 3) + N(t.NossoNumero, 8) + CalcularDigitoNossoNumero(t) + agenciaConta
           + DigitoModulo10(agenciaConta) + u"000"_s;
}

void TgbBanco341::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(t.Cedente().CodigoCedente, 5) + u"-"_s
                            + t.Cedente().DigitoCodigoCedente;
    ANossoNumero = N(t.Carteira, 3) + u"/"_s + N(t.NossoNumero, 8) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

bool TgbBanco341::LerRetorno(TgbCobranca& ACobranca, const QStringList& Retorno) const
{
    // The bank's code and name go along with the lines, and the function's bool is handed back
    // unchanged.
    return cnab::lerRetornoCnab400Itau(ACobranca, Retorno, Codigo(), GetNomeBanco());
}

bool TgbBanco341::GerarRemessa(TgbCobranca& ACobranca, QStringList& Remessa) const
{
    return cnab::gerarRemessaCnab400Itau(ACobranca, Remessa, Codigo(), GetNomeBanco());
}

} // namespace finance::slips
