/*
 * Answers what a slip prints for a given layout, section, bank code and collection mode: captions,
 * names, logos, type sizes and positions. The functions keep no state, so the same arguments give
 * the same result and the order of calls does not matter. Inside each one the first matching test
 * wins, with special cases ahead of the general answer. Bank codes are exact texts with their
 * leading zeros. AplicarPadrao stands apart, as it lays out digits rather than looking up a rule.
 */
#include "finance/slips/engine/layouts/slip_tables.h"

using namespace Qt::StringLiterals;

namespace finance::slips::layout {

// TBoletoLayout builds its item names with this suffix and finds them with it again, so both sides
// must keep using it. The receipt's items carry bare names such as "fldVencimento", the
// compensation slip's "fldVencimento3".
QString sufixo(Secao secao)
{
    switch (secao) {
    case Secao::Entrega: return u"Entrega"_s;
    case Secao::Recibo: return {};
    case Secao::Registro: return u"2"_s;
    case Secao::Compensacao: return u"3"_s;
    }
    return {};
}

QString caixaCodigoBanco(Variante v, Secao s, const QString& codigo, const QString& digito,
                         const QString& correspondente)
{
    // Fixed boxes apply in the general and unregistered layouts only; 104 and 021 go straight to
    // code and digit. Bank 237 is fixed only with correspondent 229 or 707, and otherwise also
    // takes the given digit.
    if (v == Variante::Geral || v == Variante::SemRegistro) {
        if (codigo == u"237"_s && correspondente == u"229"_s)
            return u"237-2"_s;
        // "094-9" appears only on the delivery receipt of the general layout; the other sections,
        // and the unregistered layout throughout, print "094-1".
        if (codigo == u"094"_s)
            return v == Variante::Geral && s == Secao::Entrega ? u"094-9"_s : u"094-1"_s;
        if (codigo == u"237"_s && correspondente == u"707"_s)
            return u"237-4"_s;
        if (codigo == u"748"_s)
            return u"748-X"_s;
        if (codigo == u"329"_s)
            return u"329-8"_s;
    }
    return codigo + u"-"_s + digito;
}

QString legendaLocalPagamento(Variante v, Secao s, const QString& codigo, const QString& correspondente,
                              const QString& nomeBanco)
{
    // The layout decides before the bank code, so layouts 104 and 021 never reach the bank texts
    // below.
    if (v == Variante::Caixa104)
        return u"Local de Pagamento"_s;
    if (v == Variante::Banestes021)
        return s == Secao::Entrega
                   ? u"Local de Pagamento"_s
                   : u"Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"_s;
    if (codigo == u"341"_s)
        return u"Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"_s;
    if (codigo == u"399"_s)
        return u"Local de Pagamento (Pagar preferencialmente em agência do HSBC)"_s;
    if (codigo == u"409"_s)
        return u"Local de Pagamento:   Até o vencimento pagável em qualquer Banco."_s;
    if (codigo == u"001"_s || codigo == u"329"_s)
        return u"Local de Pagamento"_s;
    // Bank 237 without one of these correspondents falls through to the last caption, which names
    // the bank.
    if (codigo == u"237"_s && (correspondente == u"229"_s || correspondente == u"707"_s))
        return u"Local de Pagamento"_s;
    return u"Local de Pagamento (Pagável preferencialmente em qualquer Agência "_s + nomeBanco + u")"_s;
}

double tamanhoLocalPagamento(Variante v, Secao s, const QString& codigo)
{
    // The smaller size applies to bank 001 in the general layout, except on its delivery receipt.
    if (v == Variante::Geral && s != Secao::Entrega)
        return codigo == u"001"_s ? 7 : 8;
    return 8;
}

QString linhaBeneficiario(Variante v, Secao s, const QString& nome, const QString& correspondente, const QString& cnpj)
{
    const QString n = nome.toUpper();
    const QString daycoval = n + u" / BANCO DAYCOVAL S.A"_s;
    // Layout 021 ignores correspondent and CNPJ except in the registration form, which follows the
    // common rules below.
    if (v == Variante::Banestes021 && s != Secao::Registro)
        return n;
    if (s == Secao::Entrega)
        return correspondente == u"707"_s ? daycoval : n;
    if (correspondente == u"707"_s)
        return daycoval;
    // Reached only when the correspondent is not 707, so that bank's name takes precedence over
    // the CNPJ. An empty CNPJ leaves the name alone, without the label.
    const bool comCnpj = !cnpj.isEmpty() && (v == Variante::SemRegistro || correspondente == u"637"_s);
    return comCnpj ? n + u"      CNPJ: "_s + cnpj : n;
}

// The values are name left, name top, address top, caption top and address visibility. With an
// address the name moves right from 8 to 48 and up by 9 or 10, which makes room beneath it: on the
// receipt its top goes from 71 to 61. The delivery receipt shares the receipt's values.
ArranjoBeneficiario arranjoBeneficiario(Secao s, bool comEndereco)
{
    switch (s) {
    case Secao::Registro:
        return comEndereco ? ArranjoBeneficiario{48, 59, 72, 61, true} : ArranjoBeneficiario{8, 68, 72, 59, false};
    case Secao::Compensacao:
        return comEndereco ? ArranjoBeneficiario{48, 63, 76, 65, true} : ArranjoBeneficiario{8, 72, 76, 61, false};
    default: return comEndereco ? ArranjoBeneficiario{48, 61, 74, 63, true} : ArranjoBeneficiario{8, 71, 74, 61, false};
    }
}

bool segueArranjo(Variante v, Secao s)
{
    if (s == Secao::Entrega || v == Variante::SemRegistro)
        return false;
    return !(v == Variante::Banestes021 && s == Secao::Compensacao);
}

QString legendaInstrucoes(Variante v, Secao s, const QString& responsabilidade)
{
    // Only the exact text "S" means the guarantor; an empty or any other value gives the
    // beneficiary's caption.
    const bool sacador = responsabilidade == u"S"_s;
    if (v == Variante::Caixa104) {
        if (!sacador)
            return u"Instruções (Texto de Responsabilidade do Beneficiário)"_s;
        // The two texts differ only in the full stop before the closing bracket.
        return s == Secao::Registro ? u"Instruções (Texto de Responsabilidade do Sacador/Avalista.)"_s
                                    : u"Instruções (Texto de Responsabilidade do Sacador/Avalista)"_s;
    }
    return sacador
               ? u"Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"_s
               : u"Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)"_s;
}

LogoBanco logoBanco(Variante v, Secao s, const QString& codigo)
{
    switch (v) {
    // A default LogoBanco has no brand and shows the bank's name in 10 points, so a bank without a
    // logo is still identified.
    case Variante::Caixa104: return codigo == u"104"_s ? LogoBanco{u"Caixa"_s, false} : LogoBanco{};
    case Variante::Banestes021: return LogoBanco{u"Banestes"_s, false};
    case Variante::SemRegistro:
    case Variante::Geral: break;
    }
    // Both layouts: 399's default logo and 356's with the name beside them, 004 named in 8 points.
    if (codigo == u"399"_s)
        return LogoBanco{u"HSBC"_s, true};
    if (codigo == u"356"_s)
        return LogoBanco{u"Real"_s, true};
    if (codigo == u"004"_s)
        return LogoBanco{QString(), true, 8};
    // The unregistered layout never reaches the logo table: 033 and 748 print as a name here,
    // though the general layout has logos for them.
    if (v == Variante::SemRegistro) {
        if (codigo == u"033"_s)
            return LogoBanco{QString(), true, 15};
        if (codigo == u"748"_s)
            return LogoBanco{QString(), true, 10, true};
        return LogoBanco{};
    }
    static const struct {
        const char* codigo;
        const char* marca;
    } kLogos[] = {{"033", "Santander"}, {"246", "ABC"},        {"212", "Original"}, {"748", "Sicredi"}, {"341", "Itau"},
                  {"653", "Voiter"},    {"756", "Sicoob"},     {"707", "Daycoval"}, {"224", "Fibra"},   {"643", "Pine"},
                  {"329", "QI"},        {"604", "Industrial"}, {"457", "UY3"},      {"094", "Finaxis"}, {"274", "BMP"}};
    for (const auto& l : kLogos) {
        if (codigo != QLatin1String(l.codigo))
            continue;
        // The delivery receipt has no logo of 707 and 224: it names the bank instead.
        if (s == Secao::Entrega && (codigo == u"707"_s || codigo == u"224"_s))
            return LogoBanco{};
        return LogoBanco{QString::fromLatin1(l.marca), false};
    }
    return LogoBanco{};
}

QString especieDocumentoImpressa(Variante v, const QString& codigo, bool semRegistro, const QString& especie)
{
    if (v == Variante::Caixa104 || v == Variante::Banestes021)
        return especie;
    // Needs both the unregistered layout and the flag; bank 399 without the flag still gets "PD",
    // whatever kind was passed.
    if (v == Variante::SemRegistro && semRegistro)
        return {};
    return codigo == u"399"_s ? u"PD"_s : especie;
}

QString especieMoeda(Variante v, const QString& codigo)
{
    if (v == Variante::Caixa104 || v == Variante::Banestes021)
        return u"R$"_s;
    return codigo == u"399"_s ? u"REAL"_s : u"R$"_s;
}

QString carteiraImpressa(Variante v, const QString& codigo, int cobrancaRegistrada, const QString& carteira)
{
    if (v == Variante::Caixa104 || v == Variante::Banestes021)
        return carteira;
    if (codigo == u"033"_s && carteira == u"101"_s)
        return u"RCR"_s;
    // Same condition as valoresEmBranco; the two must change together to keep the blank boxes
    // consistent.
    if (v == Variante::Geral && codigo == u"341"_s && cobrancaRegistrada == 0)
        return {};
    return carteira;
}

bool valoresEmBranco(Variante v, const QString& codigo, int cobrancaRegistrada)
{
    return v == Variante::Geral && codigo == u"341"_s && cobrancaRegistrada == 0;
}

QString codigoBaixa(Variante v, const QString& codigo, int cobrancaRegistrada, const QString& nossoNumero)
{
    // The general layout is included, so an unregistered 399 title has no write-off code there
    // either.
    if ((v == Variante::Geral || v == Variante::SemRegistro) && codigo == u"399"_s && cobrancaRegistrada == 0)
        return {};
    return nossoNumero;
}

// Characters other than digits are ignored, so a number already formatted works too. With
// "00.000.000/0000-00" the 15 digits "012345678000195" lose one zero and give
// "12.345.678/0001-95".
QString AplicarPadrao(const QString& padrao, const QString& numero)
{
    QString digitos;
    for (QChar c : numero)
        if (c.isDigit())
            digitos += c;
    // A number padded beyond the pattern's places (a CNPJ as 15 digits) loses its surplus leading zeros.
    const qsizetype lugares = padrao.count(u'0');
    // Stops at the first digit that is not zero. Digits still in excess are then cut at the right:
    // "1234" in "000" gives "123".
    while (digitos.size() > lugares && digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    QString out;
    qsizetype i = 0;
    for (QChar c : padrao) {
        // Digits fill from the left, so a short number leaves its blanks at the right end while
        // the pattern's punctuation still prints.
        if (c == u'0')
            out += i < digitos.size() ? digitos.at(i++) : QChar(u' ');
        else
            out += c;
    }
    return out;
}

} // namespace finance::slips::layout
