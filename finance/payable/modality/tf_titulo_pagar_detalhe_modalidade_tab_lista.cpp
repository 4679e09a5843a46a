// The Banrisul, Safra, Sofisa and SICOOB tabs, whose launch forms, service kinds, complements and TED purposes
// come from the bank's rows of the views: one builder over the table of their controls, the display routine and
// the new-line routine of each bank, and their handlers (favoured bank, bank of the title, tribute payment code,
// clearing house, launch-form combos).
#include "finance/banks/tipo_codbar.h"
#include "finance/common/bank_lookup.h"
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/listas_abas.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <stdexcept>

namespace finance {

namespace {

// The controls of one tab. Names the table does not give are built from the suffix.
struct AbaLista {
    // Key of the row: abaLista finds a tab by this number, and the dispatcher set up in
    // ligaAbasLista compares the line's CODIGO_BANCO_MODALIDADE with the same four values. A new
    // bank therefore needs both a row here and a case there.
    int banco;
    const char* aba;
    const char* legenda;
    // Appended to a base name by nome(), so "edtValor" on the Safra tab becomes "edtValorSafra".
    // The display routines find controls again by these names, so a base name changed in the
    // builder must change in them too.
    const char* sufixo;
    const char* combo;
    // tributoLista hides this panel. On the SICOOB tab it holds just the CPF/CNPJ part, so the row
    // with the favoured party's name stays visible on tribute forms there, while the other tabs
    // hide name and number together.
    const char* favorecido;    // the panel the display routine shows (SICOOB: the CPF/CNPJ panel)
    const char* pagina;
    const char* credito;
    const char* titulo;
    // With nullptr the builder makes no page and escondeSubAbasLista skips it. contasLista and
    // tributoLista use their page names without a test, so a display routine may call them just
    // for a bank whose row has that page; Safra's calls neither.
    const char* contas;        // nullptr: none
    const char* tributo;       // nullptr: none
    const char* legendaTributo;
    const char* pix;           // nullptr: none
    const char* bancoFavorecido;
    const char* pesquisaBanco;
    const char* bancoTitulo;
    const char* pesquisaBancoTitulo;
    // Being unbound, this box does not follow the row: clearing the slip columns leaves its text
    // standing, which is why the new-line routines empty it by hand.
    const char* codigoTitulo;  // the settlement's unbound bar-code box
    const char* tipoTitulo;    // the bar-code type's description label
    const char* codPagamento;
    const char* pesquisaCodPagamento;
    // Radio group read by contasLista to choose the bar-code entry layout: item 1 gives "L",
    // anything else gives "B".
    const char* leiauteContas;
    const char* fgts;
};

// The values fill AbaLista by position, so a new member must be added at the same place in each
// row. Row order does not matter, as rows are searched by bank or by name. Names are plain text
// that the compiler cannot check against the controls the routines look for.
const AbaLista kAbasLista[] = {
    {41, "tabBanrisul", "Banrisul", "Banrisul", "cmbBanrisulModalidade", "PnlBanrisulFavorecido",
     "pgcBanrisulTipoDocumentos", "tabBanrisulContaCorrente", "tabBanrisulTT", "tabBanrisulContasTributosComCodigoBarras",
     "tabBanrisulTributo", "Tributo", nullptr, "edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor",
     "edtBanrisulBancoFornecedorTT", "btnBanrisulBancoTT", "edtBanrisulCodBarraTT", "LblTipoCodigoBarraBanrisul",
     "edtBanrisulTributoCodPagamento", "btnBanrisulTributoCodPagamento", "RdGTipoLayoutTributosBanrisul",
     "CkBPgtoFGTSBanrisul"},
    {422, "tabSafra", "Safra", "Safra", "cmbSafraModalidade", "PnlSafraFavorecido", "pgcSafraTipoDocumentos",
     "tabSafraContaCorrente", "tabSafraTitulo", nullptr, nullptr, nullptr, nullptr, "edtSafraBancoFornecedor",
     "btnSafraBancoFornecedor", "edtSafraBancoFornecedorTT", "btnSafraBancoTT", "edtSafraCodBarraTT",
     "LblTipoCodigoBarraSafra", nullptr, nullptr, nullptr, nullptr},
    {637, "tabSofisa", "Sofisa", "Sofisa", "cmbSofisaModalidade", "pnlSofisaFavorecido", "pgcSofisaTipoDocumentos",
     "tabSofisaContaCorrente", "tabSofisaTT", "tabSofisaContasTributosComCodigoBarras", "tabSofisaTributo", "Tributo",
     "tabSofisaPIX", "edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", "edtSofisaBancoFornecedorTT",
     "btnSofisaBancoTT", "edtSofisaCodBarraTT", "LblTipoCodigoBarraSofisa", "edtSofisaTributoCodPagamento",
     "btnSofisaTributoCodPagamento", "RdGTipoLayoutTributosSofisa", "CkBPgtoFGTSSofisa"},
    {756, "TbSSicoob", "SICOOB", "Sicoob", "DBLkC_ModalidadeSicoob", "PnlFavorecidoCPF_CNPJSicoob", "PgCSicoob",
     "TbSCreditoCCSicoob", "TbSDupBancariaSicoob", "TbSContasTributosComCodigoBarrasSicoob", "TbSTributoSicoob",
     "Tributo ", nullptr, "DBEdit156", "btnSicoobBancoFornecedor", "DBEdtCodBancoFornSicoob", "SpBBancoFornSicoob",
     "EdtCodBarraSicoob", "LblTipoCodigoBarraSicoob", "Edt_CodigoPagamentoSicoob", "SpBCodigoPagamentoSicoob",
     "RdGTipoLayoutTributosSicoob", "CkBPgtoFGTSSicoob"},
};

// Returns a reference into the static table, so it stays valid for the whole run. A bank without a
// row throws, which spares the callers a null test and stops the builder before it has created
// anything.
const AbaLista& abaLista(int banco)
{
    for (const AbaLista& a : kAbasLista)
        if (a.banco == banco)
            return a;
    throw std::logic_error("banco sem aba de lista");
}

// Finds the row by the name of its title-bank box, its payment-code box or the tab itself; the
// handlers below pass the tab name, so "tabSafra" gives the row of bank 422. Null names, such as
// Safra's payment code, are skipped. No match gives nullptr, and the handlers then do nothing.
const AbaLista* abaListaDoCampo(const QString& campo)
{
    for (const AbaLista& a : kAbasLista)
        for (const char* c : {a.bancoTitulo, a.codPagamento, a.aba})
            if (c && campo == QLatin1String(c))
                return &a;
    return nullptr;
}

// For Sofisa, the base "dbAgForn" gives "dbAgFornSofisa". Banrisul's clearing-house group does not
// follow this pattern and is named in full wherever it is used.
QString nome(const AbaLista& a, const char* base) { return QLatin1String(base) + QLatin1String(a.sufixo); }

// The clearing-house choices.
const ValorLista kCamaraBanrisul[] = {{"700", "DOC"}, {"018", "TED"}, {"009", "PIX"}};
// The first text of each pair is the stored code. MostraFormaLancamentoSafra writes these codes as
// literals (DOC "01", TED "02", CC "03"), so a change here must be repeated there.
const ValorLista kCamaraSafra[] = {{"01", "DOC"}, {"02", "TED"}, {"03", "CC"}};
// This list and kOcorrenciaSafra are stored in the same column, INDICATIVO_FORMA_PAGAMENTO. The
// meaning of "01" thus depends on the bank: "Débito em Conta Corrente" on the Sofisa and SICOOB
// tabs, "Inclusão" on Safra's.
const ValorLista kIndicativoFormaPagamento[] = {
    {"01", "Débito em Conta Corrente"}, {"02", "Débito Empréstimo/Financiamento"}, {"03", "Débito Cartão de Crédito"}};
const ValorLista kOcorrenciaSafra[] = {{"01", "Inclusão"}, {"02", "Alteração"},  {"03", "Exclusão"},
                                       {"04", "Autorização"}, {"05", "Bloqueio"}, {"06", "Desbloqueio"}};
// "OUT" is the default that the Safra routines write into TIPO_DOCUMENTO, so it has to remain in
// this list for the group to show it.
const ValorLista kTipoDocumentoSafra[] = {{"DUP", "Duplicata"}, {"NF", "Nota Fiscal"}, {"REC", "Recibo"},
                                          {"NFF", "NFF"},       {"BLQ", "Bloqueto"},   {"OUT", "Outros"},
                                          {"NP", "Nota Promissória"}};
// Contributor types, CNPJ first.
const ValorLista kContribuintesCnpj2[] = {{"2", "CNPJ"}, {"1", "CPF"}, {"3", "NIT / PIS / PASEP"}, {"4", "CEI"},
                                          {"6", "NB"},   {"7", "Nº do Título"}, {"8", "DEBCAD"}, {"9", "REFERÊNCIA"}};
const ValorLista kTipoContaPix[] = {{"01", "Conta Corrente"}, {"02", "Conta Pagamento"}, {"03", "Conta Poupança"}};
// Columns filled by the slip entry. The new-line routines empty them as one set when the launch
// form calls for it, so a new slip column must be added here or it would survive a change of form.
const char* const kDadosBoleto[] = {"CODIGO_BARRA_BOLETO",    "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                                    "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO",
                                    "DATA_PAGAMENTO_BOLETO"};
const char* const kDadosFgts[] = {"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL"};
// TIPO_CONTRIBUINTE is in this set although inicioAjustaCampos has just given it a default. The
// credit and title routines clear the set and drop that default again; tributoAjustaCampos leaves
// the set alone, so a tribute line keeps it.
const char* const kDadosTributo[] = {"CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE",
                                     "ID_CONTRIBUINTE",        "NOME_CONTRIBUINTE",         "EXERCICIO",
                                     "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS",
                                     "ID_PARAMETRO_PAGAMENTO_INSS"};
// A subset of kDadosTributo: the columns behind the controls that tributoLista shows for form 16.
// tributoAjustaCampos empties them for the other tribute forms, so no hidden value stays on the
// line.
const char* const kDadosCodPagamento[] = {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS",
                                          "ID_PARAMETRO_PAGAMENTO_INSS", "DESCRICAO_PARAMETRO_PAG_INSS"};
// FINALIDADE_DOC is left out because the title page has its own combo on that column, and the
// title and tribute routines write "3" into it rather than emptying it.
const char* const kDadosCredito[] = {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED",
                                     "INDICATIVO_FORMA_PAGAMENTO"};
// Bank, agency and account of the favoured party, emptied together when a PIX line does not pay
// through bank data, so that half an account can never remain.
const char* const kDadosBancoFavorecido[] = {"CODIGO_BANCO_FORNECEDOR",   "BANCO_CREDITO",
                                             "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                                             "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"};

// Guard for writes into the row. The display routines also run while a line is merely being
// viewed, and there they may change the controls but not the fields.
bool editando(const db::Query& q) { return q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert; }

// Takes the named column tables above, with the size deduced from the array. Column lists written
// in braces at the call go to the overload below.
template <std::size_t N>
void limpa(db::Query& q, const char* const (&campos)[N])
{
    for (const char* c : campos)
        q.fieldByName(QLatin1String(c)).clear();
}

void limpa(db::Query& q, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        q.fieldByName(QLatin1String(c)).clear();
}

// Does not look at the dataset state: the caller must already be editing or inserting. The text is
// read as Latin-1, which suits the plain codes passed here but would garble accented UTF-8 text.
void grava(db::Query& q, const char* campo, const char* valor)
{
    q.fieldByName(QLatin1String(campo)).setAsString(QLatin1String(valor));
}

// The text is not trimmed, so a value made of blanks counts as filled and is not replaced by a
// default.
bool vazio(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString().isEmpty(); }

const QString kAtencaoPix = QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"");

} // namespace

// --- building ---

ui::TabSheet* TF_Titulo_Pagar_Detalhe_Modalidade::criaAbaLista(int banco)
{
    // Controls are created in display order, with newRow closing each row, so moving a block moves
    // it on screen. Handlers that outlive this call capture copies of names or pointers to
    // controls; the helper lambdas that capture locals by reference are used just while the tab is
    // being built.
    const AbaLista& a = abaLista(banco);
    auto* ds = DS_Titulo_Modalidade;
    const bool safra = banco == 422;
    const bool sicoob = banco == 756;
    // Returns a temporary byte array. The constData() pointers taken from it live until the end of
    // the full expression, so they are passed straight into a call and never stored.
    const auto n = [&a](const char* base) { return nome(a, base).toLatin1(); };
    ui::TabSheet* t = criaAba(a.aba, a.legenda);

    // header: launch form, value, favoured party
    rotuloCampo(t, n("lblFormaLanc").constData(), QStringLiteral("Forma de Lançamento"), 150);
    auto* combo = new ui::DBLookupComboBox(t, QLatin1String(a.combo));
    combo->setDataSource(ds);
    combo->setDataField(QStringLiteral("MODALIDADE_PAGAMENTO"));
    combo->setListSource(findDataSource(QStringLiteral("DS_ModalidadePagFor")));
    combo->setKeyField(QStringLiteral("MODALIDADE_PAGAMENTO"));
    combo->setListField(QStringLiteral("DESCRICAO_MODALIDADE"));
    combo->setWidth(380);
    const QString nomeCombo = QLatin1String(a.combo);
    combo->onChange = [this, nomeCombo] { formaLancamentoListaChange(nomeCombo); };
    rotuloCampo(t, n("lblValor").constData(), QStringLiteral("Valor"), 50);
    campoEdit(t, n("edtValor").constData(), "VALOR", ds, 110);
    t->addSpace();
    t->newRow();
    ui::Panel* nomeFavorecido = new ui::Panel(t, sicoob ? QStringLiteral("PnlFavorecidoSicoob") : QLatin1String(a.favorecido));
    nomeFavorecido->setBevelOuter(ui::Bevel::None);
    rotuloCampo(nomeFavorecido, n("lblFavorecido").constData(), QStringLiteral("Favorecido"), 130);
    auto* razao = campoEdit(nomeFavorecido, n("edtRazaoFavorecido").constData(), "RAZAO_SOCIAL_FAVORECIDO", ds, 300);
    razao->setCharCase(ui::CharCase::Upper);
    if (!sicoob)
        razao->onExit = [this] { nomeFavorecidoExit(); };
    ui::Container* identificacao = nomeFavorecido;
    // SICOOB puts the CPF/CNPJ on a row and panel of its own, the panel the table names as
    // favorecido. From here on identificacao is the panel that receives the number and the person
    // type, whichever layout applies.
    if (sicoob) {
        nomeFavorecido->addSpace();
        t->newRow();
        auto* p = new ui::Panel(t, QLatin1String(a.favorecido));
        p->setBevelOuter(ui::Bevel::None);
        identificacao = p;
    }
    // On SICOOB this caption starts a row and takes the 130 of the "Favorecido" caption above it;
    // on the other tabs it follows the name on the same row.
    rotuloCampo(identificacao, n("lblCnpjFavorecido").constData(), QStringLiteral("CNPJ/CPF"), sicoob ? 130 : 70);
    campoEdit(identificacao, n("edtCnpjFavorecido").constData(), "CNPJ_CPF_FAVORECIDO", ds, 140);
    grupoPessoaFavorecido(identificacao, nome(a, "rgPessoaFavorecido"));
    identificacao->addSpace();
    t->newRow();

    auto* pg = new ui::PageControl(t, QLatin1String(a.pagina));
    pg->setAlign(ui::Align::Client);
    const auto subAba = [pg](const char* nomeAba, const QString& legenda) {
        return new ui::TabSheet(pg, QLatin1String(nomeAba), legenda);
    };

    // account credit
    ui::TabSheet* credito = subAba(a.credito, safra ? QStringLiteral("DOC / TED / Crédito em Conta")
                                                    : QStringLiteral("Crédito em Conta Corrente"));
    auto* painelCamara = new ui::Panel(credito, n("pnlCamara"));
    painelCamara->setBevelOuter(ui::Bevel::None);
    painelCamara->setHeight(60);
    // nome() would give "rgpCamaraCompensacaoBanrisul", but the display routine, the click handler
    // and creditoAjustaCampos all look for "rgpBanrisulCamaraCompensacao". The same exception is
    // made in creditoAjustaCampos.
    const QByteArray camara = banco == 41 ? QByteArray("rgpBanrisulCamaraCompensacao") : n("rgpCamaraCompensacao");
    ui::DBRadioGroup* grupoCamara = nullptr;
    // Banrisul's group is also kept in a member, because rgpBanrisulCamaraCompensacaoClick reads
    // the chosen item from it.
    if (banco == 41)
        grupoCamara = rgpBanrisulCamaraCompensacao =
            grupoValores(painelCamara, camara.constData(), "Câmara de Compensação", kCamaraBanrisul, ds, "CODIGO_COMPENSACAO", 3);
    else if (safra)
        grupoCamara = grupoValores(painelCamara, camara.constData(), "Câmara de Compensação", kCamaraSafra, ds,
                                   "CODIGO_COMPENSACAO", 3);
    else
        grupoCamara = grupoValores(painelCamara, camara.constData(), "Câmara de Compensação", kCamaraDocTed, ds,
                                   "CODIGO_COMPENSACAO", 2);
    if (banco == 41 || safra)
        grupoCamara->onClick = [this] { rgpBanrisulCamaraCompensacaoClick(); };
    painelCamara->addSpace();
    credito->newRow();
    criaContaFavorecido(credito, QLatin1String(a.sufixo), a.bancoFavorecido, a.pesquisaBanco);
    // The box is found by name, so this has to come after criaContaFavorecido, which creates it.
    if (banco == 41 || safra)
        find<ui::DBEdit>(nome(a, "dbAgForn"))->setMaxLength(5);
    // Builds one row with a caption and a combo bound to the line. The caption's name is "lbl"
    // plus the whole combo name, as in "lblcmbFinalidadeTedSofisa". campo is the column written in
    // the line, chave the matching key in the list, and mostrado the column the user reads.
    const auto lookup = [this, ds](ui::Container* pai, const QByteArray& nomeCombo, const char* rotulo, const char* campo,
                                   const char* lista, const char* chave, const char* mostrado) {
        rotuloCampo(pai, ("lbl" + nomeCombo).constData(), QString::fromUtf8(rotulo), 220);
        auto* c = new ui::DBLookupComboBox(pai, QLatin1String(nomeCombo));
        c->setDataSource(ds);
        c->setDataField(QLatin1String(campo));
        c->setListSource(findDataSource(QLatin1String(lista)));
        c->setKeyField(QLatin1String(chave));
        c->setListField(QLatin1String(mostrado));
        c->setWidth(340);
        pai->addSpace();
        pai->newRow();
    };
    // Used on the credit page and again on the title page. Both combos edit the same
    // FINALIDADE_DOC column, so the two pages show one value; the new-line routines set it to "20"
    // for credit and "3" for titles.
    const auto finalidadeDoc = [&](ui::Container* pai, const QByteArray& nomeCombo) {
        lookup(pai, nomeCombo, "Tipo do Serviço / Tipo do Pagamento", "FINALIDADE_DOC", "DS_FinalidadeDocPagto",
               "FINALIDADE_DOC", "DESCRICAO_FINALIDADE_DOC");
    };
    // Safra repeats these two groups on both of its pages over the same columns. fim keeps the
    // names apart, "rgOcorrenciaSafra" and "rgOcorrenciaSafraTT", so that a search by name stays
    // unambiguous.
    const auto safraDocumento = [&](ui::Container* pai, const char* fim) {
        grupoValores(pai, (n("rgOcorrencia") + fim).constData(), "Código Ocorrência", kOcorrenciaSafra, ds,
                     "INDICATIVO_FORMA_PAGAMENTO", 3);
        pai->addSpace();
        pai->newRow();
        grupoValores(pai, (n("rgTipoDocumento") + fim).constData(), "Tipo Documento", kTipoDocumentoSafra, ds,
                     "TIPO_DOCUMENTO", 4);
        pai->addSpace();
        pai->newRow();
    };
    if (safra) {
        safraDocumento(credito, "");
    } else {
        finalidadeDoc(credito, n("cmbFinalidadeDoc"));
        lookup(credito, n("cmbCompTipoServico"), "Complemento Tipo Serviço", "COMP_TIPO_SERVICO", "DS_CompTipoServicoPagto",
               "COMP_TIPO_SERVICO", "DESCRICAO_COMP_TIPO_SERVICO");
        lookup(credito, n("cmbFinalidadeTed"), "Finalidade TED", "FINALIDADE_TED", "DS_FinalidadeTedPagto",
               "FINALIDADE_TED", "DESCRICAO_FINALIDADE_TED");
        // Safra has left through the branch above, so this group is for Sofisa and SICOOB.
        // Banrisul has no control for the column, though creditoAjustaCampos still fills it with
        // "01" on a new line.
        if (banco != 41) {
            grupoValores(credito, n("rgIndicativoFormaPagamento").constData(), "Indicativo Forma Pagamento",
                         kIndicativoFormaPagamento, ds, "INDICATIVO_FORMA_PAGAMENTO", 3);
            credito->addSpace();
            credito->newRow();
        }
    }
    if (banco == 41) {
        auto* pix = new ui::Panel(credito, QStringLiteral("pnlBanrisulPix"));
        pix->setBevelOuter(ui::Bevel::None);
        ckb_Banrisul_tipo_chave_pix = new ui::DBRadioGroup(pix, QStringLiteral("ckb_Banrisul_tipo_chave_pix"),
                                                           QStringLiteral("Tipo PIX"));
        ckb_Banrisul_tipo_chave_pix->setItems({QStringLiteral("Telefone"), QStringLiteral("E-mail"),
                                               QStringLiteral("CPF/CNPJ"), QStringLiteral("Chave Aleatória"),
                                               QStringLiteral("Dados Bancários")});
        // Values pair with the captions by position, so "05" is "Dados Bancários".
        // AjustaCamposBanrisul relies on that: types "01" to "04" pay by key and the favoured bank
        // is emptied, while "05" keeps it.
        ckb_Banrisul_tipo_chave_pix->values = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                               QStringLiteral("04"), QStringLiteral("05")};
        ckb_Banrisul_tipo_chave_pix->setColumns(5);
        ckb_Banrisul_tipo_chave_pix->setDataSource(ds);
        ckb_Banrisul_tipo_chave_pix->setDataField(QStringLiteral("TIPO_CHAVE"));
        pix->newRow();
        grupoValores(pix, "ckb_Banrisul_tipo_conta_pix", "Tipo de Conta", kTipoContaPix, ds, "TIPO_CONTA", 3);
        pix->newRow();
        rotuloCampo(pix, "lblBanrisulChavePix", QStringLiteral("CHAVE PIX"), 130);
        edt_Banrisul_chave_pix = campoEdit(pix, "edt_Banrisul_chave_pix", "CHAVE_PIX", ds, 380);
        pix->addSpace();
        credito->newRow();
    }

