// The Bradesco PagFor tab (bank 237, any layout but CNAB 240): the modality drop-down and the favoured party at
// the top; the sub-tabs credit, transfer, third-party slip, payment-order cheque and tracked titles (DDA); the
// eight modalities with what each shows and writes, and the small defaults of the transfer and DDA exits. The
// favoured-name exit here serves the Sofisa, Banrisul and Safra tabs too.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/listas_abas.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {


// What a modality does to DBEdit1, the value field. Inalterado skips the call, so the field keeps
// the mode of the modality before it: going from "31" to "30" leaves it read-only as far as this
// table is concerned.
enum class Valor { Editavel, SomenteLeitura, Inalterado };

// The modalities in drop-down order: code, page shown (index above) and the caption it takes (none: the
// page keeps its own), the value field, the balance time and document type of the credit page (-1
// unchanged), whether the transfer controls are enabled.
struct ModalidadePagFor {
    const char* item;
    // Value stored in MODALIDADE_PAGAMENTO and the key regrasPagFor searches by; it must stay
    // unique in the table.
    const char* codigo;
    int pagina;
    const char* legenda;
    Valor valor;
    // 1 shows Label3 and AdrockDBDateTimeEdit1, 0 hides them, -1 leaves them alone. The transfer
    // page has its own balance time, which regrasPagFor decides from the code instead.
    int horaSaldo;
    int tipoDocumento;
    // Also makes regrasPagFor set the transfer page's balance time and choose which purpose list
    // is visible.
    bool transferencia;
};

// The position is the drop-down index: ligaAbaBradesco fills the items from this table and
// formaLancamentoPagForChange indexes back into it. Index 3, for example, gives "05": page 0 with
// the Real Time caption, an editable value, the balance time shown and the document type hidden.
const ModalidadePagFor kModalidadesPagFor[] = {
    {"Crédito Conta Corrente", "01", 0, "Crédito em Conta Corrente", Valor::Editavel, 0, 1, false},
    {"Cheque OP - Ordem Pagamento", "02", 3, nullptr, Valor::SomenteLeitura, -1, -1, false},
    {"DOC - Documento Ordem de Crédito", "03", 1, "DOC - Documento de Ordem de Crédito", Valor::Editavel, 0, -1, true},
    {"Crédito Conta Corrente Real Time", "05", 0, "Crédito em Conta Corrente Real Time", Valor::Editavel, 1, 0, false},
    {"TED CIP", "07", 1, "TED CIP", Valor::SomenteLeitura, 1, -1, true},
    {"TED STR", "08", 1, "TED STR", Valor::Editavel, 1, -1, true},
    {"Título de Terceiro (Boleto Bancário)", "31", 2, "Título de Terceiro", Valor::SomenteLeitura, -1, -1, false},
    {"Rastreamento de Titulo (DDA)", "30", 4, "Rastreamento de Titulos (DDA)", Valor::Inalterado, -1, -1, false},
};

// One-digit codes for the credit and DDA pages. The transfer page writes two-digit codes to the
// same TIPO_CONTA column, which is why finalidadePagForExit counts "1" and "2" as not yet filled.
const ValorLista kTipoContaPagFor[] = {{"1", "1 - Conta Corrente"}, {"2", "2 - Poupança"}};

// A new line with modality "01" starts at "05"; leaving the DDA account type with this column
// empty fills in "01".
const ValorLista kTipoDocumentoPagFor[] = {
    {"01", "01- Nota Fiscal / Fatura"}, {"02", "02 - Fatura"}, {"03", "03 - Nota Fiscal"},
    {"04", "04 - Duplicata"},           {"05", "05 - Outros"},
};

// Stored in CAMPO_LIVRE. "D" switches the transfer page to the short purpose list; "C" or anything
// else keeps the full one.
const ValorLista kTipoDocTedPagFor[] = {{"C", "C (Outra Titularidade)"}, {"D", "D (Mesma Titularidade)"}};

