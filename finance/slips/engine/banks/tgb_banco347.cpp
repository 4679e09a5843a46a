/*
 * Builds bank 347's slip data around a 13-digit own number. One modulo-10 digit over number,
 * agency and beneficiary code is shared by the free field and the printed agency field, which
 * keeps the two consistent.
 */
#include "finance/slips/engine/banks/tgb_banco347.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// Modulo 10 over own number[13], agency and beneficiary code.
QString digitoAgenciaCedente347(const TgbTitulo& t)
{
    return DigitoModulo10(N(t.NossoNumero, 13) + N(conta(t).CodigoAgencia, 4) + N(t.Cedente().CodigoCedente, 7));
}
} // namespace

QString TgbBanco347::GetNomeBanco() const { return u"SUDAMERIS"_s; }

QString TgbBanco347::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    // This digit covers Carteira and a six-digit number. The free field and the slip carry
    // digitoAgenciaCedente347 instead.
    return DigitoModulo11(N(t.Carteira, 2) + N(t.NossoNumero, 6), 9, false);
}

QString TgbBanco347::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // 4 + 7 + 1 + 13 gives the 25 characters.
    return N(conta(t).CodigoAgencia, 4) + N(t.Cedente().CodigoCedente, 7) + digitoAgenciaCedente347(t)
           + N(t.NossoNumero, 13);
}

void TgbBanco347::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente =
        N(conta(t).CodigoAgencia, 4) + u"."_s + N(t.Cedente().CodigoCedente, 7) + u"."_s + digitoAgenciaCedente347(t);
    ANossoNumero = N(t.NossoNumero, 13);
    ACarteira = T(t.Carteira, 2);
    // Goods and service invoices share a code with their indication variants; a kind without a
    // case clears the field.
    switch (t.EspecieDocumento) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: AEspecieDocumento = u"01"_s; break;
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: AEspecieDocumento = u"08"_s; break;
    case edNotaSeguro: AEspecieDocumento = u"03"_s; break;
    case edRecibo: AEspecieDocumento = u"05"_s; break;
    default: AEspecieDocumento.clear();
    }
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
