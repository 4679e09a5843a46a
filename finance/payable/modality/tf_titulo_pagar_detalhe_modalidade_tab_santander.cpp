// The Santander tab (bank 33): launch form and value, the favoured party, the remark of the title, and the
// sub-tabs credit (account, account type, clearing, service type), slip, tax, vehicle levy and bills; the
// Santander steps of the launch-form change.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Rows that stop after the code leave the remaining members of FormaLista240 at their defaults.
// The Santander steps below test the form by item number, and their case for item 0, the bank
// transfer, corresponds to the first row, code 01, so moving that row would detach the checks from
// the form they are meant for.
const FormaLista240 kFormasSantander[] = {
    {"Crédito em Conta Corrente", "01", false, false, "000"},
    {"Transferências para outros bancos (DOC, TED CIP e TED STR)", "03", false, false, "700"},
    {"Crédito em Conta Poupança", "05"},
    {"Ordem de Pagamento/Recibo", "10", true},
    {"Pagamento de Contas e Tributos com Código de Barras", "11"},
    {"Tributo - DARF Normal", "16"},
    {"Tributo - GPS (Guia da Previdência Social)", "17"},
    {"Tributo - DARF Simples", "18"},
    {"Caixa \"Autenticação\"", "20"},
    {"Tributo - GARE SP ICMS", "22"},
    {"Tributo - GARE SP DR", "23"},
    {"Tributo - GARE SP ITCMD", "24"},
    {"Tributo - IPVA SP, RS e MG", "25"},
    {"Tributo - LICENCIAMENTO SP, RS e MG", "26"},
    {"Tributo - DPVAT SP, RS e MG", "27"},
    {"Liquidação de Títulos do Próprio Banco", "30"},
    {"Liquidação de Títulos outros Bancos", "31"},
    {"Ordem de Crédito por Teleprocessamento - OCT", "35"},
};

// Each pair holds a code and its caption. The codes CC and PP for TIPO_CONTA differ from the 01
// and 02 used by the PIX forms; the line checks rewrite just the texts 1 and 2, and do so for
// banks 237 and 341, so the Santander codes reach the posted line unchanged.
const ValorLista kTipoContaSantander[] = {{"CC", "1 - Conta Corrente"}, {"PP", "2 - Poupança"}};
// Clearing codes offered for CODIGO_COMPENSACAO. The code 700, shown here as DOC, is also the last
// value of the transfer row (03) in the form table, so a change to one needs a look at the other.
const ValorLista kCamaraSantander[] = {{"018", "TED CIP"}, {"810", "TED STR"}, {"700", "DOC"}, {"888", "TED CIP ou STR"}};
// One list serves both the credit and the slip sub-tab. The code 20, Pagamento Fornecedor, is the
// one antesFormaSantander writes into a new line, so removing it here would leave that default
// without a button.
const ValorLista kServicosSantander[] = {
    {"03", "Bloqueto Eletrônico"},
    {"10", "Pagamento Dividendos"},
    {"14", "Consulta de Tributos a Pagar"},
    {"20", "Pagamento Fornecedor"},
    {"22", "Pagamento de Contas, Tributos e Impostos"},
    {"29", "Alegação do Sacado"},
    {"50", "Pagamento Sinistros Segurados"},
    {"60", "Pagamento Despesas Viajante em Trânsito"},
    {"70", "Pagamento Autorizado"},
    {"75", "Pagamento Credenciados"},
    {"80", "Pagamento Representantes/Vendedores "},
    {"90", "Pagamento Benefícios"},
    {"98", "Pagamentos Diversos"},
};

} // namespace

// The table is local to this file; the span lends it out without copying. The array has static
// storage, so the span stays valid for the whole run.
std::span<const FormaLista240> formasSantander() { return kFormasSantander; }

