/*
 * Builds the payment modality window, shows the tab of the line's paying bank and guards the save
 * of the line. The constructor creates the header, the lookups and the bank tabs, then wires their
 * handlers and registers the result in `estado`. MostraTabBanco() turns bank and layout into a tab
 * name, writes visibility to that model and applies it to the controls. The fields are bound to
 * the row of the title editor's query, which linha() returns, so edits go straight to that shared
 * row. Saving passes the PIX checks first; a refund line is then posted here instead of by the
 * base class.
 */
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/banks/tf_banco.h"
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/pix_brcode.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "frame/routines/control_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/container.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/tool_bar.h"

namespace finance {

// Cleared by the destructor of the window it points to, so it does not dangle after that window is
// gone.
TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

namespace {

const QString kCaptionOpcaoNaoDisponivel = QStringLiteral(".:: Opção Não Disponível ::.");

} // namespace

// Order matters only where a bank has two entries, as abaDoBanco() takes the first that fits. A
// tab name here must equal the name its tab sheet is created with, since the state model finds it
// by that text.
const std::vector<AbaBanco>& abasBancos()
{
    static const std::vector<AbaBanco> abas = {
        {1, "TabBrasil", "Banco do Brasil", -1},   {33, "TabSantander", "Santander", -1},
        {41, "tabBanrisul", "Banrisul", -1},       {237, "TabBradesco", "Bradesco", 0},
        {237, "TabBradescoCNAB240", "Bradesco", 1}, {341, "TabItau", "Itaú", -1},
        {356, "TabReal", "Banco Real", -1},        {399, "TabHSBC", "HSBC", -1},
        {409, "TabUnibanco", "Unibanco", -1},      {422, "tabSafra", "Safra", -1},
        {637, "tabSofisa", "Sofisa", -1},          {745, "TabCitibank", "CitiBank", -1},
        {756, "TbSSicoob", "SICOOB", -1},
    };
    return abas;
}

// For 237 and "CNAB 240" the flag is 1, so "TabBradesco" (0) is passed over and
// "TabBradescoCNAB240" is returned; 237 with an empty layout gives "TabBradesco". For 341 the
// layout is ignored, as its entry holds -1.
QString abaDoBanco(int banco, const QString& leiaute)
{
    const int cnab240 = leiaute == QLatin1String("CNAB 240") ? 1 : 0;
    for (const AbaBanco& a : abasBancos())
        if (a.banco == banco && (a.leiaute < 0 || a.leiaute == cnab240))
            return QLatin1String(a.aba);
    return {};
}

const QStringList& TF_Titulo_Pagar_Detalhe_Modalidade::caixasCodigoBarra()
{
    static const QStringList nomes = {
        QStringLiteral("ed_Codigo_Barra"),  QStringLiteral("edtCodBarHSBC"),     QStringLiteral("edtCodBarBB"),
        QStringLiteral("edtCodBarReal"),    QStringLiteral("edtCodBarUnb"),      QStringLiteral("edtCodBarCtb"),
        QStringLiteral("edtCodBarItau"),    QStringLiteral("edtCodBarSantander"), QStringLiteral("edtCodBarBradesco")};
    return nomes;
}

// The first nine names follow the banks in the order of caixasCodigoBarra(); the last four groups
// have no box in that list.
const QStringList& TF_Titulo_Pagar_Detalhe_Modalidade::gruposLeiaute()
{
    static const QStringList nomes = {
        QStringLiteral("rg_Linha_Barra"),        QStringLiteral("rgTipoLayoutHSBC"),
        QStringLiteral("rgTipoLayoutBB"),        QStringLiteral("rgTipoLayoutReal"),
        QStringLiteral("rgTipoLayoutUnb"),       QStringLiteral("rgTipoLayoutCtb"),
        QStringLiteral("rgTipoLayoutItau"),      QStringLiteral("rgTipoLayoutSantander"),
        QStringLiteral("rgTipoLayoutBradesco"),  QStringLiteral("RdGTipoLayoutSicoob"),
        QStringLiteral("RdGTipoLayoutTributosSicoob"),
        QStringLiteral("rgTipoLayoutSantanderCtaTriComCodigoBarra"),
        QStringLiteral("rgTipoLayoutBradescoCtaTriComCodigoBarra")};
    return nomes;
}

const QStringList& TF_Titulo_Pagar_Detalhe_Modalidade::pesquisasBancoFavorecido()
{
    static const QStringList nomes = {
        QStringLiteral("SpeedButton29"),  QStringLiteral("SpeedButton2"),       QStringLiteral("SpeedButton8"),
        QStringLiteral("psqBancoBB1"),    QStringLiteral("psqBancoReal1"),      QStringLiteral("psqBancoUnb1"),
        QStringLiteral("psqBancoCtb1"),   QStringLiteral("psqBancoItau1"),      QStringLiteral("psqBancoSantander1"),
        QStringLiteral("psqBancoBradesco")};
    return nomes;
}

// TIPO_PESSOA_FAVORECIDO, which grupoPessoaFavorecido() binds, is not in this list, so a lock
// driven by it alone leaves the person type open.
const QStringList& TF_Titulo_Pagar_Detalhe_Modalidade::colunasFavorecido()
{
    static const QStringList nomes = {
        QStringLiteral("CODIGO_BANCO_FORNECEDOR"),   QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"),
        QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_CONTA_FORNECEDOR"),
        QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"),   QStringLiteral("CONTA_CORRENTE_FORNECEDOR"),
        QStringLiteral("CNPJ_CPF_FAVORECIDO")};
    return nomes;
}

// `linhas` is kept by reference and its data source by pointer, so both must outlive the window.
// The data source is set in the initializer list because the edits created in the body bind to it.
TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(ui::Form* owner, TF_Titulo_Pagar* Registro,
                                                                       LinhasModalidadeTitulo& linhas)
    : frame::TF_DetailGrid2(owner, QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"))
    , Registro(Registro)
    , Linhas(linhas)
    , DS_Titulo_Modalidade(linhas.DS_Titulo_Modalidade)
{
    setCaption(QStringLiteral("Modalidade de Pagamento"));

    B_AtualizaCadForn = new ui::SpeedButton(ToolBar1, QStringLiteral("B_AtualizaCadForn"),
                                            QStringLiteral("&Atualizar Fornecedor"));
    B_AtualizaCadForn->setHint(QStringLiteral("Atualizar dados de conta corrente no cadastro do fornecedor"));
    B_Leitor = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"));
    B_Leitor->setHint(QStringLiteral("Possibilita configurar o Dispositivo Óptico (Leitor CodBar)"));

    pnlCabecalho = new ui::Panel(this, QStringLiteral("pnlCabecalho"));
    pnlCabecalho->setAlign(ui::Align::Top);
    pnlCabecalho->setBevelOuter(ui::Bevel::None);
    rotuloCampo(pnlCabecalho, "lblBancoModalidade", QStringLiteral("Banco"), 50);
    DBEdit2 = campoEdit(pnlCabecalho, "DBEdit2", "CODIGO_BANCO_MODALIDADE", DS_Titulo_Modalidade, 60);
    btnPesquisaBanco = new ui::SpeedButton(pnlCabecalho, QStringLiteral("btnPesquisaBanco"), QStringLiteral("..."));
    btnPesquisaBanco->setHint(QStringLiteral("Pesquisa Banco"));
    btnPesquisaBanco->setWidth(24);
    txtBancoModalidade = campoTexto(pnlCabecalho, "txtBancoModalidade", "BANCO_MODALIDADE", DS_Titulo_Modalidade, 320);
    btnCadastrarBancos = new ui::SpeedButton(pnlCabecalho, QStringLiteral("btnCadastrarBancos"),
                                             QStringLiteral("Cadastrar Bancos"));
    btnCadastrarBancos->setHint(QStringLiteral("Cadastrar Bancos"));
    pnlCabecalho->addSpace();
    btnCadastrarBancos->onClick = [this] { AbreCadastroBancos(this); };

    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);
    PageControl1->onChange = [this] { PageControl1Change(); };
    // The lookups come before the tabs so that the tab builders can bind to Q_Grid and the
    // queries.
    criaConsultas();
    criaTabBrasil();
    criaTabSantander();
    criaTabBanrisul();
    criaTabBradesco();
    criaTabBradescoCnab240();
    criaTabItau();
    criaTabReal();
    criaTabHsbc();
    criaTabUnibanco();
    criaTabSafra();
    criaTabSofisa();
    criaTabCitibank();
    criaTabSicoob();
    // The wiring starts once all the tabs exist, because it attaches handlers to controls the
    // calls above create.
    ligaBancos();
    ligaFormaLancamentoBB();
    ligaPix();
    ligaAbasBancos();
    criaLeitorCodBar();
    setSize(886, 629);
    // Done last, when controls, captions and size are final, so that the model registers the
    // finished window.
    estado.registraProjeto(*this);
}

// Tested against `this` so that destroying one window does not clear the pointer to another.
TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade()
{
    if (F_Titulo_Pagar_Detalhe_Modalidade == this)
        F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

// The name is read as Latin-1 and the caption as UTF-8, so accents belong in the caption only.
ui::TabSheet* TF_Titulo_Pagar_Detalhe_Modalidade::criaAba(const char* nome, const char* legenda)
{
    return new ui::TabSheet(PageControl1, QLatin1String(nome), QString::fromUtf8(legenda));
}

// The other names derive from `nome`: for "cbX" they are "lblcbX", "lblValorcbX" and
// "edtValorcbX", so `nome` must be unique in the window. The temporary byte arrays live until the
// end of each call, which keeps the constData() pointers valid.
ui::DBComboBox* TF_Titulo_Pagar_Detalhe_Modalidade::criaFormaLancamento(ui::Container* pai, const char* nome)
{
    rotuloCampo(pai, (QByteArray("lbl") + nome).constData(), QStringLiteral("Forma de Lançamento"), 130);
    auto* cb = new ui::DBComboBox(pai, QLatin1String(nome));
    cb->setDataSource(DS_Titulo_Modalidade);
    cb->setDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
    cb->setWidth(380);
    rotuloCampo(pai, (QByteArray("lblValor") + nome).constData(), QStringLiteral("Valor"), 50);
    campoEdit(pai, (QByteArray("edtValor") + nome).constData(), "VALOR", DS_Titulo_Modalidade, 110);
    pai->addSpace();
    pai->newRow();
    return cb;
}

ui::DBRadioGroup* TF_Titulo_Pagar_Detalhe_Modalidade::grupoPessoaFavorecido(ui::Control* pai, const QString& nome)
{
    auto* pessoa = new ui::DBRadioGroup(pai, nome, QStringLiteral("Pessoa"));
    pessoa->setItems({QStringLiteral("Física"), QStringLiteral("Jurídica")});
    // Paired with the items by position: "Física" stores "F", "Jurídica" stores "J". Both lists
    // have to change together.
    pessoa->values = {QStringLiteral("F"), QStringLiteral("J")};
    pessoa->setColumns(2);
    pessoa->setDataSource(DS_Titulo_Modalidade);
    pessoa->setDataField(QStringLiteral("TIPO_PESSOA_FAVORECIDO"));
    return pessoa;
}

// Lays out name, CNPJ/CPF and person type, then has criaContaFavorecido() build the bank and
// account fields. The bank edit is created in that call, so it is looked up by name afterwards to
// be returned.
ui::DBEdit* TF_Titulo_Pagar_Detalhe_Modalidade::criaFavorecido(ui::Container* pai, const QString& sufixo,
                                                              const char* editBanco, const char* botaoBanco)
{
    const auto nome = [&sufixo](const char* base) { return (QByteArray(base) + sufixo.toLatin1()); };
    rotuloCampo(pai, nome("lblFavorecido").constData(), QStringLiteral("Favorecido"), 130);
    campoEdit(pai, nome("edtRazaoFavorecido").constData(), "RAZAO_SOCIAL_FAVORECIDO", DS_Titulo_Modalidade, 300);
    rotuloCampo(pai, nome("lblCnpjFavorecido").constData(), QStringLiteral("CNPJ/CPF"), 70);
    campoEdit(pai, nome("edtCnpjFavorecido").constData(), "CNPJ_CPF_FAVORECIDO", DS_Titulo_Modalidade, 140);
    grupoPessoaFavorecido(pai, QString::fromLatin1(nome("rgPessoaFavorecido")));
    pai->addSpace();
    pai->newRow();
    criaContaFavorecido(pai, sufixo, editBanco, botaoBanco);
    return find<ui::DBEdit>(QLatin1String(editBanco));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    // Turns the GPS code table into one SELECT per code. Code goes in first; description and
    // document type then go in through a single arg() call, so a "%3" inside a description would
    // not be taken for a placeholder.
    const QStringList linhasGps = [] {
        QStringList l;
        for (const CodigoGps& g : codigosGps())
            l << QStringLiteral("SELECT %1 \"Código\", '%2' \"Descrição\", '%3' \"Tipo documento\" FROM DUAL")
                     .arg(g.codigo)
                     .arg(QString::fromUtf8(g.descricao), QLatin1String(g.tipoDocumento));
        return l;
    }();
    // Three codes would give three SELECTs joined by two UNION ALL. They are wrapped in a subquery
    // so that ORDER BY can use the quoted column names of the whole result.
    SQL_TipoDocUnb = QStringLiteral("SELECT /*PRG #6018 */ * FROM (\n") + linhasGps.join(QStringLiteral("\nUNION ALL\n"))
                     + QStringLiteral("\n) GPS ORDER BY \"Tipo documento\", \"Código\"");
    SQL_FilialCitiBank = sqlFiliaisCitibank();
    SQL_Boleto = QStringLiteral("SELECT /*PRG #6018 */ CAST(NULL AS VARCHAR(100)) DESCRICAO_CAMPO, "
                                "CAST(NULL AS VARCHAR(100)) VALOR_CAMPO, CAST(NULL AS VARCHAR(60)) NOME_CAMPO "
                                "WHERE 1 = 0");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaConsultas()
{
    // Creates a query and its data source, named by replacing the leading "Q" with "DS":
    // "Q_EmpresaLocal" gives "DS_EmpresaLocal". A name passed here must therefore start with "Q".
    const auto consulta = [this](const char* nome, const char16_t* sql) {
        auto* q = add(new db::Query(QLatin1String(nome)));
        q->setSql(db::sqlLines(sql));
        add(new db::DataSource(QStringLiteral("DS") + QLatin1String(nome).mid(1), q));
        return q;
    };
    Q_EmpresaLocal = consulta("Q_EmpresaLocal", uR"SQL(
SELECT /*PRG #6018 */ E.CGC, E.RAZAO_SOCIAL, E.TIPO_PESSOA
  FROM TALMO_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA
)SQL");
    // This query and the three after it take the same :CODIGO_BANCO parameter, which lets
    // AbreListasBanco() reopen them in one loop. They are only prepared here, not opened.
    Q_ModalidadePagFor = consulta("Q_ModalidadePagFor", uR"SQL(
SELECT /*PRG #6018 */ V.MODALIDADE_PAGAMENTO, V.DESCRICAO_MODALIDADE, V.CODIGO_BANCO, V.TIPO, V.EVIAR_OBSERVACAO
  FROM TALMO_FIN.V_DESCRICAO_MODALIDADE_PAGTO V
 WHERE V.CODIGO_BANCO = :CODIGO_BANCO
 ORDER BY V.DESCRICAO_MODALIDADE
)SQL");
    Q_FinalidadeDocPagto = consulta("Q_FinalidadeDocPagto", uR"SQL(
SELECT /*PRG #6018 */ V.FINALIDADE_DOC, V.DESCRICAO_FINALIDADE_DOC, V.CODIGO_BANCO
  FROM TALMO_FIN.V_FINALIDADE_DOC_PAGTO V
 WHERE V.CODIGO_BANCO = :CODIGO_BANCO
)SQL");
    Q_CompTipoServicoPagto = consulta("Q_CompTipoServicoPagto", uR"SQL(
SELECT /*PRG #6018 */ V.COMP_TIPO_SERVICO, V.DESCRICAO_COMP_TIPO_SERVICO, V.CODIGO_BANCO
  FROM TALMO_FIN.V_COMP_TIPO_SERVICO_PAGTO V
 WHERE V.CODIGO_BANCO = :CODIGO_BANCO
)SQL");
    Q_FinalidadeTedPagto = consulta("Q_FinalidadeTedPagto", uR"SQL(
SELECT /*PRG #6018 */ V.FINALIDADE_TED, V.DESCRICAO_FINALIDADE_TED, V.CODIGO_BANCO
  FROM TALMO_FIN.V_FINALIDADE_TED_PAGTO V
 WHERE V.CODIGO_BANCO = :CODIGO_BANCO
)SQL");
    // The slip field grid: rows built in memory, never written to the database.
    Q_Grid = add(new db::MemTable(QStringLiteral("Q_Grid")));
    Q_Grid->addField(QStringLiteral("DESCRICAO_CAMPO"), db::FieldType::String, 100);
    Q_Grid->addField(QStringLiteral("VALOR_CAMPO"), db::FieldType::String, 100);
    Q_Grid->addField(QStringLiteral("NOME_CAMPO"), db::FieldType::String, 60);
    // Aborts an insert that raises this event, so the user cannot add rows to the grid.
    Q_Grid->beforeInsert = [](db::Dataset&) { ui::abort(); };
    // Before and after each move the grid's current value reaches the line.
    Q_Grid->beforeScroll = [this](db::Dataset&) { SetaValorCampoBoleto(false); };
    Q_Grid->afterScroll = [this](db::Dataset&) { SetaValorCampoBoleto(false); };
    DS_Grid = add(new db::DataSource(QStringLiteral("DS_Grid"), Q_Grid));
}

// The row belongs to the title editor's query, not to the window: what is written through this
// reference is seen there too.
db::Query& TF_Titulo_Pagar_Detalhe_Modalidade::linha() const { return *Linhas.Q_Titulo_Modalidade; }

QString TF_Titulo_Pagar_Detalhe_Modalidade::campoLinha(const char* nome) const
{
    return linha().fieldByName(QLatin1String(nome)).asString();
}

// A window opened without a title (null Registro) counts as not being a refund.
bool TF_Titulo_Pagar_Detalhe_Modalidade::refundMode() const { return Registro && Registro->utiliza_devolucao == 1; }

void TF_Titulo_Pagar_Detalhe_Modalidade::aplicaEstado() { estado.aplica(*this); }

// Without an active MainTable, or for a bank that has no tab, the name stays empty: all bank tabs
// are hidden and the active page is not touched.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco()
{
    QString visivel;
    if (MainTable && MainTable->active())
        visivel = abaDoBanco(MainTable->fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger(),
                             leiaute_pagfor);
    // Compares tab names, not bank codes, because 237 has two tabs of which only one may show.
    for (const AbaBanco& a : abasBancos())
        estado.setVisivel(QLatin1String(a.aba), visivel == QLatin1String(a.aba));
    if (!visivel.isEmpty())
        estado.setPaginaAtiva(QStringLiteral("PageControl1"), visivel);
    // Visibility and active page are written to the model first and reach the controls here in one
    // go.
    aplicaEstado();
    // Emptied before MostraFormaLancamento() runs, so that no value kept for the previously shown
    // bank reaches it.
    V_ModalidadePagamento.clear();
    if (MainTable && MainTable->active()) {
        const int banco = MainTable->fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
        // Banrisul, Safra, Sofisa and SICOOB: the banks whose lookup lists are opened at this
        // point.
        if (banco == 41 || banco == 422 || banco == 637 || banco == 756)
            AbreListasBanco();
    }
    MostraFormaLancamento();
}

// Each query is closed before its parameter changes, so the open that follows reads the rows of
// the line's current bank rather than keeping those of the last one.
void TF_Titulo_Pagar_Detalhe_Modalidade::AbreListasBanco()
{
    const QVariant banco = linha().fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    for (db::Query* q : {Q_ModalidadePagFor, Q_FinalidadeDocPagto, Q_CompTipoServicoPagto, Q_FinalidadeTedPagto}) {
        q->close();
        q->paramByName(QStringLiteral("CODIGO_BANCO")).setValue(banco);
        q->open();
    }
}

// The Banco do Brasil step goes first, so the display rules work on the line as that step left it.
void TF_Titulo_Pagar_Detalhe_Modalidade::dbFormaLancamentoChange()
{
    AplicaFormaLancamentoBB();
    MostraFormaLancamento();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change() { MostraFormaLancamento(); }

// Returns true at once for any bank but 41. The launch form comes from the line, while clearing
// house, key type and key are read from the Banrisul controls themselves.
bool TF_Titulo_Pagar_Detalhe_Modalidade::verificaPixBanrisul()
{
    if (linha().fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger() != 41)
        return true;
    const QString forma = campoLinha("MODALIDADE_PAGAMENTO");
    const auto recusa = [](const QString& texto) {
        ui::messageBox(texto, kCaptionOpcaoNaoDisponivel, ui::mtInformation, ui::mbOK);
        return false;
    };
    // Item 2 of the clearing-house group is treated as PIX and is refused with any other launch
    // form. The reverse is not tested: a PIX transfer with another item goes on to the checks
    // below.
    if (rgpBanrisulCamaraCompensacao->itemIndex() == 2 && forma != kFormaPixTransferencia)
        return recusa(QStringLiteral(
            "Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""));
    if (forma == kFormaPixTransferencia) {
        const int tipo = ckb_Banrisul_tipo_chave_pix->itemIndex();
        if (tipo < 0)
            return recusa(QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o "
                                         "campo \"Tipo PIX\" prenchido! Por favor verifique"));
        // Items 0 to 3 need a key, and one made of blanks counts as empty. Item 4 passes without a
        // key; -1, no choice, was already refused above.
        if (tipo <= 3 && edt_Banrisul_chave_pix->text().trimmed().isEmpty())
            return recusa(QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o "
                                         "campo \"CHAVE PIX\" prenchido! Por favor verifique"));
    }
    return true;
}

// Only a QR-code line with text is checked; an empty text passes. The reason returned by
// ValidaBrCode() goes into the message, and the text stays as typed so that the user can correct
// it.
bool TF_Titulo_Pagar_Detalhe_Modalidade::verificaQrCodePix()
{
    const QString texto = campoLinha("PIX_QRCODE");
    if (campoLinha("MODALIDADE_PAGAMENTO") != kFormaPixQrCode || texto.isEmpty())
        return true;
    const QString motivo = ValidaBrCode(texto);
    if (motivo.isEmpty())
        return true;
    ui::messageDlg(mensagemBrCodeInvalido(motivo), ui::mtError, ui::mbOK);
    return false;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Grava()
{
    // The first refusal skips the second check, so one message shows at a time. The code relies on
    // abort() not returning: otherwise the base save would still run.
    if (!verificaPixBanrisul() || !verificaQrCodePix())
        ui::abort();
    TF_DetailGrid2::Grava();
}

// Splits the save in two: an ordinary line goes to the base class, a refund line is posted below.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick()
{
    const bool pix = campoLinha("MODALIDADE_PAGAMENTO") == kFormaPixTransferencia;
    // `verificaChavePix` is the member here, not the free function of that name. It is tested
    // first because calling an empty std::function throws.
    if (pix && verificaChavePix && !verificaChavePix())
        ui::abort();
    if (!refundMode()) {
        TF_DetailGrid2::B_GravaClick();
        return;
    }
    // On a refund the key check is called whatever the launch form, unlike the call above, which
    // is limited to PIX transfers.
    if (verificaChavePix && !verificaChavePix())
        ui::abort();
    // The refund line is posted without a transaction of its own, after the same checks as a save.
    if (!verificaPixBanrisul() || !verificaQrCodePix())
        ui::abort();
    ExecutaOnExit();
    db::Query& q = linha();
    try {
        if (q.state() == db::DatasetState::Insert || q.state() == db::DatasetState::Edit)
            q.post();
        // commitUpdates() is reached only when applyUpdates() did not throw, so changes that
        // failed to apply are not marked as done.
        q.applyUpdates();
        q.commitUpdates();
    } catch (...) {
        // If post() succeeded and applyUpdates() failed, the line is back in Browse; it is
        // reopened for editing so that the user can correct it. If post() itself failed and the
        // line is still in Insert or Edit, nothing is done. The record count keeps edit() off an
        // empty set.
        if (q.state() == db::DatasetState::Browse && q.active() && q.recordCount() > 0)
            q.edit();
        // Passed on so that the error is reported and close() below is skipped, which leaves the
        // window open.
        throw;
    }
    close();
}

} // namespace finance
