// The HSBC tab (bank 399): launch form and value, the favoured party, the credit page (account, clearing, service
// type, account type, INSS payment code) and the slip page. The launch form sets the page and the editability of
// the fields itself (the dispatcher has no HSBC rules); the opening applies the same table without its writes.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/listas_abas.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/keys.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Builds the HSBC page and applies one table row per launch form to it. A choice in the combo goes
// through formaLancamentoHsbcChange, which stores the code and calls regrasHsbc with writing
// allowed; the regrasSubAbasHSBC hook calls the same method with writing off. regrasHsbc collects
// visibility, captions and read-only flags in estado, applies them, and only then touches the
// line's fields. In the table Ro locks a control, Ed opens it and Un leaves it as it was.
// criaTabHsbc must run before ligaAbaHsbc, which looks the controls up by name.
enum Editavel : signed char { Ro = 0, Ed = 1, Un = -1 };

// One launch form: drop-down item and code, the page (1 credit, 2 slip) with the caption the opening gives it
// and the one a choice gives it, the service type, agency, account, value at opening and at a choice, the INSS
// controls (-1 unchanged, 0 hidden, 1 shown), and what a choice writes: favoured bank 399 when empty, the
// account type (`tipoContaNova`: only a new line), the purpose.
struct FormaHsbc {
    const char* item;
    const char* codigo;
    int pagina;
    const char* legenda;
    // Null means a choice uses `legenda` too; only form 31 has a caption of its own here.
    const char* legendaEscolha;
    Editavel servico, agencia, conta, valor, valorEscolha;
    int inss;
    bool banco399;
    // Null leaves TIPO_CONTA alone. The values are codes from kTipoContaHsbc, "1" or "2".
    const char* tipoConta;
    bool tipoContaNova;
    // Null leaves FINALIDADE_DOC alone; otherwise the value replaces whatever service type the
    // line had.
    const char* finalidade;
};

// The row order is the combo's order, because formaLancamentoHsbcChange uses the item index as the
// row index. Reading a row: form 02 opens service type and agency, locks the account, opens the
// value when the line is opened but leaves it unchanged on a choice, hides the INSS controls and
// defaults the bank to 399.
const FormaHsbc kFormasHsbc[] = {
    {"Crédito Conta Corrente", "01", 1, "Crédito em Conta Corrente", nullptr, Ed, Ed, Ed, Ed, Ed, 0, true, "1", true,
     nullptr},
    {"Crédito Administrativo", "02", 1, "Crédito Administrativo", nullptr, Ed, Ed, Ro, Ed, Un, 0, true, nullptr, false,
     nullptr},
    {"DOC - Documento de Crédito", "03", 1, "DOC - Documento de Ordem de Crédito", nullptr, Ed, Ed, Ed, Ed, Ed, 0, false,
     nullptr, false, nullptr},
    {"Crédito em Conta Poupança", "05", 1, "Crédito em Conta Poupança", nullptr, Ed, Ro, Ed, Ed, Ed, 0, true, "2", false,
     nullptr},
    {"Emissão de Cheque Salário", "07", 1, "Emissão de Cheque Salário", nullptr, Ed, Ro, Ro, Un, Un, 0, true, nullptr,
     false, nullptr},
    {"Arrecadação de Tributos Federais", "34", 1, "Arrecadação de Tributos Federeais", nullptr, Ro, Ro, Ro, Un, Un, 1,
     true, nullptr, false, "95"},
    {"Liquidação de Títulos em Carteira de Cobrança no HSBC", "30", 2,
     "Liquidação de Títulos em Carteira de Cobrança no HSBC", nullptr, Un, Un, Un, Un, Un, -1, false, "1", false, "1"},
    {"Liquidação de Títulos em Carteira em outros Bancos", "31", 2, "Liquidação de Títulos em Carteira em outros Bancos",
     "Liquidação de Títulos em Carteira de Cobrança em outros Bancos", Un, Un, Un, Un, Un, -1, false, "1", false, "1"},
};