const ValorLista kFinalidadesPagFor[] = {
    {"1", "Crédito em Conta Corrente"},
    {"2", "Pagamento de Aluguel/Condomínios"},
    {"3", "Pagamento de Duplicatas/Títulos"},
    {"4", "Pagamento de Dividendos"},
    {"5", "Pagamento de Mensalidades Escolares"},
    {"6", "Pagamento de Salários"},
    {"7", "Pagamento de Fornec/Honor."},
    {"8", "Operações de Câmbio/Fundos/Bolsa Valores"},
    {"9", "Repasse Arrec./Pagto Tributos"},
    {"10", "Transferência Internac. em Reais"},
    {"11", "DOC/TED para Poupança"},
    {"12", "DOC/TED para Depósito Judicial"},
    {"13", "Pensão Alimentícia"},
    {"14", "Restituição de Imposto de Renda"},
    {"99", "Outros"},
};

// A subset of the full list with the same codes, as both write FINALIDADE_DOC. A purpose such as
// "7", picked in the full list, has no button here.
const ValorLista kFinalidadesCurtasPagFor[] = {{"1", "Crédito em Conta Corrente"}, {"12", "DOC para Depósito Judicial"}};

// Individual accounts are 01 to 03 and joint ones 11 to 13, so the first digit separates the two
// groups.
const ValorLista kTipoContaTransferenciaPagFor[] = {
    {"01", "Conta Corrente Individual"},
    {"02", "Conta Poupança Individual"},
    {"03", "Cota Depósito judicial/Dep. consignação Individual"},
    {"11", "Conta Corrente Conjunta"},
    {"12", "Conta Poupança Conjunta"},
    {"13", "Conta depósito judicial/Dep. consignação conjunta"},
};


} // namespace