// Builds the controls from top to bottom, since rows are closed with newRow as they fill. The
// upper blocks go straight on the tab, and the page control takes the remaining area with one
// sheet for each kind of payment. Other code can find the controls by their names, so renaming one
// may break a lookup.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabSantander()
{
    ui::TabSheet* t = TabSantander = criaAba("TabSantander", "Santander");
    auto* ds = DS_Titulo_Modalidade;
    criaFormaLancamento(t, "dbFormaLancamentoSantander");
    criaBlocosFavorecido(t, QStringLiteral("Santander"));
    auto* observacao = new ui::Panel(t, QStringLiteral("pnlObservacao"));
    observacao->setBevelOuter(ui::Bevel::None);
    rotuloCampo(observacao, "lblObservacaoPagFor", QStringLiteral("Observação"), 130);
    // The remark belongs to the title and not to the modality line, hence the title's data source
    // instead of ds. It is read-only here; depoisFormaSantander warns when the chosen form cannot
    // carry it.
    auto* obs = campoEdit(observacao, "edtObservacaoPagFor", "OBSERVACAO_PAGFOR", Registro->DS_TituloPagar, 380);
    obs->setReadOnly(true);
    observacao->addSpace();
    t->newRow();
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancSantander"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCSantander"), QStringLiteral("Crédito em Conta Corrente"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaSantander"),
                                    QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoSantander"), QStringLiteral("Tributo "));
    auto* ipva = new ui::TabSheet(pg, QStringLiteral("TabIpvaSantander"), QStringLiteral("Ipva"));
    auto* contas = new ui::TabSheet(pg, QStringLiteral("TabContasTributosComCodigoBarrasSantander"),
                                    QStringLiteral("Contas e Tributos com Código de Barras"));
    criaContaFavorecido(credito, QStringLiteral("Santander"), "dbeCodBancoFornSantander", "psqBancoSantander1");
    // Puts a radio group in a borderless panel of its own and then starts a new row in the parent,
    // so consecutive groups stack instead of sharing a row. The data source is captured from ds,
    // which ties each group to the modality line.
    const auto grupo = [&](ui::Container* pai, const char* painel, const char* nome, const char* legenda,
                           std::span<const ValorLista> itens, const char* campo, int colunas) {
        auto* p = new ui::Panel(pai, QLatin1String(painel));
        p->setBevelOuter(ui::Bevel::None);
        grupoValores(p, nome, legenda, itens, ds, campo, colunas);
        p->addSpace();
        pai->newRow();
    };
    grupo(credito, "pnlTipoContaSantander", "rgTipoContaSantander", "Tipo da Conta", kTipoContaSantander, "TIPO_CONTA", 2);
    grupo(credito, "pnlCamaraCompensacaoSantander", "rgCamaraCompensacaoSantander", "Câmara de Compensação",
          kCamaraSantander, "CODIGO_COMPENSACAO", 4);
    grupo(credito, "pnlTipoServicoSantander", "rgTipoServicoSantander", "Tipo do Serviço / Tipo do Pagamento",
          kServicosSantander, "FINALIDADE_DOC", 4);
    criaBoleto(boleto, "TabSantander");
    // Bound to the same FINALIDADE_DOC as the group on the credit sheet, so both show one value
    // and a choice made in either is the line's single service type.
    grupo(boleto, "pnlTipoServicoDupSantander", "rgTipoServicoDupSantander", "Tipo do Serviço / Tipo do Pagamento",
          kServicosSantander, "FINALIDADE_DOC", 4);
    criaPaineisTributo(tributo, QStringLiteral("Santander"), kContribuintesCpf1, kServicosBoleto);
    rotuloCampo(tributo, "lblReferenciaTributoSantander", QStringLiteral("Nº Referência (Tributo)"), 180);
    campoEdit(tributo, "dbeReferenciaTributoSantander", "NUMERO_REFERENCIA_TRIBUTO", ds, 160)->setCharCase(ui::CharCase::Upper);
    tributo->addSpace();
    criaPaginaIpva(ipva, QStringLiteral("Santander"), false, true);
    criaContasTributos(contas, 33);
}

// Prepares the line for a newly chosen form. Item 0 is left out of the default bank because
// depoisFormaSantander deals with that case itself, forcing bank 33 after a message.
void TF_Titulo_Pagar_Detalhe_Modalidade::antesFormaSantander(int item)
{
    db::Query& q = linha();
    // The INSS payment parameter belongs to the form being left; both its code and its id go, so
    // that the two cannot disagree.
    q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).clear();
    q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).clear();
    // the favoured bank by default only into an empty field (the old step replaced a bank just typed on a line
    // being edited by the stored one)
    if (q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger() == 33 && item != 0)
        preencheBancoFavorecidoPadrao();
    // The service type is preset just for a line being inserted; a line under edit keeps the type
    // it was stored with.
    if (q.state() == db::DatasetState::Insert)
        q.fieldByName(QStringLiteral("FINALIDADE_DOC")).setAsString(QStringLiteral("20"));
}

// Runs once the form code mp is known. Neither message stops the change: the first informs, the
// second is followed by a correction of the line.
void TF_Titulo_Pagar_Detalhe_Modalidade::depoisFormaSantander(int item, const QString& mp)
{
    db::Query& q = linha();
    // Codes 01, 03, 05, 10 and 20 can carry the title's remark. With mp 11 and a remark filled in,
    // the warning appears; a remark made of blanks counts as none.
    if (!pertenceListaFormas(QStringLiteral("01, 03, 05, 10, 20"), mp)
        && !Registro->Q_TituloPagar->fieldByName(QStringLiteral("OBSERVACAO_PAGFOR")).asString().trimmed().isEmpty())
        ui::messageDlg(QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada "
                                      "não permite o envio.\r\nPor Favor verificar."),
                       ui::mtWarning, ui::mbOK);
    // An account credit stays inside the bank, so a favoured bank other than 33, say 237, brings
    // up the message and is then replaced.
    if (item == 0 && q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asInteger() != 33) {
        ui::messageBox(QStringLiteral("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco Santander "
                                      "para efetuar o pagamento!!"),
                       QStringLiteral(".:: Somente Transferência Bancária ::."), ui::mtInformation, ui::mbOK);
        // This step changes the bank code alone; it writes no agency or account, so those need
        // checking against the new bank.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(33);
    }
}

} // namespace finance