// Spellings as the bank's list has them ("Paramento", "Aposentaria", the blank after "Lojistas").
const ValorLista kServicosHsbc[] = {
    {"10", "Pagamento de Dividendos"},
    {"20", "Pagamento de Fornecedores"},
    {"22", "Paramento de Tributos de Impostos"},
    {"34", "Pagamento de Empréstimos"},
    {"36", "Pagamento de Comissões"},
    {"40", "Pagamento de Lojistas "},
    {"60", "Pagamento Despesas Viajante em Trânsito"},
    {"61", "Pag. Adiantamento/Acerto despesa de Viagens"},
    {"62", "Reembolso de Despesas"},
    {"70", "Reembolso Autorizado"},
    {"90", "Pagamento de Benefícios (Complementação Aposentaria/Pensão)"},
    {"91", "Pagamento Assistência Médica/Odontológica"},
    {"92", "Pagamento PIS/PASEP"},
    {"95", "Pagamento da Guia da Previdência Social"},
    {"30", "Pagamento Salário"},
    {"31", "Pagamento Adiantamento Salário"},
    {"32", "Pagamento Décimo Terceiro"},
    {"33", "Pagamento de Férias"},
    {"39", "Pagamento Aposentadoria/Outras"},
};

// The same codes are written by the table: form 05 sets "2", forms 01, 30 and 31 set "1".
const ValorLista kTipoContaHsbc[] = {{"1", "1 - Conta Corrente"}, {"2", "2 - Poupança"}};

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabHsbc()
{
    ui::TabSheet* t = TabHSBC = criaAba("TabHSBC", "HSBC");
    auto* ds = DS_Titulo_Modalidade;
    // DBEdit3 is the value field that regrasHsbc locks or opens by this name.
    criaCabecalhoSemTeclado(t, "HSBC", QStringLiteral("Forma de Lançamento"), "cbFormaLancHSBC", "DBEdit3", 380);
    auto* pg = new ui::PageControl(t, QStringLiteral("PageControl3"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabSheet1"), QStringLiteral("Crédito em Conta Corrente"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabSheet2"),
                                    QStringLiteral("Liquidação de Títulos em Carteira de Cobrança no HSBC"));
    rotuloCampo(credito, "lblBancoFornHSBC", QStringLiteral("Banco do Fornecedor"), 130);
    campoEdit(credito, "dbtCodBancoFornHSBC", "CODIGO_BANCO_FORNECEDOR", ds, 60);
    auto* psq = new ui::SpeedButton(credito, QStringLiteral("SpeedButton2"), QStringLiteral("..."));
    psq->setWidth(24);
    campoTexto(credito, "txtBancoCreditoHSBC", "BANCO_CREDITO", ds, 220);
    credito->addSpace();
    credito->newRow();
    // The names are out of numeric order on purpose of use: regrasHsbc treats DBEdit7 and DBEdit9
    // as the agency pair, DBEdit8 and DBEdit10 as the account pair.
    criaLinhaConta(credito, QStringLiteral("HSBC"), {"DBEdit7", "DBEdit9", "DBEdit8", "DBEdit10"},
                   QStringLiteral("Agência do Fornecedor"), QStringLiteral("C/C Fornecedor"));
    grupoValores(credito, "rgCamaraCompensacaoHSBC", "Câmara de Compensação", kCamaraDocTed, ds, "CODIGO_COMPENSACAO", 2);
    grupoValores(credito, "rgTipoContaHSBC", "Tipo da Conta", kTipoContaHsbc, ds, "TIPO_CONTA", 2);
    credito->addSpace();
    credito->newRow();
    // Bound to FINALIDADE_DOC, the field that the table's `finalidade` and finalidadeVaziaHsbcExit
    // also write, so their codes have to exist in kServicosHsbc.
    grupoValores(credito, "AdrockDBRadioGroup12", "Tipo do Serviço / Tipo do Pagamento", kServicosHsbc, ds,
                 "FINALIDADE_DOC", 3);
    credito->newRow();
    // Label17, DBEdit11, SpeedButton9 and DBText4 are shown and hidden as one group by regrasHsbc;
    // a control added to this group must be added to its list as well.
    rotuloCampo(credito, "Label17", QStringLiteral("Código Pagamento INSS"), 150);
    campoEdit(credito, "DBEdit11", "CODIGO_PARAMETRO_PAG_INSS", ds, 60);
    auto* inss = new ui::SpeedButton(credito, QStringLiteral("SpeedButton9"), QStringLiteral("..."));
    inss->setWidth(24);
    // The INSS code search is the window's; until it is wired it says so.
    inss->onClick = opcaoNaoDisponivel;
    campoTexto(credito, "DBText4", "DESCRICAO_PARAMETRO_PAG_INSS", ds, 320);
    credito->addSpace();
    criaBoleto(boleto, "TabHSBC");
}