// Creates and binds the controls but attaches few handlers; ligaAbaBradesco and regrasPagFor later
// reach the controls by object name. A control renamed here has to be renamed there too, and the
// tab must be built before ligaAbaBradesco runs.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBradesco()
{
    ui::TabSheet* t = TabBradesco = criaAba("TabBradesco", "Bradesco");
    auto* ds = DS_Titulo_Modalidade;
    // The suffix yields names such as edtRazaoFavorecidoPagFor, which ligaAbaBradesco looks up.
    // DBEdit1 is the value field that regrasPagFor switches between editable and read-only.
    criaCabecalhoSemTeclado(t, "PagFor", QStringLiteral("Modalidade"), "cbFormaLancPagFor", "DBEdit1", 300);
    auto* pg = new ui::PageControl(t, QStringLiteral("PageControl2"));
    pg->setAlign(ui::Align::Client);
    // The pages are created in the order of the pagina index in kModalidadesPagFor: credit 0,
    // transfer 1, third-party slip 2, cheque 3, tracked titles 4.
    auto* cc = new ui::TabSheet(pg, QStringLiteral("TabSheet_cc"), QStringLiteral("Crédito em Conta Corrente"));
    auto* doc = new ui::TabSheet(pg, QStringLiteral("TabSheet_doc"), QStringLiteral("DOC - Documento de Ordem de Crédito"));
    auto* terceiro = new ui::TabSheet(pg, QStringLiteral("TabSheet_terceiro"), QStringLiteral("Título de Terceiro"));
    auto* cheque = new ui::TabSheet(pg, QStringLiteral("TabSheet_ChequeOp"), QStringLiteral("Cheque OP"));
    auto* dda = new ui::TabSheet(pg, QStringLiteral("TabDDA"), QStringLiteral("Rastreamento de Títulos (DDA)"));

    // credit
    criaContaFavorecido(cc, QStringLiteral("PagFor"), "DBEdit19", "SpeedButton29");
    // criaContaFavorecido returns nothing, so the bank edit is fetched by the name just passed to
    // it. The member is read later by the search button of the transfer page.
    DBEdit19 = find<ui::DBEdit>(QStringLiteral("DBEdit19"));
    grupoValores(cc, "rgTipoContaPagFor", "Tipo da Conta", kTipoContaPagFor, ds, "TIPO_CONTA", 2);
    cc->addSpace();
    cc->newRow();
    rotuloCampo(cc, "Label45", QStringLiteral("Tipo de Documento"), 130);
    grupoValores(cc, "AdrockRadioGroup5", "", kTipoDocumentoPagFor, ds, "TIPO_DOCUMENTO", 3);
    cc->addSpace();
    cc->newRow();
    rotuloCampo(cc, "Label3", QStringLiteral("Hora Consulta Saldo"), 130);
    // The credit, transfer and cheque pages each have an edit on HORA_CONSULTA_SALDO with this
    // same mask; a time typed on one page is the value of the others too.
    campoEdit(cc, "AdrockDBDateTimeEdit1", "HORA_CONSULTA_SALDO", ds, 60)->setEditMask(QStringLiteral("!90:00;1;_"));
    cc->addSpace();

    // transfer
    rotuloCampo(doc, "lblBancoTransferenciaPagFor", QStringLiteral("Banco Fornecedor"), 130);
    campoEdit(doc, "edtBancoTransferenciaPagFor", "CODIGO_BANCO_FORNECEDOR", ds, 60);
    // Gets its click handler in ligaAbaBradesco, which also lets F3 in the bank edit press it.
    auto* b8 = new ui::SpeedButton(doc, QStringLiteral("SpeedButton8"), QStringLiteral("..."));
    b8->setWidth(24);
    b8->setHint(QStringLiteral("Pesquisa Banco"));
    doc->addSpace();
    doc->newRow();
    criaLinhaConta(doc, QStringLiteral("TransferenciaPagFor"),
                   {"edtAgenciaTransferenciaPagFor", "edtDigAgenciaTransferenciaPagFor", "edtContaTransferenciaPagFor",
                    "edtDigContaTransferenciaPagFor"},
                   QStringLiteral("Agência Fornecedor"), QStringLiteral("Conta Corrente Fornecedor"));
    // Shares CAMPO_LIVRE with the free-text edit of the DDA page, so the column can hold text that
    // is neither "C" nor "D" when this page is opened.
    grupoValores(doc, "AdrockRadioGroup2", "Tipo DOC/TED", kTipoDocTedPagFor, ds, "CAMPO_LIVRE", 2);
    rotuloCampo(doc, "Label2", QStringLiteral("Hora Consulta Saldo"), 130);
    campoEdit(doc, "AdrockDBDateTimeEdit4", "HORA_CONSULTA_SALDO", ds, 60)->setEditMask(QStringLiteral("!90:00;1;_"));
    doc->addSpace();
    doc->newRow();
    // Both purpose lists are built on the page; tipoDocTedPagForClick keeps one visible and hides
    // the other.
    grupoValores(doc, "AdrockRadioGroup3", "Finalidade", kFinalidadesPagFor, ds, "FINALIDADE_DOC", 3);
    doc->newRow();
    // The short list is the line's purpose like the full one (the old window bound it to the title's row, so
    // the purpose chosen for the payment landed on the title).
    grupoValores(doc, "AdrockRadioGroup4", "Finalidade", kFinalidadesCurtasPagFor, ds, "FINALIDADE_DOC", 2);
    doc->newRow();
    grupoValores(doc, "rgTipoContaTransferenciaPagFor", "Tipo Conta", kTipoContaTransferenciaPagFor, ds, "TIPO_CONTA", 2);

    // third-party slip
    criaBoleto(terceiro, "TabBradesco");

    // payment-order cheque
    rotuloCampo(cheque, "lblInstrucaoPagFor", QStringLiteral("Instrução"), 130);
    campoEdit(cheque, "Edit1", "INSTRUCAO", ds, 380);
    cheque->addSpace();
    cheque->newRow();
    // Only the branch and its digit are named. The account name stays null, so criaLinhaConta
    // leaves out the account fields and the empty account caption is not used.
    criaLinhaConta(cheque, QStringLiteral("ChequePagFor"), {"edtAgenciaChequePagFor", "edtDigAgenciaChequePagFor"},
                   QStringLiteral("Agência Fornecedor"), QString());
    rotuloCampo(cheque, "lblHoraChequePagFor", QStringLiteral("Hora Consulta Saldo"), 130);
    campoEdit(cheque, "edtHoraChequePagFor", "HORA_CONSULTA_SALDO", ds, 60)->setEditMask(QStringLiteral("!90:00;1;_"));
    cheque->addSpace();

    // tracked titles
    criaContaFavorecido(dda, QStringLiteral("DDAPagFor"), "edtBancoDDAPagFor", "btnBancoDDAPagFor");
    grupoValores(dda, "rgTipoContaDDAPagFor", "Tipo da Conta", kTipoContaPagFor, ds, "TIPO_CONTA", 2);
    dda->addSpace();
    dda->newRow();
    rotuloCampo(dda, "lblTipoDocumentoDDAPagFor", QStringLiteral("Tipo de Documento"), 130);
    grupoValores(dda, "rgTipoDocumentoDDAPagFor", "", kTipoDocumentoPagFor, ds, "TIPO_DOCUMENTO", 3);
    dda->addSpace();
    dda->newRow();
    rotuloCampo(dda, "lblRastreamentoPagFor", QStringLiteral("Código Rastreamento"), 130);
    campoEdit(dda, "edtRastreamentoPagFor", "CODIGO_RASTREAMENTO", ds, 300);
    dda->addSpace();
    dda->newRow();
    // Holds the fields for a title of another bank; mostraOutroBancoDdaPagFor shows or hides the
    // whole panel.
    auto* p14 = new ui::Panel(dda, QStringLiteral("Panel14"));
    p14->setBevelOuter(ui::Bevel::None);
    const struct {
        const char* rotulo;
        const char* legenda;
        const char* edit;
        const char* campo;
        // Maximum number of characters, from which the width of the edit is also derived.
        int tamanho;
    } outroBanco[] = {
        {"lblMoedaPagFor", "Moeda", "edtMoedaPagFor", "MOEDA", 1},
        {"lblCampoLivrePagFor", "Campo Livre", "edtCampoLivrePagFor", "CAMPO_LIVRE", 25},
        {"lblDigitoCodBarPagFor", "Dígito Código Barra", "edtDigitoCodBarPagFor", "DIGITO_CODIGO_BARRA", 1},
        {"lblReconhecimentoPagFor", "Reconhecimento Dívida", "edtReconhecimentoPagFor", "RECONHECIMENTO_DIVIDA", 2},
        {"lblMotivoAlegacaoPagFor", "Código Motivo Alegação", "edtMotivoAlegacaoPagFor", "CODIGO_MOTIVO_ALEGACAO", 4},
    };
    for (const auto& c : outroBanco) {
        rotuloCampo(p14, c.rotulo, QString::fromUtf8(c.legenda), 0);
        // More than 4 characters gets the wide edit: CAMPO_LIVRE with 25 is 220 wide,
        // CODIGO_MOTIVO_ALEGACAO with 4 stays at 40.
        auto* e = campoEdit(p14, c.edit, c.campo, ds, c.tamanho > 4 ? 220 : 40);
        e->setMaxLength(c.tamanho);
    }
    p14->addSpace();
}

