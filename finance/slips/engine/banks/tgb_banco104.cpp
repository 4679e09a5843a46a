/*
 * Builds bank 104's slip data from a 17-digit own number. The free field rearranges that number
 * behind the beneficiary code and closes with a check digit of its own, separate from the
 * own-number digit that FormatarBoleto prints. Cedente7posicoes switches the beneficiary code
 * between 6 and 7 places in both methods.
 */
#include "finance/slips/engine/banks/tgb_banco104.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// Maps the document kind to the abbreviation printed on the slip; a kind without a case gives an
// empty string.
QString especie104(TEspecieDocumento especie)
{
    switch (especie) {
    case edApoliceSeguro: return u"AP"_s;
    case edCheque: return u"CH"_s;
    case edDuplicataMercantil: return u"DM"_s;
    case edDuplicataMercantialIndicacao: return u"DMI"_s;
    case edDuplicataRural: return u"DR"_s;
    case edDuplicataServico: return u"DS"_s;
    case edDuplicataServicoIndicacao: return u"DSI"_s;
    case edFatura: return u"FAT"_s;
    case edLetraCambio: return u"LC"_s;
    case edMensalidadeEscolar: return u"ME"_s;
    case edNotaCreditoComercial: return u"NCC"_s;
    case edNotaCreditoExportacao: return u"NCE"_s;
    case edNotaCreditoIndustrial: return u"NCI"_s;
    case edNotaCreditoRural: return u"NCR"_s;
    case edNotaDebito: return u"ND"_s;
    case edNotaPromissoria: return u"NP"_s;
    case edNotaPromissoriaRural: return u"NPR"_s;
    case edNotaSeguro: return u"NS"_s;
    case edParcelaConsorcio: return u"PC"_s;
    case edRecibo: return u"RC"_s;
    case edTriplicataMercantil: return u"TM"_s;
    case edTriplicataServico: return u"TS"_s;
    default: return {};
    }
}
} // namespace

QString TgbBanco104::GetNomeBanco() const { return u"Caixa Econ. Federal"_s; }

QString TgbBanco104::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(N(t.NossoNumero, 17), 9, false);
}

QString TgbBanco104::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString n = N(t.NossoNumero, 17);
    const TgbCedente& ced = t.Cedente();
    // Both choices fill seven places: a seven-digit code takes them all and leaves its digit out,
    // a six-digit code is followed by its digit.
    const QString b =
        ced.Cedente7posicoes ? N(ced.CodigoCedente, 7) : N(ced.CodigoCedente, 6) + N(ced.DigitoCodigoCedente, 1);
    // The first two digits of the own number are moved between its later groups. With n =
    // 12345678901234567 the part after b is 345, 1, 678, 2, 901234567. That makes 7 + 17 = 24
    // characters, and the digit over all of them is the 25th.
    const QString x = b + n.mid(2, 3) + n.mid(0, 1) + n.mid(5, 3) + n.mid(1, 1) + n.mid(8, 9);
    return x + DigitoModulo11(x, 9, false);
}

void TgbBanco104::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbCedente& ced = t.Cedente();
    // In print the beneficiary digit follows the code in either width, unlike in the free field.
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(ced.CodigoCedente, ced.Cedente7posicoes ? 7 : 6)
                            + u"-"_s + ced.DigitoCodigoCedente;
    ANossoNumero = N(t.NossoNumero, 17) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = T(t.Carteira, 2);
    AEspecieDocumento = especie104(t.EspecieDocumento);
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
