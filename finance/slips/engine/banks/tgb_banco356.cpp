/*
 * Builds bank 356's slip data, where a modulo-10 digit links the own number to agency and account.
 */
#include "finance/slips/engine/banks/tgb_banco356.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco356::GetNomeBanco() const { return u"Banco Real ABN AMRO"_s; }

QString TgbBanco356::CalcularDigitoNossoNumero(const TgbTitulo& t) const { return digitoNossoNumeroAgenciaConta(t); }

QString TgbBanco356::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString agenciaConta = N(conta(t).CodigoAgencia, 4) + N(conta(t).NumeroConta, 7);
    // The own number comes first in the checksum but last in the field, which is 11 + 1 + 13 = 25
    // characters.
    return agenciaConta + DigitoModulo10(N(t.NossoNumero, 13) + agenciaConta) + N(t.NossoNumero, 13);
}

void TgbBanco356::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const QString agencia = N(conta(t).CodigoAgencia, 4);
    const QString numeroConta = N(conta(t).NumeroConta, 7);
    // The number enters with 7 places here and 13 in the free field. For up to seven digits the
    // results agree, since leading zeros add nothing to the sum.
    AAgenciaCodigoCedente =
        agencia + u"/"_s + numeroConta + u"-"_s + DigitoModulo10(N(t.NossoNumero, 7) + agencia + numeroConta);
    ANossoNumero = N(t.NossoNumero, 7);
    ACarteira = N(t.Carteira, 2);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