// Builds the modality, value and favoured-party rows. The suffix is appended to the labels and the
// party's controls, whereas combo and valor are complete object names used as given. The drop-down
// is bound to DESCRICAO_MODALIDADE, the text of the modality; its code is written separately when
// the choice changes.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaCabecalhoSemTeclado(ui::Container* t, const char* sufixo,
                                                                const QString& rotulo, const char* combo,
                                                                const char* valor, int largura)
{
    auto* ds = DS_Titulo_Modalidade;
    // Returns a temporary byte array. Its constData() lives until the end of the call it is passed
    // to, so the pointer must not be kept in a variable.
    const auto nome = [sufixo](const char* base) { return QByteArray(base) + sufixo; };
    rotuloCampo(t, nome("lblFormaLanc").constData(), rotulo, 150);
    auto* cb = new ui::DBComboBox(t, QLatin1String(combo));
    cb->setDataSource(ds);
    cb->setDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
    cb->setStyle(ui::ComboStyle::DropDownList);
    cb->setWidth(largura);
    // The choice is made with the mouse: every key is swallowed (Tab still leaves).
    cb->onKeyDown = [](int& key, ui::ShiftState) {
        if (key != ui::VK_TAB)
            key = 0;
    };
    cb->onKeyPress = [](QChar& key) { key = QChar(); };
    rotuloCampo(t, nome("lblValor").constData(), QStringLiteral("Valor"), 50);
    campoEdit(t, valor, "VALOR", ds, 110);
    t->addSpace();
    t->newRow();
    rotuloCampo(t, nome("lblFavorecido").constData(), QStringLiteral("Favorecido"), 150);
    campoEdit(t, nome("edtRazaoFavorecido").constData(), "RAZAO_SOCIAL_FAVORECIDO", ds, 300)->setCharCase(ui::CharCase::Upper);
    rotuloCampo(t, nome("lblCnpjFavorecido").constData(), QStringLiteral("CNPJ/CPF"), 70);
    campoEdit(t, nome("edtCnpjFavorecido").constData(), "CNPJ_CPF_FAVORECIDO", ds, 140);
    grupoPessoaFavorecido(t, QString::fromLatin1(nome("rgPessoaFavorecido")));
    t->addSpace();
    t->newRow();
}