    // settlement of titles: the bank of the title first (the code needs it), its search and name
    ui::TabSheet* titulo = subAba(a.titulo, safra ? QStringLiteral("Liquidação de cobrança")
                                                  : QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
    const QString aba = QLatin1String(a.aba);
    rotuloCampo(titulo, n("lblBancoTT").constData(), QStringLiteral("Banco"), 130);
    // Bound to the same column that bancoFavorecidoLista tests for the credit page, so the line
    // holds one bank code whichever page it was typed on.
    auto* bancoTitulo = campoEdit(titulo, a.bancoTitulo, "CODIGO_BANCO_FORNECEDOR", ds, 60);
    auto* psqTitulo = new ui::SpeedButton(titulo, QLatin1String(a.pesquisaBancoTitulo), QStringLiteral("..."));
    psqTitulo->setWidth(24);
    psqTitulo->setHint(QStringLiteral("Pesquisa Banco"));
    psqTitulo->onClick = [this, aba] { pesquisaBancoTituloClick(aba); };
    bancoTitulo->onExit = [this, aba] { bancoTituloExit(aba); };
    // F3 in the bank box acts as the search button, but just while the button is enabled, so the
    // key cannot get round a locked search.
    bancoTitulo->onKeyDown = [psqTitulo](int& key, ui::ShiftState) {
        if (key == ui::VK_F3 && psqTitulo->enabled())
            psqTitulo->click();
    };
    (new ui::Label(titulo, nome(a, "lblNomeBancoTT"), QString()))->setWidth(300);
    titulo->addSpace();
    titulo->newRow();
    if (safra)
        safraDocumento(titulo, "TT");
    else
        finalidadeDoc(titulo, n("cmbFinalidadeDocTT"));
    criaBoleto(titulo, a.aba);
    // the slip entry's own caption of the bank field is not needed here
    if (auto* l = find<ui::Label>(QStringLiteral("lblBancoBoleto") + aba))
        l->setVisible(false);

    // bills and taxes with bar code
    if (a.contas) {
        ui::TabSheet* contas = subAba(a.contas, QStringLiteral("Contas e Tributos com Código de Barras"));
        criaContasTributos(contas, banco);
        criaPagamentoFgts(contas, a.fgts);
        // These three boxes edit the columns of kDadosFgts, which the credit and title routines
        // empty when a new line moves to one of their forms.
        rotuloCampo(contas, n("lblIdFgtsContas").constData(), QStringLiteral("Identificação do FGTS"), 130);
        campoEdit(contas, n("edtIdFgtsContas").constData(), "ID_FGTS", ds, 160);
        rotuloCampo(contas, n("lblLacreContas").constData(), QStringLiteral("Lacre Conectividade Social"), 160);
        campoEdit(contas, n("edtLacreContas").constData(), "NUMERO_LACRE_CONECT_SOCIAL", ds, 100);
        rotuloCampo(contas, n("lblDigLacreContas").constData(), QStringLiteral("-"), 10);
        campoEdit(contas, n("edtDigLacreContas").constData(), "DIGITO_LACRE_CONECT_SOCIAL", ds, 30);
        contas->addSpace();
    }

    // tribute
    if (a.tributo) {
        ui::TabSheet* tributo = subAba(a.tributo, QLatin1String(a.legendaTributo));
        rotuloCampo(tributo, n("lblReferenciaTributo").constData(), QStringLiteral("Número Referência"), 180);
        campoEdit(tributo, n("edtReferenciaTributo").constData(), "NUMERO_REFERENCIA_TRIBUTO", ds, 160);
        tributo->addSpace();
        tributo->newRow();
        rotuloCampo(tributo, n("lblCodPagamento").constData(), QStringLiteral("Código de Pagamento"), 180);
        auto* cod = campoEdit(tributo, a.codPagamento, "CODIGO_PARAMETRO_PAG_INSS", ds, 70);
        auto* psqCod = new ui::SpeedButton(tributo, QLatin1String(a.pesquisaCodPagamento), QStringLiteral("..."));
        psqCod->setWidth(24);
        psqCod->setHint(QStringLiteral("Pesquisa Código de Pagamento"));
        campoTexto(tributo, n("txtCodPagamento").constData(), "DESCRICAO_PARAMETRO_PAG_INSS", ds, 300);
        tributo->addSpace();
        tributo->newRow();
        const QString campo = QLatin1String(a.codPagamento);
        cod->onExit = [this, campo] { codigoPagamentoExit(campo); };
        psqCod->onClick = [this, campo] { pesquisaCodigoPagamentoClick(campo); };
        cod->onKeyDown = [psqCod](int& key, ui::ShiftState) {
            // The visibility test matters because tributoLista hides the search button for forms
            // other than 16; without it F3 could still open the search.
            if (key == ui::VK_F3 && psqCod->enabled() && psqCod->visible())
                psqCod->click();
        };
        criaPaineisTributo(tributo, QLatin1String(a.sufixo), kContribuintesCnpj2, {});
        // The panels come from criaPaineisTributo, so they can be found only after that call. They
        // are hidden on the controls themselves, not through estado, and no display routine below
        // shows them again.
        for (const char* p : {"pnlParcelaTributo", "pnlReceitaTributo", "pnlIeTributo", "pnlDividaAtivaTributo"})
            find<ui::Panel>(nome(a, p))->setVisible(false);
    }

    // PIX (Sofisa)
    if (a.pix) {
        ui::TabSheet* pix = subAba(a.pix, QStringLiteral("PIX"));
        auto* finalidade = new ui::DBRadioGroup(pix, QStringLiteral("ckb_sofisa_tipo_do_pagamento"),
                                                QStringLiteral("Tipo do Serviço / Tipo do Pagamento"));
        finalidade->setColumns(3);
        finalidade->setDataSource(ds);
        // MostraFormaLancamentoSofisa writes "01" into this column whenever it shows the PIX page
        // on a line being edited or inserted.
        finalidade->setDataField(QStringLiteral("FINALIDADE_DOC"));
        pix->addSpace();
        pix->newRow();
        grupoValores(pix, "cxDBRadioGroup34", "Tipo de Conta", kTipoContaPix, ds, "TIPO_CONTA", 3);
        pix->addSpace();
        pix->newRow();
        grupoValores(pix, "ckb_Sofisa_tipo_chave_pix", "Tipo PIX", kTiposChavePix, ds, "TIPO_CHAVE", 4);
        pix->addSpace();
        pix->newRow();
        rotuloCampo(pix, "lblSofisaChavePix", QStringLiteral("CHAVE PIX"), 130);
        campoEdit(pix, "edt_Sofisa_chave_pix", "CHAVE_PIX", ds, 380);
        pix->addSpace();
        pix->newRow();
        rotuloCampo(pix, "lblSofisaQrCode", QStringLiteral("Pix QRCode"), 130);
        auto* qr = new ui::DBMemo(pix, QStringLiteral("edt_sofisa_pix_qrcode"));
        qr->setDataSource(ds);
        qr->setDataField(QStringLiteral("PIX_QRCODE"));
        qr->setWidth(500);
        qr->setHeight(60);
        pix->addSpace();
    }
    return t;
}

// Installs the function that MostraFormaLancamento falls back on. It picks the tab from the
// current line rather than from the visible page, and a bank without a case is left untouched.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaAbasLista()
{
    // The banks without rules of their own in the dispatcher hand over to these tabs.
    despachaFormaLancamento = [this] {
        // In each case the display routine goes first and the new-line routine second, and the
        // latter builds on what the former left. For Banrisul form 45 on a new line, the display
        // locks the clearing house and writes "009"; creditoAjustaCampos then reopens and empties
        // it, so AjustaCamposBanrisul has to lock and write it again.
        switch (int(linha().fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger())) {
        case 41:
            MostraFormaLancamentoBanrisul();
            AjustaCamposBanrisul();
            break;
        case 422:
            MostraFormaLancamentoSafra();
            AjustaCamposSafra();
            break;
        case 637:
            MostraFormaLancamentoSofisa();
            AjustaCamposSofisa();
            break;
        case 756:
            MostraFormaLancamentoSicoob();
            AjustaCamposSicoob();
            break;
        default: break;
        }
    };
}

// --- display routines ---

void TF_Titulo_Pagar_Detalhe_Modalidade::escondeSubAbasLista(int banco)
{
    // Each display routine starts here, so a page of the previous form never stays up. The page
    // control is hidden as well: a launch form that matches no branch ends with no page at all.
    const AbaLista& a = abaLista(banco);
    estado.setVisivel(QLatin1String(a.pagina), false);
    for (const char* s : {a.credito, a.titulo, a.contas, a.tributo, a.pix})
        if (s)
            estado.setVisivel(QLatin1String(s), false);
}

// sub must be one of the page names in the same bank's row and not null. The page is made visible
// before it becomes the active one, and its page control is shown again because
// escondeSubAbasLista hid it.
void TF_Titulo_Pagar_Detalhe_Modalidade::mostraSubAbaLista(int banco, const char* sub)
{
    const AbaLista& a = abaLista(banco);
    estado.setVisivel(QLatin1String(a.pagina), true);
    estado.setVisivel(QLatin1String(sub), true);
    estado.setPaginaAtiva(QLatin1String(a.pagina), QLatin1String(sub));
}

// Sets read-only and colour together, so a locked box also looks locked. With editavel and
// favorecido both true, CODIGO_FAVORECIDO 0 leaves the box white and writable, while 12 makes it
// read-only in clMenu. With favorecido false the title is not consulted.
void TF_Titulo_Pagar_Detalhe_Modalidade::editavelLista(const QString& controle, bool editavel, bool favorecido)
{
    // a title with a favoured party keeps its favoured fields locked
    const bool travado =
        favorecido && Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).asInteger() > 0;
    const bool on = editavel && !travado;
    estado.setSomenteLeitura(controle, !on);
    estado.setCor(controle, ui::colorFromName(on ? QStringLiteral("clWhite") : QStringLiteral("clMenu")));
}