// Fills the combo from the table and connects the handlers. The results of find are used without a
// null test, so the tab's controls must already exist.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaAbaHsbc()
{
    auto* cb = find<ui::DBComboBox>(QStringLiteral("cbFormaLancHSBC"));
    QStringList itens;
    for (const FormaHsbc& f : kFormasHsbc)
        itens << QString::fromUtf8(f.item);
    // The blank item comes after the eight forms, at index 8, so the indexes 0 to 7 still match
    // the table rows.
    itens << QString();
    cb->setItems(itens);
    cb->onChange = [this] { formaLancamentoHsbcChange(); };
    // Passing false applies the look of the stored form without the writes a choice makes, so
    // showing a line does not change its type, purpose or INSS code.
    regrasSubAbasHSBC = [this] { regrasHsbc(campoLinha("MODALIDADE_PAGAMENTO"), false); };
    for (const char* nome : {"edtCnpjFavorecidoHSBC", "rgTipoContaHSBC"})
        find<ui::Control>(QLatin1String(nome))->onExit = [this] { finalidadeVaziaHsbcExit(); };
}

void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoHsbcChange()
{
    // The index is -1 when no item is selected, which the range test below also turns away.
    const int i = find<ui::DBComboBox>(QStringLiteral("cbFormaLancHSBC"))->itemIndex();
    // the blank last item does nothing
    if (i < 0 || i >= int(std::size(kFormasHsbc)))
        return;
    gravaCampoLinha("MODALIDADE_PAGAMENTO", QString::fromLatin1(kFormasHsbc[i].codigo));
    regrasHsbc(QString::fromLatin1(kFormasHsbc[i].codigo), true);
    MostraFormaLancamento();
}