// Gives the controls of criaTabBradesco their behaviour, and the favoured-name edits of some other
// tabs as well. It looks the controls up by name, so it has to run after the tabs are built.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaAbaBradesco()
{
    auto* cb = find<ui::DBComboBox>(QStringLiteral("cbFormaLancPagFor"));
    // Filling the drop-down from the table keeps the item index equal to the table index that
    // formaLancamentoPagForChange relies on.
    QStringList itens;
    for (const ModalidadePagFor& m : kModalidadesPagFor)
        itens << QString::fromUtf8(m.item);
    cb->setItems(itens);
    cb->onChange = [this] { formaLancamentoPagForChange(); };
    // Lets other code reapply the page rules for the modality already stored in the line, without
    // going through the drop-down.
    regrasSubAbasPagFor = [this] { regrasPagFor(campoLinha("MODALIDADE_PAGAMENTO")); };
    // These edits belong to several tabs, so a name that is not found is skipped.
    for (const char* nome : {"edtRazaoFavorecidoPagFor", "edtRazaoFavorecidoHSBC", "edtRazaoFavorecidoSofisa",
                             "edtRazaoFavorecidoBanrisul", "edtRazaoFavorecidoSafra"})
        if (auto* e = find<ui::DBEdit>(QLatin1String(nome)))
            e->onExit = [this] { nomeFavorecidoExit(); };
    auto* docTed = find<ui::DBRadioGroup>(QStringLiteral("AdrockRadioGroup2"));
    docTed->onClick = [this] { tipoDocTedPagForClick(); };
    docTed->onExit = [this] { tipoDocTedPagForExit(); };
    find<ui::DBRadioGroup>(QStringLiteral("AdrockRadioGroup3"))->onExit = [this] { finalidadePagForExit(); };
    find<ui::DBEdit>(QStringLiteral("AdrockDBDateTimeEdit4"))->onExit = [this] { horaSaldoTransferenciaPagForExit(); };
    find<ui::DBRadioGroup>(QStringLiteral("rgTipoContaDDAPagFor"))->onExit = [this] { tipoContaDdaPagForExit(); };
    auto* transferencia = find<ui::DBEdit>(QStringLiteral("edtBancoTransferenciaPagFor"));
    auto* b8 = find<ui::SpeedButton>(QStringLiteral("SpeedButton8"));
    // The transfer and credit bank edits share CODIGO_BANCO_FORNECEDOR. After a search the exit
    // rule is therefore run through DBEdit19, and skipped while that edit is blank.
    b8->onClick = [this] {
        pesquisaBancoFavorecidoClick(QStringLiteral("edtBancoTransferenciaPagFor"));
        if (!DBEdit19->text().trimmed().isEmpty())
            bancoFavorecidoExit(QStringLiteral("DBEdit19"));
    };
    // F3 goes through the button's click, so the keyboard and the mouse take the same path.
    transferencia->onKeyDown = [b8](int& key, ui::ShiftState) {
        if (key == ui::VK_F3)
            b8->click();
    };
}

// Writes the code of the chosen item, applies the page rules and then refreshes the launch form
// display. With nothing selected (index -1) or an index past the table it returns before touching
// the line.
void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoPagForChange()
{
    db::Query& q = linha();
    const int i = find<ui::DBComboBox>(QStringLiteral("cbFormaLancPagFor"))->itemIndex();
    if (i < 0 || i >= int(std::size(kModalidadesPagFor)))
        return;
    gravaCampoLinha("MODALIDADE_PAGAMENTO", QString::fromLatin1(kModalidadesPagFor[i].codigo));
    // Reads the code back from the line, so the rules follow what the line really holds and not
    // the item picked.
    regrasPagFor(q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString());
    MostraFormaLancamento();
}

