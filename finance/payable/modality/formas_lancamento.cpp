/*
 * Holds the payment forms as fixed tables: a common one, where each entry lists the tags of those
 * offering it, and separate lists chosen by bank number. formasOferecidas filters the common table
 * by tag and returns codes only, and pertenceListaFormas tests a code against a list held as text.
 * The bank lists reuse some common codes with other meanings, so a code has to be read together
 * with the table it came from.
 */
#include "finance/payable/modality/formas_lancamento.h"

namespace finance {

namespace {

// Only the description holds accented letters, so it is read as UTF-8; reading it as Latin-1 would
// break each accent into two characters. Codes and tags are plain ASCII.
FormaLancamento formaLanc(const char* codigo, const char* descricao, const char* bancos)
{
    return {QString::fromLatin1(codigo), QString::fromUtf8(descricao), QString::fromLatin1(bancos)};
}

} // namespace

const std::vector<FormaLancamento>& formasLancamentoCnab240()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers share one table.
    static const std::vector<FormaLancamento> tabela = {
        formaLanc("01", "Crédito em Conta Corrente", "BB, RE, SA, IT, B2"),
        formaLanc("02", "Cheque Pagamento / Administrativo", "BB, RE, IT, B2"),
        formaLanc("03", "DOC/TED", "BB, RE, SA, IT, B2"),
        formaLanc("04", "Cartão Salário", "BB, B2"),
        formaLanc("05", "Crédito em Conta Poupança", "BB, SA, IT, B2"),
        formaLanc("10", "OP à Disposição", "BB, RE, SA, IT, B2"),
        formaLanc("11", "Pagamento de Contas e Tributos com Código de Barras", "BB, RE, SA, B2"),
        formaLanc("16", "Tributo - DARF Normal", "BB, RE, SA, IT, B2"),
        formaLanc("17", "Tributo - GPS (Guia da Previdência Social)", "BB, RE, SA, IT, B2"),
        formaLanc("18", "Tributo - DARF Simples", "BB, RE, SA, IT, B2"),
        formaLanc("19", "Tributo - IPTU - Prefeituras", "IT, B2"),
        formaLanc("20", "Pagamento com Autenticação", "RE, SA, B2"),
        formaLanc("21", "Tributo - DARJ", "BB, B2"),
        formaLanc("22", "Tributo - GARE-SP ICMS", "BB, RE, SA, IT, B2"),
        formaLanc("23", "Tributo - GARE-SP DR", "BB, RE, SA, B2"),
        formaLanc("24", "Tributo - GARE-SP ITCMD", "BB, RE, SA, B2"),
        formaLanc("25", "Tributo - IPVA", "RE, SA, IT, B2"),
        formaLanc("26", "Tributo - Licenciamento", "RE, SA, B2"),
        formaLanc("27", "Tributo - DPVAT", "RE, SA, IT, B2"),
        formaLanc("30", "Liquidação de Títulos do Próprio Banco", "BB, RE, SA, IT, B2"),
        formaLanc("31", "Pagamento de Títulos de Outros Bancos", "BB, RE, SA, IT, B2"),
        formaLanc("40", "Extrato de Conta Corrente", "B2"),
        formaLanc("41", "TED - Outra Titularidade", "RE, IT, B2"),
        formaLanc("43", "TED - Mesma Titularidade", "RE, IT, B2"),
        formaLanc("44", "TED para Transferência de Conta Investimento", "B2"),
        formaLanc("45", "Pix Transferência", "IT, B2"),
        formaLanc("47", "Pix QR-CODE", "IT, B2"),
        formaLanc("50", "Débito em Conta Corrente", "B2"),
        formaLanc("70", "Extrato para Gestão de Caixa", "B2"),
        formaLanc("71", "Depósito Judicial em Conta Corrente", "B2"),
        formaLanc("72", "Depósito Judicial em Poupança", "B2"),
        formaLanc("73", "Extrato de Conta Investimento", "B2"),
        formaLanc("99", "Cadastro de favorecidos", "B2"),
    };
    return tabela;
}

