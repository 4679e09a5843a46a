#include "finance/slips/engine/banks/tgb_banco021.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {

// Modulo 10 with weights 2, 1 from the right, a product above 9 counted as product - 9.
int primeiroDigitoAsbace(const QString& texto) { return DigitoModulo10(texto).toInt(); }

// The second digit of the ASBACE key; a remainder of 1 raises the first digit by one (9 becomes 0), which moves
// the remainder by 2 or by 4 (mod 11), so one increase always suffices.
QString duploDigitoAsbace(const QString& texto)
{
    int d1 = primeiroDigitoAsbace(texto);
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const int r = DigitoModulo11(texto + QString::number(d1), 7, true).toInt();
        if (r != 1)
            return QString::number(d1) + QString::number(r == 0 ? 0 : 11 - r);
        d1 = (d1 + 1) % 10;
    }
    throw std::logic_error("duploDigitoAsbace: remainder 1 after raising the first digit");
}

} // namespace

QString TgbBanco021::GetNomeBanco() const { return u"BANESTES"_s; }

QString TgbBanco021::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    const QString d1 = DigitoModulo11(N(t.NossoNumero, 8), 9, false);
    return d1 + DigitoModulo11(N(t.NossoNumero, 8) + d1, 10, false);
}

QString TgbBanco021::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString x =
        N(t.NossoNumero, 8) + N((conta(t).NumeroConta + conta(t).DigitoConta).left(11), 11) + u"4"_s + u"021"_s;
    return x + duploDigitoAsbace(x);
}

void TgbBanco021::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(t.Cedente().CodigoCedente, 11) + u"-"_s
                            + t.Cedente().DigitoCodigoCedente;
    ANossoNumero = N(t.NossoNumero, 8) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 2);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