// Finds the table row for the code, collects visibility, captions and read-only flags in estado,
// writes a few field defaults and applies the state at the end. An empty or unknown code returns
// first and changes nothing. For "07" on a new line the transfer page appears as "TED CIP", the
// value is read-only, the balance time is shown and CAMPO_LIVRE becomes "C".
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasPagFor(const QString& mp)
{
    const ModalidadePagFor* m = nullptr;
    for (const ModalidadePagFor& c : kModalidadesPagFor)
        if (mp == QLatin1String(c.codigo))
            m = &c;
    if (!m)
        return;
    db::Query& q = linha();
    // Defaults are written only while inserting, so that opening or re-choosing a modality does
    // not overwrite an existing line's values.
    const bool nova = q.state() == db::DatasetState::Insert;
    estado.setVisivel(QStringLiteral("PageControl2"), true);
    // Exactly one page is left visible; it is made the active one below.
    for (int p = 0; p < int(std::size(kPaginasPagFor)); ++p)
        estado.setVisivel(QLatin1String(kPaginasPagFor[p]), p == m->pagina);
    const QString pagina = QLatin1String(kPaginasPagFor[m->pagina]);
    estado.setPaginaAtiva(QStringLiteral("PageControl2"), pagina);
    if (m->legenda)
        estado.setLegenda(pagina, QString::fromUtf8(m->legenda));
    if (m->valor != Valor::Inalterado)
        estado.setSomenteLeitura(QStringLiteral("DBEdit1"), m->valor == Valor::SomenteLeitura);
    // The label and its edit are switched together; -1 skips both and keeps their present state.
    if (m->horaSaldo >= 0)
        for (const char* c : {"Label3", "AdrockDBDateTimeEdit1"})
            estado.setVisivel(QLatin1String(c), m->horaSaldo == 1);
    if (m->tipoDocumento >= 0)
        for (const char* c : {"Label45", "AdrockRadioGroup5"})
            estado.setVisivel(QLatin1String(c), m->tipoDocumento == 1);
    if (m->transferencia) {
        // the transfer page's balance time is hidden for a DOC only
        for (const char* c : {"Label2", "AdrockDBDateTimeEdit4"})
            estado.setVisivel(QLatin1String(c), mp != QLatin1String("03"));
        for (const char* c : {"AdrockRadioGroup2", "AdrockRadioGroup3", "AdrockRadioGroup4"})
            estado.setHabilitado(QLatin1String(c), true);
        // Picks the purpose list from CAMPO_LIVRE once the groups are enabled; without it both
        // lists could stay visible.
        tipoDocTedPagForClick();
    }
    if (mp == QLatin1String("01")) {
        // The rules also run just to display a line, so the field is cleared only when the line is
        // open for editing.
        if (q.editing())
            q.fieldByName(QStringLiteral("INSTRUCAO")).clear();
        if (nova)
            q.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).setAsString(QStringLiteral("05"));
    } else if (mp == QLatin1String("07")) {
        if (nova)
            q.fieldByName(QStringLiteral("CAMPO_LIVRE")).setAsString(QStringLiteral("C"));
    } else if (mp == QLatin1String("31")) {
        // Runs the slip's bank rule only for a bank number above zero, and only if the callback
        // has been set. The tab name is the one given to criaBoleto.
        if (q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat() > 0 && saidaBancoBoleto)
            saidaBancoBoleto(QStringLiteral("TabBradesco"));
    } else if (mp == QLatin1String("30")) {
        mostraOutroBancoDdaPagFor();
    }
    // The DDA and transfer branches already apply the state on their way; this call covers the
    // other modalities, such as "01" and "02".
    aplicaEstado();
}

// Shows Panel14 when the supplier's bank is filled and is not Bradesco: a null bank or 237 hides
// it, while any other stored number, 0 included, shows it.
void TF_Titulo_Pagar_Detalhe_Modalidade::mostraOutroBancoDdaPagFor()
{
    const db::Field& banco = linha().fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    estado.setVisivel(QStringLiteral("Panel14"), !banco.isNull() && banco.asInteger() != 237);
    aplicaEstado();
}