// Applies the row for code `mp`; `escolha` tells a user's choice from the opening of a line. The
// work runs in a fixed order: page and captions, locks and colours, INSS group, aplicaEstado, then
// the field writes and exit steps.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasHsbc(const QString& mp, bool escolha)
{
    const FormaHsbc* f = nullptr;
    for (const FormaHsbc& c : kFormasHsbc)
        if (mp == QLatin1String(c.codigo))
            f = &c;
    // A code missing from the table, or an empty one, leaves the page exactly as it was.
    if (!f)
        return;
    db::Query& q = linha();
    // Fields are written only for a choice on a line already in edit or insert; this method does
    // not put the line into edit itself.
    const bool escreve = escolha && (q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert);
    const QString pagina = f->pagina == 1 ? QStringLiteral("TabSheet1") : QStringLiteral("TabSheet2");
    estado.setVisivel(QStringLiteral("PageControl3"), true);
    estado.setVisivel(QStringLiteral("TabSheet1"), f->pagina == 1);
    estado.setVisivel(QStringLiteral("TabSheet2"), f->pagina == 2);
    estado.setPaginaAtiva(QStringLiteral("PageControl3"), pagina);
    // For form 31 a choice shows "Liquidação de Títulos em Carteira de Cobrança em outros Bancos",
    // and an opening shows the shorter `legenda`.
    estado.setLegenda(pagina, QString::fromUtf8(escolha && f->legendaEscolha ? f->legendaEscolha : f->legenda));
    const QColor janela = ui::colorFromName(QStringLiteral("clWindow"));
    const QColor menu = ui::colorFromName(QStringLiteral("clMenu"));
    const auto edita = [&](std::initializer_list<const char*> nomes, Editavel e, bool cor) {
        // Un must leave before the loop: the test e == Ro would otherwise treat it as editable and
        // unlock the control.
        if (e == Un)
            return;
        for (const char* n : nomes) {
            estado.setSomenteLeitura(QLatin1String(n), e == Ro);
            // Locked fields take the menu colour and open ones the window colour. The service type
            // group and the value field are passed with `cor` false and keep theirs.
            if (cor)
                estado.setCor(QLatin1String(n), e == Ro ? menu : janela);
        }
    };
    edita({"AdrockDBRadioGroup12"}, f->servico, false);
    edita({"DBEdit7", "DBEdit9"}, f->agencia, true);
    edita({"DBEdit8", "DBEdit10"}, f->conta, true);
    edita({"DBEdit3"}, escolha ? f->valorEscolha : f->valor, false);
    // The slip forms 30 and 31 carry -1, so the INSS controls and their stored code stay untouched
    // there.
    if (f->inss >= 0) {
        for (const char* n : {"Label17", "DBEdit11", "DBText4", "SpeedButton9"})
            estado.setVisivel(QLatin1String(n), f->inss == 1);
        // Once the group is hidden the user can no longer see the code, so both the code and its
        // id are cleared from the line together.
        if (f->inss == 0 && escreve) {
            q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).clear();
            q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).clear();
        }
    }
    aplicaEstado();
    db::Field& banco = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    if (escreve) {
        // 399 is only a default: a bank already on the line is kept.
        if (f->banco399 && banco.asString().trimmed().isEmpty())
            banco.setValue(399);
        // Runs even when the bank was already filled, because a write from code does not trigger
        // the field's own exit.
        if (f->banco399)
            bancoFavorecidoExit(QStringLiteral("dbtCodBancoFornHSBC"));
        // Form 01 sets "1" only on a line being inserted, so choosing it again on a stored line
        // keeps its account type. Form 05 sets "2" in both cases.
        if (f->tipoConta && (!f->tipoContaNova || q.state() == db::DatasetState::Insert))
            q.fieldByName(QStringLiteral("TIPO_CONTA")).setAsString(QLatin1String(f->tipoConta));
        if (f->finalidade)
            q.fieldByName(QStringLiteral("FINALIDADE_DOC")).setAsString(QLatin1String(f->finalidade));
        // Form 30 has `banco399` false in the table because it takes its default here and then
        // uses the slip's bank exit below, not the credit page's.
        if (mp == QLatin1String("30") && banco.asString().trimmed().isEmpty())
            banco.setValue(399);
        // Form 31 pays slips of other banks, so HSBC's own number is removed. Any other bank
        // stays.
        if (mp == QLatin1String("31") && !banco.isNull() && banco.asInteger() == 399)
            banco.clear();
        // The hook may be unset, and calling an empty std::function would throw.
        if (mp == QLatin1String("30") && saidaBancoBoleto)
            saidaBancoBoleto(QStringLiteral("TabHSBC"));
    } else if (f->pagina == 2 && banco.asFloat() > 0 && saidaBancoBoleto) {
        // Reached at opening, and also by a choice on a line that is not in edit. The slip's bank
        // step then runs for forms 30 and 31 alone, and only with a bank number above zero.
        saidaBancoBoleto(QStringLiteral("TabHSBC"));
    }
}

// The default "20" is Pagamento de Fornecedores in kServicosHsbc.
void TF_Titulo_Pagar_Detalhe_Modalidade::finalidadeVaziaHsbcExit() { preencheVazio("FINALIDADE_DOC", {}, QStringLiteral("20")); }

} // namespace finance
