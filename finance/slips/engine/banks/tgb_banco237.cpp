/*
 * Builds bank 237's digit, free field and slip fields, each depending on the correspondent bank
 * that correspondente returns. Correspondent 422 replaces the 11-digit own number with year, eight
 * digits and a variant digit; 320 affects the checksum, while 229 and 707 affect the free field. A
 * new correspondent therefore has to be considered in all three methods.
 */
#include "finance/slips/engine/banks/tgb_banco237.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// Correspondent 422: the year of today, the own number[8] and its modulo-11 variant digit.
QString anoNossoNumero422(const TgbTitulo& t)
{
    // Year, number and digit take 2 + 8 + 1 = 11 places, the width of the plain own number, so
    // they fit the same slot. The year is read at the call, so digit, free field and print agree
    // when made in the same year.
    return anoCorrente2() + N(t.NossoNumero, 8) + DigitoModulo11Variante(N(t.NossoNumero, 8), 9, false);
}
} // namespace

QString TgbBanco237::GetNomeBanco() const { return u"BRADESCO S.A."_s; }

QString TgbBanco237::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    const QString corr = correspondente(t);
    // The three inputs are 13 characters long: 2 + 2 + 9 here, 2 + 11 in the other two cases.
    if (corr == u"320"_s)
        return digitoBradesco(N(t.Carteira, 2) + N(conta(t).CodigoAgenciaCorrespondente, 2) + N(t.NossoNumero, 9));
    if (corr == u"422"_s)
        return digitoBradesco(N(t.Carteira, 2) + anoNossoNumero422(t));
    return digitoBradesco(N(t.Carteira, 2) + N(t.NossoNumero, 11));
}

QString TgbBanco237::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString corr = correspondente(t);
    const QString inicio = N(conta(t).CodigoAgencia, 4) + N(t.Carteira, 2);
    // These correspondents put the beneficiary code where the other cases put the account number.
    // The total stays 4 + 2 + 11 + 7 + 1 = 25 characters.
    if (corr == u"229"_s || corr == u"707"_s)
        return inicio + N(t.NossoNumero, 11) + N(t.Cedente().CodigoCedente, 7) + u"0"_s;
    if (corr == u"422"_s)
        return inicio + anoNossoNumero422(t) + N(conta(t).NumeroConta, 7) + u"0"_s;
    return inicio + N(t.NossoNumero, 11) + N(conta(t).NumeroConta, 7) + u"0"_s;
}

void TgbBanco237::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"-"_s + conta(t).DigitoAgencia + u"/"_s
                            + N(t.Cedente().CodigoCedente, larguraCedente(t)) + u"-"_s
                            + t.Cedente().DigitoCodigoCedente;
    AEspecieDocumento = u"DM"_s;
    const QString corr = correspondente(t);
    const QString dv = CalcularDigitoNossoNumero(t);
    // This layout needs both an empty correspondent and the flag at 1; without a correspondent,
    // another flag value falls to the last branch.
    if (corr.isEmpty() && conta(t).NossoNumeroRegraPadrao == 1) {
        ANossoNumero =
            N(t.Carteira, 3) + u"/"_s + N(t.NossoNumero.left(4), 4) + u"/"_s + N(t.NossoNumero, 7) + u"-"_s + dv;
        ACarteira = N(t.Carteira, 3);
        usoBancoSePreenchido(t, 7, AUsoBanco);
    } else if (corr == u"422"_s) {
        // The own number's digit over the number as it is (the free field's over [8]: the two agree up to 8).
        ANossoNumero = N(t.Carteira, 2) + u"/"_s + N(anoCorrente2(), 2) + N(t.NossoNumero, 8)
                       + DigitoModulo11Variante(t.NossoNumero, 9, false) + u"-"_s + dv;
        ACarteira = N(t.Carteira, 2);
        // A blank setting falls back to CIP130.
        AUsoBanco = conta(t).UsoBanco.trimmed().isEmpty() ? u"CIP130"_s : conta(t).UsoBanco.trimmed();
    } else {
        // Correspondents 320, 229 and 707 also end here.
        ANossoNumero = N(t.Carteira, 2) + u"/"_s + N(t.NossoNumero, 11) + u"-"_s + dv;
        ACarteira = N(t.Carteira, 2);
        AUsoBanco = conta(t).UsoBanco;
    }
}

} // namespace finance::slips