// Fills the person type once a name is entered. It works on the line and not on a control, so one
// method can serve the name edits of several tabs. A line not being edited or a blank name is left
// alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::nomeFavorecidoExit()
{
    db::Query& q = linha();
    if (!q.editing() || q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")).asString().trimmed().isEmpty())
        return;
    // Only an empty person type: the old exit turned a company chosen as "Jurídica" into a person.
    pessoaFisicaSeVazia(q);
}

// Does nothing if the control is missing, hidden or disabled, so the exit handlers can ask for
// focus without checking the page first.
void TF_Titulo_Pagar_Detalhe_Modalidade::focaControle(const QString& nome)
{
    // A radio group takes the focus through its buttons (the group itself is no focus target).
    auto* c = find<ui::Control>(nome);
    if (c && c->isVisible() && c->isEnabled())
        c->setFocus();
}

// Shows the short purpose list for "D" and the full one for anything else, an empty column
// included. It only reads the line, so regrasPagFor can call it when no click took place.
void TF_Titulo_Pagar_Detalhe_Modalidade::tipoDocTedPagForClick()
{
    const bool mesma = campoLinha("CAMPO_LIVRE") == QLatin1String("D");
    estado.setVisivel(QStringLiteral("AdrockRadioGroup4"), mesma);
    estado.setVisivel(QStringLiteral("AdrockRadioGroup3"), !mesma);
    aplicaEstado();
}

// Writes valor if the trimmed field is empty or equals one of vazios, and returns true only when
// it wrote, which callers use to decide on moving the focus. With {"1", "2"} and "01", a
// TIPO_CONTA of "2" becomes "01", while "02" is kept and gives false. A line not being edited also
// gives false.
bool TF_Titulo_Pagar_Detalhe_Modalidade::preencheVazio(const char* campo, std::initializer_list<const char*> vazios,
                                                       const QString& valor)
{
    db::Query& q = linha();
    if (!q.editing())
        return false;
    db::Field& f = q.fieldByName(QLatin1String(campo));
    const QString atual = f.asString().trimmed();
    bool vazio = atual.isEmpty();
    for (const char* v : vazios)
        vazio = vazio || atual == QLatin1String(v);
    if (!vazio)
        return false;
    f.setAsString(valor);
    return true;
}

// An empty purpose becomes "1", a code present in both purpose lists, and the focus goes to the
// list so that the user can change it. A purpose already chosen leaves the focus alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::tipoDocTedPagForExit()
{
    if (!preencheVazio("FINALIDADE_DOC", {}, QStringLiteral("1")))
        return;
    // Asks estado, where tipoDocTedPagForClick recorded which of the two lists is shown.
    const QString lista = estado.visivel(QStringLiteral("AdrockRadioGroup4")) ? QStringLiteral("AdrockRadioGroup4")
                                                                               : QStringLiteral("AdrockRadioGroup3");
    focaControle(lista);
}

// "1" and "2" are the credit page's account types and match no button of the transfer list, so
// they count as empty and are replaced by "01".
void TF_Titulo_Pagar_Detalhe_Modalidade::finalidadePagForExit()
{
    if (preencheVazio("TIPO_CONTA", {"1", "2"}, QStringLiteral("01")))
        focaControle(QStringLiteral("rgTipoContaTransferenciaPagFor"));
}

// Anything other than "C" or "D" is replaced, not just an empty value, since the column may hold
// free text from the DDA page. That is why preencheVazio, which needs a list of known values, is
// not used here.
void TF_Titulo_Pagar_Detalhe_Modalidade::horaSaldoTransferenciaPagForExit()
{
    db::Query& q = linha();
    const QString tipo = campoLinha("CAMPO_LIVRE");
    if (!q.editing() || tipo == QLatin1String("C") || tipo == QLatin1String("D"))
        return;
    q.fieldByName(QStringLiteral("CAMPO_LIVRE")).setAsString(QStringLiteral("C"));
    // The type was set in code, so the purpose lists are refreshed explicitly to match it.
    tipoDocTedPagForClick();
    focaControle(QStringLiteral("AdrockRadioGroup2"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::tipoContaDdaPagForExit()
{
    // Visibility is tested first: when the group is hidden, preencheVazio is not called and no
    // default is written.
    if (estado.visivel(QStringLiteral("rgTipoDocumentoDDAPagFor")) && preencheVazio("TIPO_DOCUMENTO", {}, QStringLiteral("01")))
        focaControle(QStringLiteral("rgTipoDocumentoDDAPagFor"));
}

} // namespace finance
