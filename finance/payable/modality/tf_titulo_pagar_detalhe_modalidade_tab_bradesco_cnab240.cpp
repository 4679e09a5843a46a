// The Bradesco tab for bank 237 with the "CNAB 240" layout: launch form and value, favoured party; the sub-tabs
// credit, slip, tax, vehicle levy, bills and PIX.
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

// The numbering differs from the PagFor list: "13" is "Outros" here but "Pensão Alimentícia"
// there, where "Outros" is "99". The two lists must therefore not be merged. Codes jump from 13 to
// 16, so a code cannot be worked out from its position.
const ValorLista kServicosBradesco[17] = {
    {"01", " Crédito em Conta"},
    {"02", "Pagamento de Aluguel/Condomínio"},
    {"03", "Pagamento de Duplicata/Títulos"},
    {"04", "Pagamento de Dividendos"},
    {"05", "Pagamento de Mensalidade Escolar"},
    {"06", "Pagamento de Salários"},
    {"07", "Pagamento a Fornecedores"},
    {"08", "Operações de Câmbios/Fundos/Bolsa de Valores"},
    {"09", "Repasse de Arrecadação/Pagamento de Tributos"},
    {"10", "Transferência Internacional em Real"},
    {"11", "DOC para Poupança"},
    {"12", "DOC para Depósito Judicial"},
    {"13", "Outros"},
    {"16", "Pagamento de bolsa auxílio"},
    {"17", "Remuneração à cooperado"},
    {"18", "Pagamento de honorários"},
    {"19", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"},
};

namespace {

// Items end in a TAB or a blank and a TAB as the bank's list has always stored them.
const FormaLista240 kFormasBradesco[] = {
    {"Cadastro de favorecidos \t", "99"},
    {"Cartão Salário\t", "04"},
    {"Cheque Pagamento / Administrativo\t", "02", true},
    {"Crédito em Conta Corrente\t", "01"},
    {"Crédito em Conta Poupança\t", "05"},
    {"Débito em Conta Corrente\t", "50"},
    {"Depósito Judicial em Conta Corrente\t", "71"},
    {"Depósito Judicial em Poupança\t", "72"},
    {"DOC/TED\t", "03"},
    {"Extrato de Conta Corrente\t", "40"},
    {"Extrato de Conta Investimento\t", "73"},
    {"Extrato para Gestão de Caixa\t", "70"},
    {"Liquidação de Títulos do Próprio Banco", "30"},
    {"OP à Disposição\t", "10"},
    {"Pagamento com Autenticação\t", "20"},
    {"Pagamento de Contas e Tributos com Código de Barras\t", "11"},
    {"Pagamento de Títulos de Outros Bancos", "31"},
    {"Pix QR-CODE", "47"},
    {"Pix Transferência", "45"},
    {"TED - Mesma Titularidade \t", "43"},
    {"TED - Outra Titularidade \t", "41"},
    {"TED para Transferência de Conta Investimento\t", "44"},
    {"Tributo - DARF Normal\t", "16"},
    {"Tributo - DARF Simples\t", "18"},
    {"Tributo - DARJ\t", "21"},
    {"Tributo - DPVAT\t", "27"},
    {"Tributo - GARE-SP DR\t", "23"},
    {"Tributo - GARE-SP ICMS\t", "22"},
    {"Tributo - GARE-SP ITCMD\t", "24"},
    {"Tributo - GPS (Guia da Previdência Social)\t", "17"},
    {"Tributo - IPTU - Prefeituras\t", "19"},
    {"Tributo - IPVA\t", "25"},
    {"Tributo - Licenciamento\t", "26"},
};

} // namespace

// The span points at a static table and stays valid for the whole run. Item texts are handed out
// with their trailing blanks and TABs, so a comparison against a stored description must not trim
// one side only.
std::span<const FormaLista240> formasBradescoCnab240() { return kFormasBradesco; }

// Shares its caption "Bradesco" with the PagFor tab; only the object names tell the two apart. The
// common pages come from a builder parameterised by names and lists, and the bar-code and PIX
// pages are added after them.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBradescoCnab240()
{
    ui::TabSheet* t = TabBradescoCNAB240 = criaAba("TabBradescoCNAB240", "Bradesco");
    criaFormaLancamento(t, "cbFormaLancBradesco");
    // The suffix also names the person-type group rgPessoaFavorecidoBradesco, whose items
    // ligaAbasBancos replaces later.
    criaBlocosFavorecido(t, QStringLiteral("Bradesco"));
    pgFormaLancBradesco = new ui::PageControl(t, QStringLiteral("pgFormaLancBradesco"));
    pgFormaLancBradesco->setAlign(ui::Align::Client);
    // Contributor types use the list where "1" is CNPJ and "2" is CPF. The names passed here
    // become object names, so any lookup must use the same spelling, "TabIpvaBradeco" included.
    criaPaginasItauBradesco(pgFormaLancBradesco,
                            {"Bradesco", "TabBradescoCNAB240", "TabIpvaBradeco", "dbeCodBancoFornBradesco",
                             "psqBancoBradesco", kServicosBradesco, 3, kContribuintesCnpj1, "pnlCodigoPagamentoBradesco",
                             "dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco"});
    auto* contas = new ui::TabSheet(pgFormaLancBradesco, QStringLiteral("TabContasTributosComCodigoBarras"),
                                    QStringLiteral("Contas e Tributos com Código de Barras"));
    criaContasTributos(contas, 237);
    TabPix = new ui::TabSheet(pgFormaLancBradesco, QStringLiteral("TabPix"), QStringLiteral("Pix"));
    // the service types come from the PIX binder
    DBM_chave_pix = criaPaginaPix(TabPix, "Bradesco", {"cxDBRG_tipo_chave_pix", "DBM_chave_pix", "cxDBRG_tipo_conta",
                                                       "cxDBRG_tipo_do_pagamento", "DBM_pix_qrcode"});
}

} // namespace finance