// Runs the handler of the favoured bank's box as if the user had just left it. A code of zero or
// less returns at once, so an empty bank raises no message. Abort is the one exception caught; any
// other ends the display routine.
void TF_Titulo_Pagar_Detalhe_Modalidade::bancoFavorecidoLista(int banco)
{
    const AbaLista& a = abaLista(banco);
    if (linha().fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat() <= 0)
        return;
    try {
        bancoFavorecidoExit(QLatin1String(a.bancoFavorecido));
    } catch (const ui::Abort&) {
        // the unknown bank was reported; the display goes on
    }
}

// The page has to be up before the grid is mounted. The bank is judged by the text of the box, not
// by the field, and blanks count as empty; in that case the look-up of the bank's name is skipped.
void TF_Titulo_Pagar_Detalhe_Modalidade::tituloLista(int banco)
{
    const AbaLista& a = abaLista(banco);
    mostraSubAbaLista(banco, a.titulo);
    MontaGridCamposBoleto();
    if (!find<ui::DBEdit>(QLatin1String(a.bancoTitulo))->text().trimmed().isEmpty())
        bancoTituloExit(QLatin1String(a.aba));
}

// The layout follows the radio group's present choice. With no item selected the index is not 1,
// so the entry falls to "B".
void TF_Titulo_Pagar_Detalhe_Modalidade::contasLista(int banco)
{
    const AbaLista& a = abaLista(banco);
    mostraSubAbaLista(banco, a.contas);
    const auto* rg = find<ui::RadioGroup>(QLatin1String(a.leiauteContas));
    AlternaLayoutCodBar(rg->itemIndex() == 1 ? QStringLiteral("L") : QStringLiteral("B"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::tributoLista(int banco, const QString& mp)
{
    const AbaLista& a = abaLista(banco);
    mostraSubAbaLista(banco, a.tributo);
    // Form 16 is the one that uses a reference number and a payment code, so the captions, boxes
    // and search button for them appear and disappear together.
    const bool codigo = mp == QLatin1String("16");
    for (const char* c : {"lblReferenciaTributo", "edtReferenciaTributo", "lblCodPagamento", "txtCodPagamento"})
        estado.setVisivel(nome(a, c), codigo);
    estado.setVisivel(QLatin1String(a.codPagamento), codigo);
    estado.setVisivel(QLatin1String(a.pesquisaCodPagamento), codigo);
    // The display routines show this panel before they pick a page, so the call to tributoLista
    // must come after that, or the panel would reappear over the tribute page.
    estado.setVisivel(QLatin1String(a.favorecido), false);
    // Caption and length must agree. Form 18 gives "Exercício (DDMMAAAA)" with 8 characters but no
    // payment code, form 16 gives the same date with the code, and form 17 gives "Exercício
    // (MMAAAA)" with 6.
    const bool dia = pertenceListaFormas(QStringLiteral("16, 18"), mp);
    estado.setLegenda(nome(a, "lblExercicio"), dia ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)"));
    find<ui::DBEdit>(nome(a, "dbpnlDataExercicio"))->setMaxLength(dia ? 8 : 6);
}

// Chooses the page by launch form: 20, 30 and 31 are titles, 11 bills, 16 to 18 tributes, and the
// first list account credit. A form outside these lists leaves just the favoured panel visible.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraFormaLancamentoBanrisul()
{
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const AbaLista& a = abaLista(41);
    escondeSubAbasLista(41);
    estado.setVisivel(QLatin1String(a.favorecido), true);
    // On a new line the code left by the previous form is dropped first, so a form that does not
    // fix a clearing house starts empty. Lines being edited keep their stored code.
    if (q.state() == db::DatasetState::Insert) {
        q.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).clear();
        // a PIX line keeps the key type the user chose
        if (mp != QLatin1String("45"))
            q.fieldByName(QStringLiteral("TIPO_CHAVE")).clear();
    }
    const QString camara = QStringLiteral("rgpBanrisulCamaraCompensacao");
    if (pertenceListaFormas(QStringLiteral("01, 03, 05, 10, 41, 43, 45"), mp)) {
        mostraSubAbaLista(41, a.credito);
        // The credit page is first put into its ordinary state, PIX controls off and bank data
        // open, and the form's own rules are laid over it below. Without this reset, moving from
        // form 45 to 01 would leave the PIX controls enabled.
        estado.setHabilitado(camara, true);
        for (const char* c : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
            estado.setHabilitado(QLatin1String(c), false);
        editavelLista(QStringLiteral("edt_Banrisul_chave_pix"), false, false);
        for (const char* c : {"dbAgFornBanrisul", "edtBanrisulBancoFornecedor", "dbDigAgFornBanrisul", "dbCcFornBanrisul",
                              "dbDigCcFornBanrisul"})
            editavelLista(QLatin1String(c), true);
        estado.setHabilitado(QLatin1String(a.pesquisaBanco), true);
        bancoFavorecidoLista(41);
        // Among the forms of this branch, 01 and 10 leave the clearing house open here; the rest
        // fix it, with "700" for 03 and 05, "018" for 41 and 43, "009" for 45. On a new line
        // creditoAjustaCampos runs later and locks form 10 as well, with "018".
        estado.setHabilitado(camara, !pertenceListaFormas(QStringLiteral("03, 05, 41, 43, 45"), mp));
        if (pertenceListaFormas(QStringLiteral("01, 03, 05, 41, 43"), mp)) {
            if (editando(q) && pertenceListaFormas(QStringLiteral("03, 05"), mp))
                grava(q, "CODIGO_COMPENSACAO", "700");
            else if (editando(q) && pertenceListaFormas(QStringLiteral("41, 43"), mp))
                grava(q, "CODIGO_COMPENSACAO", "018");
        } else if (mp == QLatin1String("45")) {
            for (const char* c : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix",
                                  "edt_Banrisul_chave_pix"})
                estado.setHabilitado(QLatin1String(c), true);
            editavelLista(QStringLiteral("edt_Banrisul_chave_pix"), true, false);
            estado.setHabilitado(camara, false);
            if (editando(q))
                grava(q, "CODIGO_COMPENSACAO", "009");
        }
        // Runs for each credit form, and last, because it has to find the key type and the enabled
        // states already settled.
        chavePixBanrisulClick();
    } else if (pertenceListaFormas(QStringLiteral("20, 30, 31"), mp)) {
        tituloLista(41);
    } else if (mp == QLatin1String("11")) {
        contasLista(41);
    } else if (pertenceListaFormas(QStringLiteral("16, 17, 18"), mp)) {
        tributoLista(41, mp);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraFormaLancamentoSafra()
{
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const AbaLista& a = abaLista(422);
    escondeSubAbasLista(422);
    estado.setVisivel(QLatin1String(a.favorecido), true);
    if (q.state() == db::DatasetState::Insert)
        limpa(q, {"CODIGO_COMPENSACAO", "TIPO_CHAVE"});
    // Writes just while the line can be changed. With soVazio true a filled column stays: on the
    // title page a TIPO_DOCUMENTO of "NF" is kept and an empty one becomes "OUT". The credit page
    // passes false, so its values are written each time the page is shown.
    const auto seleciona = [&q](const char* campo, const char* valor, bool soVazio) {
        if (!editando(q) || (soVazio && !vazio(q, campo)))
            return;
        grava(q, campo, valor);
    };
    if (pertenceListaFormas(QStringLiteral("CC, DOC, TED, CHQ"), mp)) {
        mostraSubAbaLista(422, a.credito);
        const bool cheque = mp == QLatin1String("CHQ");
        estado.setVisivel(QStringLiteral("pnlCamaraSafra"), !cheque);
        if (!cheque) {
            estado.setLegenda(QLatin1String(a.credito), QStringLiteral("DOC / TED / Crédito em Conta"));
            // The form itself decides the clearing house: DOC gives "01", TED "02" and CC "03",
            // and the group is then locked. The cheque form has no clearing house; its panel is
            // hidden and no code is written.
            seleciona("CODIGO_COMPENSACAO", mp == QLatin1String("DOC") ? "01" : mp == QLatin1String("TED") ? "02" : "03", false);
            estado.setHabilitado(QStringLiteral("rgpCamaraCompensacaoSafra"), false);
        } else {
            estado.setLegenda(QLatin1String(a.credito), QStringLiteral("Cheque Administrativo"));
        }
        for (const char* c : {"dbAgFornSafra", "edtSafraBancoFornecedor", "dbDigAgFornSafra", "dbCcFornSafra",
                              "dbDigCcFornSafra"})
            editavelLista(QLatin1String(c), true);
        estado.setHabilitado(QLatin1String(a.pesquisaBanco), true);
        bancoFavorecidoLista(422);
        seleciona("TIPO_DOCUMENTO", "OUT", false);
        seleciona("INDICATIVO_FORMA_PAGAMENTO", "01", false);
    } else if (pertenceListaFormas(QStringLiteral("CAB, COB"), mp)) {
        estado.setLegenda(QLatin1String(a.titulo), QStringLiteral("Liquidação de cobrança"));
        tituloLista(422);
        seleciona("TIPO_DOCUMENTO", "OUT", true);
        seleciona("INDICATIVO_FORMA_PAGAMENTO", "01", true);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraFormaLancamentoSofisa()
{
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const AbaLista& a = abaLista(637);
    escondeSubAbasLista(637);
    estado.setVisivel(QLatin1String(a.favorecido), true);
    if (pertenceListaFormas(QStringLiteral("01, 03, 04, 05, 41, 43, 44, 50, 70"), mp)) {
        creditoFixoLista(637, mp, QStringLiteral("03, 41, 43, 44"));
    } else if (pertenceListaFormas(QStringLiteral("30, 31"), mp)) {
        tituloLista(637);
    } else if (mp == QLatin1String("11")) {
        contasLista(637);
    } else if (pertenceListaFormas(QStringLiteral("16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27"), mp)) {
        tributoLista(637, mp);
    } else if (pertenceListaFormas(QStringLiteral("45, 47"), mp)) {
        mostraSubAbaLista(637, a.pix);
        // Form 45 pays by key and 47 by QR code, so exactly one of the two entries is enabled and
        // the other is locked.
        const bool chave = mp == QLatin1String("45");
        estado.setHabilitado(QStringLiteral("ckb_Sofisa_tipo_chave_pix"), chave);
        estado.setHabilitado(QStringLiteral("edt_Sofisa_chave_pix"), chave);
        estado.setHabilitado(QStringLiteral("edt_sofisa_pix_qrcode"), !chave);
        if (editando(q))
            grava(q, "FINALIDADE_DOC", "01");
    }
}

// Credit page of Sofisa and SICOOB. fixas lists the forms that decide the clearing house
// themselves; it should match the list given to creditoAjustaCampos, which runs afterwards on a
// new line and locks or reopens the same group by its own list.
void TF_Titulo_Pagar_Detalhe_Modalidade::creditoFixoLista(int banco, const QString& mp, const QString& fixas)
{
    db::Query& q = linha();
    const AbaLista& a = abaLista(banco);
    const QString camara = nome(a, "rgpCamaraCompensacao");
    mostraSubAbaLista(banco, a.credito);
    estado.setHabilitado(camara, true);
    bancoFavorecidoLista(banco);
    if (pertenceListaFormas(fixas, mp)) {
        estado.setHabilitado(camara, false);
        // Just Edit is tested because on an inserted line creditoAjustaCampos writes the same
        // codes a moment later. Form 03 stores "700" and the other fixed forms "018".
        if (q.state() == db::DatasetState::Edit)
            grava(q, "CODIGO_COMPENSACAO", mp == QLatin1String("03") ? "700" : "018");
    } else if (editando(q)) {
        q.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).clear();
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraFormaLancamentoSicoob()
{
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const AbaLista& a = abaLista(756);
    escondeSubAbasLista(756);
    estado.setVisivel(QLatin1String(a.favorecido), true);
    if (pertenceListaFormas(QStringLiteral("01, 03, 05, 41, 43"), mp))
        creditoFixoLista(756, mp, QStringLiteral("03, 41, 43"));
    else if (pertenceListaFormas(QStringLiteral("30, 31"), mp))
        tituloLista(756);
    else if (mp == QLatin1String("11"))
        contasLista(756);
    else if (pertenceListaFormas(QStringLiteral("16, 17, 18"), mp))
        tributoLista(756, mp);
}

// --- new-line routines ---

bool TF_Titulo_Pagar_Detalhe_Modalidade::inicioAjustaCampos(int banco)
{
    // A false result tells the bank's routine to stop. It comes from a missing or closed main
    // table and from a line not in Insert, so these defaults and clearings never touch a line that
    // already exists.
    if (!MainTable || !MainTable->active())
        return false;
    db::Query& q = linha();
    if (q.state() != db::DatasetState::Insert)
        return false;
    // the person type a user chose stays
    pessoaFisicaSeVazia(q);
    // The value 2 is "CNPJ" in kContribuintesCnpj2, the list the tribute page offers.
    q.fieldByName(QStringLiteral("TIPO_CONTRIBUINTE")).setValue(2);
    // A bank code of zero is turned into an empty field, so the box shows nothing instead of a 0.
    if (q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat() == 0)
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).clear();
    // AjustaCamposSafra clears neither of these two columns in either of its branches, so the
    // defaults set here last.
    if (banco == 422) {
        grava(q, "INDICATIVO_FORMA_PAGAMENTO", "01");
        grava(q, "TIPO_DOCUMENTO", "OUT");
    }
    return true;
}

// The two captions are not bound to the row, so they must be emptied along with the bar-code type;
// otherwise they would go on describing a title that is gone.
void TF_Titulo_Pagar_Detalhe_Modalidade::limpaTipoTituloLista(int banco)
{
    const AbaLista& a = abaLista(banco);
    linha().fieldByName(QStringLiteral("ID_TIPO_CODBAR")).clear();
    mostraLegenda(nome(a, "lblNomeBancoTT"), QString());
    mostraLegenda(QLatin1String(a.tipoTitulo), QString());
}

// anteriores holds the forms that count as coming from the same kind of page, fixas the forms that
// fix the clearing house, and soVazios protects values already entered. The data of titles, FGTS
// and tributes is emptied before the defaults are written.
void TF_Titulo_Pagar_Detalhe_Modalidade::creditoAjustaCampos(int banco, const QString& mp, const QString& anteriores,
                                                             const QString& fixas, bool soVazios)
{
    db::Query& q = linha();
    const AbaLista& a = abaLista(banco);
    const QString camara = banco == 41 ? QStringLiteral("rgpBanrisulCamaraCompensacao") : nome(a, "rgpCamaraCompensacao");
    estado.setHabilitado(camara, true);
    limpa(q, kDadosBoleto);
    limpa(q, kDadosFgts);
    limpa(q, kDadosTributo);
    limpa(q, {"INDICATIVO_FORMA_PAGAMENTO", "VALOR_DOCUMENTO"});
    find<ui::Edit>(QLatin1String(a.codigoTitulo))->setText(QString());
    // V_ModalidadePagamento still holds the previous form here. Going from "30" to "01" clears the
    // bar-code type and its captions; going from "03" to "01" does not, and neither does a first
    // choice, when it is empty.
    if (!V_ModalidadePagamento.isEmpty() && !pertenceListaFormas(anteriores, V_ModalidadePagamento))
        limpaTipoTituloLista(banco);
    Q_Grid->close();
    // Banrisul passes soVazios as true, so a FINALIDADE_TED the user has picked is kept and just
    // an empty one becomes "5". Sofisa and SICOOB pass false, and the default replaces whatever
    // was there.
    const auto padrao = [&](const char* campo, const char* valor) {
        if (!soVazios || vazio(q, campo))
            grava(q, campo, valor);
    };
    padrao("FINALIDADE_TED", "5");
    padrao("FINALIDADE_DOC", "20");
    padrao("COMP_TIPO_SERVICO", "01");
    if (q.fieldByName(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO")).asString().trimmed().isEmpty())
        grava(q, "INDICATIVO_FORMA_PAGAMENTO", "01");
    // The group was enabled at the top, so it is locked again for fixed forms alone. Any other
    // form is left open with an empty code, and a caller that needs something else, such as
    // Banrisul for PIX, must set it after this call.
    if (pertenceListaFormas(fixas, mp)) {
        estado.setHabilitado(camara, false);
        grava(q, "CODIGO_COMPENSACAO", mp == QLatin1String("03") ? "700" : "018");
    } else {
        q.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).clear();
    }
    // Stored last, since the test above compares it with the previous form. From now on the new
    // form counts as the previous one.
    V_ModalidadePagamento = mp;
}

// Empties the data of the other pages and any slip read before, so a title starts clean. The new
// form is remembered so that a later move to account credit can tell that it came from a title.
void TF_Titulo_Pagar_Detalhe_Modalidade::tituloAjustaCampos(const QString& mp)
{
    db::Query& q = linha();
    limpa(q, kDadosCredito);
    limpa(q, kDadosFgts);
    limpa(q, kDadosTributo);
    limpa(q, kDadosBoleto);
    grava(q, "FINALIDADE_DOC", "3");
    V_ModalidadePagamento = mp;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::tributoAjustaCampos(int banco, const QString& mp)
{
    db::Query& q = linha();
    const AbaLista& a = abaLista(banco);
    limpa(q, kDadosCredito);
    limpa(q, kDadosBoleto);
    limpa(q, {"VALOR_DOCUMENTO"});
    find<ui::Edit>(QLatin1String(a.codigoTitulo))->setText(QString());
    limpaTipoTituloLista(banco);
    Q_Grid->close();
    // The other tribute columns are kept when moving between tribute forms. Just the payment code
    // and its reference go, because the controls for them are hidden unless the form is 16.
    if (mp != QLatin1String("16"))
        limpa(q, kDadosCodPagamento);
    grava(q, "FINALIDADE_DOC", "3");
    V_ModalidadePagamento = mp;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposBanrisul()
{
    if (!inicioAjustaCampos(41))
        return;
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    if (pertenceListaFormas(QStringLiteral("01, 03, 10, 41, 43, 45"), mp)) {
        // the PIX defaults come once, when the line becomes a PIX transfer
        const bool virouPix = mp == QLatin1String("45") && V_ModalidadePagamento != QLatin1String("45");
        // virouPix must be read before this call, which stores mp in V_ModalidadePagamento. Moving
        // from "01" to "45" makes it true; on the next run the stored form is already "45", so it
        // is false and the key and bank the user typed meanwhile are not reset.
        creditoAjustaCampos(41, mp, QStringLiteral("01, 10, 03, 41, 43, 45"), QStringLiteral("03, 41, 43, 10"), true);
        if (mp == QLatin1String("45")) {
            // the clearing house stays locked on PIX, as the display routine left it
            estado.setHabilitado(QStringLiteral("rgpBanrisulCamaraCompensacao"), false);
            grava(q, "CODIGO_COMPENSACAO", "009");
            if (virouPix) {
                // An empty type is treated like a key type, so the favoured bank is emptied as
                // well. Type "05" pays by bank data and keeps it.
                const QString tipo = campoLinha("TIPO_CHAVE");
                if (tipo.isEmpty() || pertenceListaFormas(QStringLiteral("01, 02, 03, 04"), tipo))
                    limpa(q, kDadosBancoFavorecido);
                limpa(q, {"PIX_QRCODE", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                          "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"});
                const QVariant fornecedor = Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
                // Reads one column of the supplier of this title, so each call is a look-up of its
                // own; the callers ask just when the line's own column is empty.
                const auto doFornecedor = [&fornecedor](const char* campo) {
                    return frame::BuscaValorCampo(QStringLiteral("TALMO_MAT.FORNECEDOR"), QLatin1String(campo),
                                                  QStringLiteral("CODIGO_FORNECEDOR"), QString(), fornecedor)
                        .toString();
                };
                if (vazio(q, "CHAVE_PIX"))
                    q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(doFornecedor("CHAVE_PIX"));
                // A supplier without a key type leaves the column as it is, so the user still has
                // to choose one.
                if (vazio(q, "TIPO_CHAVE")) {
                    const QString t = doFornecedor("TIPO_CHAVE");
                    if (!t.isEmpty())
                        q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(t);
                }
            }
            // Repeated although the display routine has already run it, because the key type may
            // have been filled from the supplier since then.
            chavePixBanrisulClick();
        }
    } else if (pertenceListaFormas(QStringLiteral("20, 30, 31"), mp)) {
        tituloAjustaCampos(mp);
    } else if (pertenceListaFormas(QStringLiteral("16, 17, 18"), mp)) {
        tributoAjustaCampos(41, mp);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposSafra()
{
    if (!inicioAjustaCampos(422))
        return;
    db::Query& q = linha();
    const AbaLista& a = abaLista(422);
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    if (pertenceListaFormas(QStringLiteral("CC, DOC, TED, CHQ"), mp)) {
        // CODIGO_COMPENSACAO is deliberately absent from what is cleared: the display routine has
        // just written it from the form, "02" for TED for instance, and does not run again after
        // this.
        limpa(q, kDadosBoleto);
        limpa(q, kDadosFgts);
        limpa(q, kDadosTributo);
        limpa(q, {"VALOR_DOCUMENTO", "FINALIDADE_DOC"});
        find<ui::Edit>(QLatin1String(a.codigoTitulo))->setText(QString());
        Q_Grid->close();
        V_ModalidadePagamento = mp;
    } else if (pertenceListaFormas(QStringLiteral("CAB, COB"), mp)) {
        // The columns are named one by one instead of using kDadosCredito, since that set contains
        // INDICATIVO_FORMA_PAGAMENTO, whose default "01" must survive on a Safra title.
        limpa(q, {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"});
        limpa(q, kDadosFgts);
        limpa(q, kDadosTributo);
        limpa(q, kDadosBoleto);
        limpa(q, {"FINALIDADE_DOC"});
        limpaTipoTituloLista(422);
        V_ModalidadePagamento = mp;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposSofisa()
{
    if (!inicioAjustaCampos(637))
        return;
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    if (pertenceListaFormas(QStringLiteral("01, 03, 05, 41, 43, 44, 50, 70"), mp)) {
        creditoAjustaCampos(637, mp, QStringLiteral("01, 03, 05, 41, 43, 44"), QStringLiteral("03, 41, 43, 44"), false);
    } else if (pertenceListaFormas(QStringLiteral("30, 31"), mp)) {
        tituloAjustaCampos(mp);
    } else if (pertenceListaFormas(QStringLiteral("16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27"), mp)) {
        tributoAjustaCampos(637, mp);
    } else if (pertenceListaFormas(QStringLiteral("45, 47"), mp)) {
        // Both PIX forms start without bank data, key, QR code or slip values. FINALIDADE_DOC is
        // not in the lists, so the "01" written by the display routine stays.
        limpa(q, kDadosBancoFavorecido);
        limpa(q, {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                  "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"});
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposSicoob()
{
    if (!inicioAjustaCampos(756))
        return;
    // The form lists mirror those of MostraFormaLancamentoSicoob and should change together with
    // them. Form 11 has no branch here, so a new bill line receives just the defaults of
    // inicioAjustaCampos.
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    if (pertenceListaFormas(QStringLiteral("01, 03, 05, 41, 43"), mp))
        creditoAjustaCampos(756, mp, QStringLiteral("01, 03, 05, 41, 43"), QStringLiteral("03, 41, 43"), false);
    else if (pertenceListaFormas(QStringLiteral("30, 31"), mp))
        tituloAjustaCampos(mp);
    else if (pertenceListaFormas(QStringLiteral("16, 17, 18"), mp))
        tributoAjustaCampos(756, mp);
}

// --- handlers ---

void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoListaChange(const QString& combo)
{
    // The description is copied from the combo's text so that the line carries it along with the
    // code. The display is refreshed in any state, but the field is written just while the line
    // can be changed.
    db::Query& q = linha();
    if (editando(q))
        q.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(find<ui::DBLookupComboBox>(combo)->text());
    MostraFormaLancamento();
}

// An unknown tab name or a closed line makes this do nothing. tituloLista calls it as well, so the
// bank's name also appears when a stored title is shown, not just when the user leaves the box.
void TF_Titulo_Pagar_Detalhe_Modalidade::bancoTituloExit(const QString& aba)
{
    if (const AbaLista* a = abaListaDoCampo(aba); a && linha().active())
        saiBancoBoleto(aba, QLatin1String(a->bancoTitulo), nome(*a, "lblNomeBancoTT"));
}

// When no bank is chosen the helper returns false and nothing changes. Otherwise the exit handler
// is run, so a searched bank goes through the same steps as a typed one.
void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaBancoTituloClick(const QString& aba)
{
    if (const AbaLista* a = abaListaDoCampo(aba); a && escolheBancoFornecedor(QLatin1String(a->bancoTitulo)))
        bancoTituloExit(aba);
}

// Works from the line's field, not from the box, so a caller must have stored the code first. An
// empty code or zero returns at once, with no message and without touching the id and description
// already there.
void TF_Titulo_Pagar_Detalhe_Modalidade::codigoPagamentoExit(const QString& campo)
{
    Q_UNUSED(campo);
    db::Query& q = linha();
    const db::Field& codigo = q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
    if (codigo.isNull() || codigo.asInteger() == 0)
        return;
    try {
        db::Query p(QStringLiteral("Q_CodigoPagamento"));
        p.setSql(QStringLiteral("SELECT /*PRG #6018 */ P.ID_PARAMETRO_PAGAMENTO_INSS, P.DESCRICAO "
                                "FROM TALMO_RH.PARAMETRO_PAGAMENTO_INSS P WHERE P.CODIGO = :CODIGO"));
        // The number goes through an integer and is bound as text, so a code typed with leading
        // zeros is searched without them: "0123" looks for "123".
        p.paramByName(QStringLiteral("CODIGO")).setValue(QString::number(codigo.asInteger()));
        p.open();
        // Needed before either outcome below writes to the line, as the user may leave the box, or
        // the display may be at rest, with the line just being viewed.
        if (!editando(q))
            q.edit();
        // Just the first row found is used. Id and description are always written together, so the
        // line never pairs one code's id with another's text.
        if (!p.isEmpty()) {
            q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).setValue(p.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).value());
            q.fieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS")).setValue(p.fieldByName(QStringLiteral("DESCRICAO")).value());
            return;
        }
        ui::messageDlg(QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"), ui::mtError, ui::mbOK);
        // The code that was typed stays for the user to correct; the id and description of an
        // earlier code go, so they cannot be saved with it.
        limpa(q, {"ID_PARAMETRO_PAGAMENTO_INSS", "DESCRICAO_PARAMETRO_PAG_INSS"});
    } catch (const ui::Abort&) {
        // Abort is passed on ahead of the general handler, which would otherwise be able to
        // swallow it and let the caller continue.
        throw;
    } catch (const std::exception&) {
        // a failing look-up changes nothing
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaCodigoPagamentoClick(const QString& campo)
{
    auto* edit = find<ui::DBEdit>(campo);
    if (edit && edit->canFocus())
        edit->setFocus();
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The search window is shared through a global pointer, so its query may still hold another
    // search and is closed before receiving new SQL.
    p.Query->close();
    p.Query->setSql(QStringLiteral(R"SQL(
SELECT /*PRG #6018 */ P.CODIGO "Código", SUBSTR(P.DESCRICAO, 1, 250) "Descrição"
  FROM TALMO_RH.PARAMETRO_PAGAMENTO_INSS P
 WHERE UPPER(P.DESCRICAO) LIKE :WordSearch
 ORDER BY 2
)SQL"));
    // The result is the code column, as the chosen value goes into CODIGO_PARAMETRO_PAG_INSS. The
    // description shown is cut at 250 characters, but the line gets the full one from
    // codigoPagamentoExit.
    p.ResultField = 1;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    if (db::isNull(escolhido))
        return;
    db::Query& q = linha();
    if (!editando(q))
        q.edit();
    // The code must be stored before the exit handler runs, because that handler reads it from the
    // line to find the id and description.
    q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setValue(escolhido);
    codigoPagamentoExit(campo);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::rgpBanrisulCamaraCompensacaoClick()
{
    db::Query& q = linha();
    const QString camara = QStringLiteral("rgpBanrisulCamaraCompensacao");
    // Index 2 is PIX by its place in kCamaraBanrisul, so reordering that list would break this
    // test.
    const bool pix = rgpBanrisulCamaraCompensacao->itemIndex() == 2;
    // When the display routine has locked the group, the form has already decided the PIX controls
    // and they are left alone. Otherwise they follow the choice, and aplicaEstado is called here
    // because this handler does not go through the display routine.
    if (estado.habilitado(camara)) {
        for (const char* c : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix",
                              "edt_Banrisul_chave_pix"})
            estado.setHabilitado(QLatin1String(c), pix);
        editavelLista(QStringLiteral("edt_Banrisul_chave_pix"), pix, false);
        aplicaEstado();
    }
    const bool formaPix = campoLinha("MODALIDADE_PAGAMENTO") == QLatin1String("45");
    // Just form 45 uses a key, so any other form loses key and key type on a click, whichever
    // clearing house was chosen.
    if (!formaPix && editando(q))
        limpa(q, {"CHAVE_PIX", "TIPO_CHAVE"});
    // With form 01 and PIX chosen, the user gets the message and the abort stops the action. On
    // form 45 the test is false, so the "009" stored there is accepted silently.
    if (pix && !formaPix) {
        ui::messageBox(kAtencaoPix, QStringLiteral(".:: Opção Não Disponível ::."), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
}

} // namespace finance