// Builds a new list on each call, unlike the common table, so the caller owns the result.
std::vector<FormaLancamento> formasLancamentoProprias(int banco)
{
    switch (banco) {
    case 341:
        // None of these codes occurs in the common table, so here they add forms and redefine
        // nothing.
        return {formaLanc("06", "Crédito em Conta Corrente de Mesma Titularidade", "IT"),
                formaLanc("07", "DOC \"D\"", "IT"),
                formaLanc("13", "Pagamento de Concessionárias", "IT"),
                formaLanc("28", "GR-PR com Código de Barras", "IT"),
                formaLanc("60", "Cartão Salário", "IT")};
    case 33:
        return {formaLanc("35", "Ordem de Crédito por Teleprocessamento - OCT", "SA")};
    case 237:
        // Several codes repeat common ones with another meaning: "05" is a credit to a savings
        // account in the common table, but a real-time credit to a current account here.
        return {formaLanc("01", "Crédito em Conta Corrente", "PF"),
                formaLanc("02", "Cheque OP", "PF"),
                formaLanc("03", "DOC", "PF"),
                formaLanc("05", "Crédito em Conta Corrente em Tempo Real", "PF"),
                formaLanc("07", "TED CIP", "PF"),
                formaLanc("08", "TED STR", "PF"),
                formaLanc("30", "Títulos Rastreados (DDA)", "PF"),
                formaLanc("31", "Título de Terceiros", "PF")};
    case 399:
        return {formaLanc("01", "Crédito em Conta Corrente", "HS"),
                formaLanc("02", "Crédito Administrativo", "HS"),
                formaLanc("03", "DOC", "HS"),
                formaLanc("05", "Crédito em Conta Poupança", "HS"),
                formaLanc("07", "Cheque Salário", "HS"),
                formaLanc("30", "Liquidação de Títulos em Carteira de Cobrança no HSBC", "HS"),
                formaLanc("31", "Liquidação de Títulos de Outros Bancos", "HS"),
                formaLanc("34", "Tributos Federais", "HS")};
    case 409:
        // Here "01" is a credit at another bank, while the common table uses it for a credit to a
        // current account; mixing the two lists would make the code ambiguous.
        return {formaLanc("01", "Crédito em Outro Banco (DOC/TED)", "UN"),
                formaLanc("02", "Crédito em Conta Unibanco", "UN"),
                formaLanc("03", "OCT / Cobrança Especial", "UN"),
                formaLanc("04", "Ordem de Pagamento / Cheque Administrativo", "UN"),
                formaLanc("05", "DARF Simples", "UN"),
                formaLanc("06", "DARF Normal", "UN"),
                formaLanc("07", "GPS", "UN"),
                formaLanc("30", "Liquidação de Títulos do Próprio Banco", "UN"),
                formaLanc("31", "Pagamento de Títulos de Outros Bancos", "UN")};
    case 745:
        // These codes have three characters, unlike the two of the other lists, so code handling
        // them must not assume a fixed width.
        return {formaLanc("071", "DOC COMPE", "CT"),
                formaLanc("072", "Transferência entre Contas Citibank", "CT"),
                formaLanc("073", "Cheque Administrativo", "CT"),
                formaLanc("081", "Pagamento de Ficha de Compensação", "CT"),
                formaLanc("083", "TED", "CT")};
    default:
        // A bank without forms of its own gives an empty list, not an error.
        return {};
    }
}

QStringList formasOferecidas(const QString& tab)
{
    // Tags are compared whole after the split. "IT" yields "19" but not "11", whose entry does not
    // name it. A tag used only in the bank lists, such as "PF", yields nothing, because those
    // lists are not consulted.
    QStringList codigos;
    for (const FormaLancamento& f : formasLancamentoCnab240())
        if (f.oferecidoPor.split(QStringLiteral(", ")).contains(tab))
            codigos << f.codigo;
    return codigos;
}

bool pertenceListaFormas(const QString& lista, const QString& codigo)
{
    // The empty code is refused first, since contains finds an empty string in any text and would
    // report it as a member. The search itself is a plain, case-sensitive substring match on the
    // list's text.
    return !codigo.isEmpty() && lista.contains(codigo);
}

} // namespace finance
