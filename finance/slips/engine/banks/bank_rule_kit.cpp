/*
 * Holds the digit and field calculations that several bank rules share, first as free functions,
 * then as the two family classes built on them. Each value is fitted to a fixed width before it is
 * joined, because both the check digits and the bar code depend on every character's position.
 */
#include "finance/slips/engine/banks/bank_rule_kit.h"
#include "finance/slips/engine/banks/bank_rule_families.h"
#include "finance/slips/engine/boleto_relogio.h"

namespace finance::slips::kit {

QString digitoBradesco(const QString& texto)
{
    // The call yields the remainder, not the finished digit. Remainder 4 gives "7"; 1 and 0 would
    // give 10 and 11, two characters, so they have their own answers.
    const int r = DigitoModulo11(texto, 7, true).toInt();
    if (r == 1)
        return QStringLiteral("P");
    if (r == 0)
        return QStringLiteral("0");
    return QString::number(11 - r);
}

QString anoCorrente2() { return agoraBoleto().date().toString(QStringLiteral("yy")); }

int larguraCedente(const TgbTitulo& t) { return qMax(7, int(t.Cedente().CodigoCedente.size())); }

void usoBancoSePreenchido(const TgbTitulo& t, int largura, QString& AUsoBanco)
{
    // Trimming serves only the blank test; the value itself is fitted untrimmed.
    if (!conta(t).UsoBanco.trimmed().isEmpty())
        AUsoBanco = N(conta(t).UsoBanco, largura);
}

QString nossoNumeroAgenciaCarteira(const QString& agencia, const TgbTitulo& t, const QString& separador,
                                   const QString& dv)
{
    return agencia + QStringLiteral("/") + N(t.Carteira, 3) + QStringLiteral("/") + N(t.NossoNumero, 10) + separador
           + dv;
}

QString correspondente(const TgbTitulo& t) { return SemZerosEsquerda(conta(t).BancoCorrespondente.trimmed()); }

QString digitoNossoNumeroAgenciaConta(const TgbTitulo& t)
{
    return DigitoModulo10(N(t.NossoNumero, 15) + N(conta(t).CodigoAgencia, 4) + N(conta(t).NumeroConta, 7));
}

} // namespace finance::slips::kit

namespace finance::slips {
using namespace kit;

QString RegraAgenciaCarteiraConvenio::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo10(N(conta(t).CodigoAgencia, 4) + N(t.Carteira, 3) + N(t.NossoNumero, 10));
}

QString RegraAgenciaCarteiraConvenio::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The widths 4 + 3 + 7 + 10 and the one-character digit make the required 25, so widening one
    // field means narrowing another. The digit comes from the virtual method, so a bank overriding
    // that changes its bar code too.
    return N(conta(t).CodigoAgencia, 4) + N(t.Carteira, 3) + N(t.Cedente().CodigoConvenio, 7) + N(t.NossoNumero, 10)
           + CalcularDigitoNossoNumero(t);
}

QString RegraCarteiraNossoNumeroConta::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return digitoBradesco(N(t.Carteira, 2) + N(t.NossoNumero, 11));
}

QString RegraCarteiraNossoNumeroConta::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // 4 + 2 + 11 + 7 + 1 = 25 characters. The own-number digit is not part of this field.
    return N(conta(t).CodigoAgencia, 4) + N(t.Carteira, 2) + N(t.NossoNumero, 11) + N(conta(t).NumeroConta, 7)
           + QStringLiteral("0");
}

} // namespace finance::slips
