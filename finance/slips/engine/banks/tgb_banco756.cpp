/*
 * Builds the SICOOB check digit, free field and printed texts. The digit weighs the agency, a
 * ten-position beneficiary code and the number, while the free field and the printed text use a
 * six-position code whose left zeros are dropped first. The bar code carries the digit in every
 * case; the printed number shows it only when the account asks for it.
 */
#include "finance/slips/engine/banks/tgb_banco756.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco756::GetNomeBanco() const { return u"SICOOB"_s; }

QString TgbBanco756::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    // Agency, beneficiary code and digit, own number: weights 3, 1, 9, 7 from the left.
    const QString texto = N(conta(t).CodigoAgencia, 4)
                          + N(N(t.Cedente().CodigoCedente, 9) + N(t.Cedente().DigitoCodigoCedente, 1), 10)
                          + N(t.NossoNumero, 7);
    const int r = SomaPesosEsquerda(texto, {3, 1, 9, 7}) % 11;
    // A remainder of 5 gives 6 and 10 gives 1; 0 and 1 would give 11 and 10, two characters each,
    // so both become 0.
    return QString::number(r <= 1 ? 0 : 11 - r);
}

QString TgbBanco756::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The widths are 1 + 4 + 2 + 6 + 1 + 7 + 1 + 3 = 25.
    return N(t.Carteira, 1) + N(conta(t).CodigoAgencia, 4) + N(t.Carteira, 2)
           + N(SemZerosEsquerda(t.Cedente().CodigoCedente), 6) + N(t.Cedente().DigitoCodigoCedente, 1)
           + N(t.NossoNumero, 7) + N(CalcularDigitoNossoNumero(t), 1) + AjustarCampo(t.Parcela, 3, true, u'0');
}

void TgbBanco756::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(SemZerosEsquerda(t.Cedente().CodigoCedente), 6)
                            + t.Cedente().DigitoCodigoCedente;
    ANossoNumero = N(t.NossoNumero, 7);
    if (conta(t).ImprimirDigitoBoleto == 1)
        ANossoNumero += u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 1);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
