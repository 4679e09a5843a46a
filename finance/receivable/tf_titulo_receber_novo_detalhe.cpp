/*
 * Edits one receivable title on the current row of the register's list: the controls are bound to
 * the register's data source, and the helpers valor and grava read and write that same row, so no
 * second copy of the record exists here. The constructor builds the window and ties each look-up
 * to its exit and search handlers; FormCreate makes the helper windows and hooks the observation
 * rows into the save. FormShow then runs a fixed sequence in which parameters are read first,
 * EstadoCampos sets the basic field states and later steps narrow or widen them. Page changes
 * repeat part of those locks. The approval and instalment commands save pending changes before
 * they act, and closing the window puts the register's search back when they changed it.
 */
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/receivable/tf_acompanhamento_titulo_receber.h"
#include "finance/receivable/tf_gerar_parcelas_contas_receber.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe_instrucao.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/form_rows.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/tool_bar.h"

namespace finance {

// Set back to null by the destructor, but only when it still points to the editor being destroyed.
TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;

// The colours tell the user which fields take input, and are looked up by name at each call.
// editavel, travado and habilitado set state and colour together, so use these rather than setting
// one of the two alone.
QColor corEditavel() { return ui::colorFromName(QStringLiteral("clWindow")); }
QColor corTravado() { return ui::colorFromName(QStringLiteral("clBtnFace")); }
// The colour of the local company's field while an instruction locks it, in place of corTravado.
QColor corMenu() { return ui::colorFromName(QStringLiteral("clMenu")); }

namespace {

// Changes the read-only flag and the colour but not the enabled state. A field disabled by
// habilitado stays disabled after this call, which is why some callers also call setEnabled(true).
void editavel(ui::Control* c)
{
    c->setReadOnly(false);
    c->setColor(corEditavel());
}

// The field stays enabled, so it can still take the focus and its text can be selected. The search
// button beside a look-up field is not touched and needs its own call.
void travado(ui::Control* c)
{
    c->setReadOnly(true);
    c->setColor(corTravado());
}

// Enabled in the window colour or disabled in the button-face colour.
void habilitado(ui::Control* c, bool on)
{
    // Works on the enabled state only: a field that travado made read-only is still read-only
    // after being enabled here.
    c->setEnabled(on);
    c->setColor(on ? corEditavel() : corTravado());
}

// Creates an edit bound to one column of the title. The order of the calls is the order on the
// screen, with newRow starting the next line.
ui::DBEdit* dbEdit(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds, int largura = 90)
{
    auto* e = new ui::DBEdit(parent, QLatin1String(nome));
    e->setDataSource(ds);
    e->setDataField(QLatin1String(campo));
    e->setWidth(largura);
    return e;
}

// The date version of dbEdit, with one width for the date fields.
ui::DBDateEdit* dbData(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds)
{
    auto* e = new ui::DBDateEdit(parent, QLatin1String(nome));
    e->setDataSource(ds);
    e->setDataField(QLatin1String(campo));
    e->setWidth(100);
    return e;
}

ui::DBText* dbText(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds, int largura = 0)
{
    auto* t = new ui::DBText(parent, QLatin1String(nome));
    t->setDataSource(ds);
    t->setDataField(QLatin1String(campo));
    // A width of 0 leaves the control's own width in force.
    if (largura)
        t->setWidth(largura);
    return t;
}

// Callers keep the returned pointer where the caption or the visibility changes later, and drop it
// for fixed captions.
ui::Label* rotulo(ui::Control* parent, const char* nome, const QString& texto, int largura = 0)
{
    auto* l = new ui::Label(parent, QLatin1String(nome), texto);
    if (largura)
        l->setWidth(largura);
    return l;
}

} // namespace

// Builds every control once; the window is then reused for one title after another. What a title
// changes in captions, locks or visibility therefore has to be set again in FormShow or FormClose,
// or it would carry over to the next title.
TF_Titulo_Receber_Novo_Detalhe::TF_Titulo_Receber_Novo_Detalhe(TF_Titulo_Receber_Novo* Registro)
    : frame::TF_DetailGrid2(Registro, QStringLiteral("F_Titulo_Receber_Novo_Detalhe"))
    , Registro(Registro)
{
    setCaption(QStringLiteral("Detalhes do Título a Receber"));
    // The register must have created its data source by now, since the bound controls take it as
    // they are built.
    db::DataSource* ds = Registro->DS_Titulo_Receber;

    b_parcela = new ui::SpeedButton(ToolBar1, QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"));
    b_parcela->setHint(QStringLiteral("Gera as parcelas do Título"));
    b_parcela->onClick = [this] { b_parcelaClick(); };
    btnAprovacao = new ui::SpeedButton(ToolBar1, QStringLiteral("btnAprovacao"), QStringLiteral("Enviar Aprovação"));
    btnAprovacao->setHint(QStringLiteral("Enviar Título para Aprovação"));
    btnAprovacao->onClick = [this] { btnAprovacaoClick(); };

    // The company parameter is bound by AbreParametros from the title's own company, not from the
    // company in use.
    Q_Parametros = add(new db::Query(QStringLiteral("Q_Parametros")));
    Q_Parametros->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4050*/ P.*"),
        QStringLiteral("  FROM TALMO_FIN.PARAMETROS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });
    // Bound and opened by FormShow with the title's company.
    Q_ParametrosVendas = add(new db::Query(QStringLiteral("Q_ParametrosVendas")));
    Q_ParametrosVendas->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4050*/ P.DESCONTO_ABATIMENTO_BOLETO, P.CODIGO_INSTRUCAO_CANCELAMENTO"),
        QStringLiteral("  FROM TALMO_VEN.PARAMETROS P"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });
    Q_DocumentoOrigem = add(new db::Query(QStringLiteral("Q_DocumentoOrigem")));
    Q_DocumentoOrigem->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4050*/ V.NUMERO_DOCUMENTO"),
        QStringLiteral("  FROM TALMO_FIN.V_RELACIONAMENTO_TITULO_RECEB V"),
        QStringLiteral(" WHERE V.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
    });
    // The inner SELECT sums what exchange contracts settled for the title. A sum without grouping
    // gives one row even when nothing was settled, and COALESCE turns its null into 0. With a
    // total of 1000, 400 settled and a quotation of 5, the open value is 600 and its conversion
    // 3000. The day's quotation falls back to yesterday's when today's is absent or zero.
    // VALOR_CAMBIO takes the value handed in for origin F, when there is one.
    Q_Cotacao = add(new db::Query(QStringLiteral("Q_Cotacao")));
    Q_Cotacao->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4050*/"),
        QStringLiteral("       COALESCE(X.LIQUIDADO, 0) VALOR_LIQUIDADO_CONVERSAO,"),
        QStringLiteral(
            "       COALESCE(CAST(:VALOR_TOTAL AS NUMERIC) - COALESCE(X.LIQUIDADO, 0), 0) VALOR_ABERTO_CONVERSAO,"),
        QStringLiteral(
            "       COALESCE(ROUND((CAST(:VALOR_TOTAL AS NUMERIC) - COALESCE(X.LIQUIDADO, 0)) * CAST(:COTACAO_HOJE AS NUMERIC), 2), 0) VALOR_LIQUIDADO,"),
        QStringLiteral(
            "       COALESCE(ROUND(COALESCE(CAST(:VALOR_LIQUIDO_E1 AS NUMERIC), 0) * CAST(:COTACAO_HOJE AS NUMERIC), 2), 0) VALOR_LIQE1_CONVERSAO,"),
        QStringLiteral(
            "       COALESCE(ROUND(COALESCE(CAST(:VALOR_LIQUIDO_E2 AS NUMERIC), 0) * CAST(:COTACAO_HOJE AS NUMERIC), 2), 0) VALOR_LIQE2_CONVERSAO,"),
        QStringLiteral(
            "       CASE WHEN :ORIGEM = 'F' THEN COALESCE(CAST(:VALOR AS NUMERIC), TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(:HOJE AS TIMESTAMP)))"),
        QStringLiteral(
            "            ELSE TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(:HOJE AS TIMESTAMP)) END VALOR_CAMBIO,"),
        QStringLiteral(
            "       CASE WHEN COALESCE(TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(:HOJE AS TIMESTAMP)), 0) = 0"),
        QStringLiteral("            THEN TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(CURRENT_DATE - 1 AS TIMESTAMP))"),
        QStringLiteral(
            "            ELSE TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(:HOJE AS TIMESTAMP)) END COTACAO_HOJE"),
        QStringLiteral("  FROM (SELECT SUM(MCC.VALOR) LIQUIDADO"),
        QStringLiteral("          FROM TALMO_FIN.RECEBIMENTO_FATURA RF"),
        QStringLiteral(
            "          JOIN TALMO_FIN.MOVIMENTO_CONTRATO_CAMBIO MCC ON MCC.ID_MOVIMENTO_CONTRATO_CAMBIO = RF.ID_MOVIMENTO_CONTRATO_CAMBIO"),
        QStringLiteral(
            "          JOIN TALMO_FIN.CONTRATO_CAMBIO CCB ON CCB.ID_CONTRATO_CAMBIO = MCC.ID_CONTRATO_CAMBIO"),
        QStringLiteral("         WHERE RF.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER) X"),
    });
    // Feeds the index list of the "Lucros e Perdas" tab through DS_Indice.
    Q_Indice = add(new db::Query(QStringLiteral("Q_Indice")));
    Q_Indice->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4050*/ CODIGO_INDICE, DESCRICAO FROM TALMO_FIN.INDICE ORDER BY DESCRICAO"),
    });
    DS_Indice = add(new db::DataSource(QStringLiteral("DS_Indice")));
    DS_Indice->setDataSet(Q_Indice);

    // --- header
    auto* cab = new ui::Panel(this, QStringLiteral("pnlCabecalho"));
    cab->setAlign(ui::Align::Top);
    cab->setBevelOuter(ui::Bevel::None);
    rotulo(cab, "lblNumero", QStringLiteral("Número"), 60);
    edtNumeroTitulo = dbEdit(cab, "edtNumeroTitulo", "NUMERO_TITULO", ds, 120);
    rotulo(cab, "lblChave", QStringLiteral("Chave"));
    txtChave = dbText(cab, "txtChave", "CHAVE", ds, 80);
    cab->addSpace();
    cab->newRow();
    rotulo(cab, "lblLocal", QStringLiteral("Local"), 60);
    // campo creates the code edit, the search button and the name label in one go. Their exit and
    // search handlers are attached further down by liga.
    fldEmpresaLocal = campo(cab, "edtEmpresaLocal", "b_Local", "txtEmpresaLocal", "CODIGO_EMPRESA_LOCAL",
                            "RAZAO_SOCIAL_EMPRESA_ORIGEM");
    rotulo(cab, "lblEmpresa", QStringLiteral("Empresa"), 110);
    fldEmpresa = campo(cab, "edtEmpresa", "b_empresa", "txtEmpresa", "CODIGO_EMPRESA", "RAZAO_SOCIAL_EMPRESA");
    cab->newRow();
    rotulo(cab, "lblEspecie", QStringLiteral("Espécie"), 60);
    fldEspecie = campo(cab, "edtEspecie", "B_Especie", "txtEspecie", "CODIGO_ESPECIE", "DESCRICAO_ESPECIE_TITULO");
    rotulo(cab, "lblEspecieCobranca", QStringLiteral("Espécie Cobrança"), 110);
    fldEspecieCobranca = campo(cab, "edtEspecieCobranca", "b_Especie_Cobranca", "txtEspecieCobranca",
                               "ID_ESPECIE_COBRANCA", "DESCRICAO_ESPECIE_COBRANCA");
    cab->newRow();
    rotulo(cab, "lblCliente", QStringLiteral("Cliente"), 60);
    fldCliente = campo(cab, "edtCliente", "b_cliente", "txtCliente", "CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE");
    rotulo(cab, "lblCnpjTitulo", QStringLiteral("CNPJ"), 40);
    lblCnpj = rotulo(cab, "lblCnpj", QString(), 130);
    cab->newRow();
    rotulo(cab, "lblCedente", QStringLiteral("Cedente"), 60);
    fldCedente = campo(cab, "edtCedente", "btnCedente", "txtCedente", "CODIGO_CEDENTE", "RAZAO_SOCIAL_CEDENTE");
    rotulo(cab, "lblEmitente", QStringLiteral("Emitente"), 110);
    fldEmitente = campo(cab, "edtEmitente", "b_emitente", "txtEmitente", "CODIGO_CLIENTE_EMITENTE", "EMITENTE");
    cab->newRow();
    rotulo(cab, "lblAgente", QStringLiteral("Agente"), 60);
    fldRepresentante = campo(cab, "edtRepresentante", "b_representante", "txtRepresentante", "CODIGO_REPRESENTANTE",
                             "RAZAO_SOCIAL_REPRESENTANTE");
    // Kept because FormShow changes this caption to "Conta Contábil" when the chart of accounts is
    // unified.
    lblEmpenho = rotulo(cab, "lblEmpenho", QStringLiteral("Empenho"), 110);
    fldEmpenho = campo(cab, "edtEmpenho", "b_empenho", "txtEmpenho", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO");
    cab->newRow();
    lblObjetoCusto = rotulo(cab, "lblObjetoCusto", QStringLiteral("Objeto Custo"), 60);
    fldObjetoCusto = campo(cab, "edtObjetoCusto", "b_objeto_custo", "txtObjetoCusto", "CODIGO_OBJETO_CUSTO",
                           "DESCRICAO_OBJETO_CUSTO");
    cab->newRow();
    rotulo(cab, "lblBanco", QStringLiteral("Banco"), 60);
    fldBanco = campo(cab, "edtBanco", "b_banco", "txtBanco", "CODIGO_BANCO", "NOME_BANCO");
    lblContaCorrente = rotulo(cab, "lblContaCorrente", QStringLiteral("Conta Corrente"), 110);
    fldContaCorrente =
        campo(cab, "edtContaCorrente", "b_conta_corrente", "txtContaCorrente", "NUMERO_CONTA", "NOME_CONTA_CORRENTE");
    cab->newRow();
    // The choices are not given here: PreencheOrigem fills captions and stored values in
    // FormCreate, because one of them depends on a setting.
    rgOrigem = new ui::DBRadioGroup(cab, QStringLiteral("rgOrigem"), QStringLiteral("Origem"));
    rgOrigem->setColumns(7);
    rgOrigem->setDataSource(ds);
    rgOrigem->setDataField(QStringLiteral("ORIGEM"));
    rgOrigem->onClick = [this] { rgOrigemChange(); };
    lblDocumentoOrigem = rotulo(cab, "lblDocumentoOrigem", QStringLiteral("Documento Origem"));
    // Not bound to the title's row: AbreDocumentoOrigem writes the caption from its own query.
    txtDocumentoOrigem = rotulo(cab, "txtDocumentoOrigem", QString(), 100);
    lblDocumentoOrigem->setVisible(false);
    txtDocumentoOrigem->setVisible(false);
    auto* usuarios = new ui::GroupBox(cab, QStringLiteral("gbUsuarios"), QStringLiteral("Usuários"));
    rotulo(usuarios, "lblCriacao", QStringLiteral("Criação"));
    txtUsuarioCriacao = dbText(usuarios, "txtUsuarioCriacao", "USUARIO_CRIACAO", ds, 90);
    dbText(usuarios, "txtDataCriacao", "DATA_CRIACAO", ds, 130);
    usuarios->newRow();
    // Kept because PintaSituacaoAprovacao turns it into "Reprovação" for a refused title.
    lblAprovacao = rotulo(usuarios, "lblAprovacao", QStringLiteral("Aprovação"));
    txtUsuarioAprovacao = dbText(usuarios, "txtUsuarioAprovacao", "USUARIO_APROVA", ds, 90);
    dbText(usuarios, "txtDataAprovacao", "DATA_APROVA", ds, 130);

    // --- bottom panels
    pnlAprovacao = new ui::Panel(this, QStringLiteral("pnlAprovacao"));
    pnlAprovacao->setAlign(ui::Align::Bottom);
    pnlAprovacao->setHeight(24);
    // The text of the status; the panel's colour behind it comes from PintaSituacaoAprovacao.
    dbText(pnlAprovacao, "txtSituacaoAprovacao", "DESCRICAO_SITUACAO_APROVACAO", ds);
    pnlCorrespondente = new ui::Panel(this, QStringLiteral("pnlCorrespondente"));
    pnlCorrespondente->setBevelOuter(ui::Bevel::None);
    pnlCorrespondente->setAlign(ui::Align::Bottom);
    rotulo(pnlCorrespondente, "lblBancoCorrespondente", QStringLiteral("Banco Correspondente"));
    dbText(pnlCorrespondente, "txtBancoCorrespondente", "BANCO_CORRESPONDENTE", ds, 50);
    dbText(pnlCorrespondente, "txtNomeBancoCorrespondente", "NOME_BANCO_CORRESPONDENTE", ds, 200);
    rotulo(pnlCorrespondente, "lblContaCorrespondente", QStringLiteral("Conta"));
    dbText(pnlCorrespondente, "txtContaCorrespondente", "NUMERO_CONTA_CORRES", ds, 80);
    dbText(pnlCorrespondente, "txtNomeContaCorrespondente", "NOME_CONTA_CORRES", ds, 200);
    // FormShow shows this panel when the title has a correspondent account.
    pnlCorrespondente->setVisible(false);

    // --- tabs
    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);
    // Several tabs read their data only when they are opened, through this handler.
    PageControl1->onChange = [this] { PageControl1Change(); };
    tsDocumento = new ui::TabSheet(PageControl1, QStringLiteral("tsDocumento"), QStringLiteral("Documento"));
    tsInstrucoes = new ui::TabSheet(PageControl1, QStringLiteral("tsInstrucoes"), QStringLiteral("Instruções"));
    tsBoleto = new ui::TabSheet(PageControl1, QStringLiteral("tsBoleto"), QStringLiteral("Boleto"));
    tsNegociacao = new ui::TabSheet(PageControl1, QStringLiteral("tsNegociacao"), QStringLiteral("Negociação"));
    tsHistoricoRecebimento = new ui::TabSheet(PageControl1, QStringLiteral("tsHistoricoRecebimento"),
                                              QStringLiteral("Histórico Recebimento"));
    tsConversao = new ui::TabSheet(PageControl1, QStringLiteral("tsConversao"), QStringLiteral("Conversão"));
    tsSerasa = new ui::TabSheet(PageControl1, QStringLiteral("tsSerasa"), QStringLiteral("Serasa/PEFIN"));
    tsLucrosPerdas =
        new ui::TabSheet(PageControl1, QStringLiteral("tsLucrosPerdas"), QStringLiteral("Lucros e Perdas"));
    tsObservacoes = new ui::TabSheet(PageControl1, QStringLiteral("tsObservacoes"), QStringLiteral("Observações"));
    tsComentarios = new ui::TabSheet(PageControl1, QStringLiteral("tsComentarios"), QStringLiteral("Comentários"));
    tsComissao = new ui::TabSheet(PageControl1, QStringLiteral("tsComissao"), QStringLiteral("Comissão"));
    tsHistCancelamentoBaixa = new ui::TabSheet(PageControl1, QStringLiteral("tsHistCancelamentoBaixa"),
                                               QStringLiteral("Hist. Cancelamento Baixa"));

    // "Documento"
    ui::TabSheet* d = tsDocumento;
    lblEmissao = rotulo(d, "lblEmissao", QStringLiteral("Emissão"), 120);
    edtDataEmissao = dbData(d, "edtDataEmissao", "DATA_EMISSAO", ds);
    rotulo(d, "lblVencimentoOriginal", QStringLiteral("Vencimento Original"), 120);
    edtVencimentoOriginal = dbData(d, "edtVencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", ds);
    edtVencimentoOriginal->onExit = [this] { VencimentoOriginalExit(); };
    rotulo(d, "lblVencimento", QStringLiteral("Vencimento"), 80);
    edtVencimento = dbData(d, "edtVencimento", "DATA_VENCIMENTO", ds);
    edtVencimento->onExit = [this] { VencimentoExit(); };
    d->addSpace();
    d->newRow();
    // The currency's row right after the dates: leaving the first due date of a new title goes to it, and Tab
    // goes on through the value and the charges.
    rotulo(d, "lblMoeda", QStringLiteral("Moeda"), 120);
    fldIndice = campo(d, "edtIndice", "b_indice", "txtIndice", "CODIGO_INDICE", "DESCRICAO_INDICE");
    rotulo(d, "lblValorAtualizado", QStringLiteral("Valor Atualizado"));
    edtValorAtualizado = dbEdit(d, "edtValorAtualizado", "VALOR_ATUALIZADO", ds, 100);
    // A computed value, for display only.
    edtValorAtualizado->setReadOnly(true);
    txtCifraAtualizado = dbText(d, "txtCifraAtualizado", "CIFRA_MOEDA_NACIONAL", ds, 30);
    d->addSpace();
    d->newRow();
    rotulo(d, "lblValor", QStringLiteral("Valor"), 120);
    edtValor = dbEdit(d, "edtValor", "VALOR", ds, 100);
    edtValor->onExit = [this] { ValorExit(); };
    txtCifraValor = dbText(d, "txtCifraValor", "CIFRA_MOEDA_NACIONAL", ds, 30);
    rotulo(d, "lblMulta", QStringLiteral("Multa"), 120);
    edtMulta = dbEdit(d, "edtMulta", "MULTA", ds);
    // The name lblMora and the others of this tab are also looked up by text further down, so keep
    // names and creation in step.
    rotulo(d, "lblMora", QStringLiteral("Mora Diária"), 80);
    edtMora = dbEdit(d, "edtMora", "MORA_DIARIA", ds);
    d->addSpace();
    d->newRow();
    rotulo(d, "lblDesconto", QStringLiteral("Desconto"), 120);
    edtDesconto = dbEdit(d, "edtDesconto", "DESCONTO", ds);
    edtDesconto->onEnter = [this] { DescontoEnter(); };
    edtDesconto->onExit = [this] { DescontoExit(); };
    rotulo(d, "lblDataDesconto", QStringLiteral("%  até"), 120);
    edtDataDesconto = dbData(d, "edtDataDesconto", "DATA_DESCONTO", ds);
    rotulo(d, "lblAbatimento", QStringLiteral("Abatimento"), 80);
    edtAbatimento = dbEdit(d, "edtAbatimento", "ABATIMENTO", ds);
    edtAbatimento->setReadOnly(true);
    rotulo(d, "lblDespesas", QStringLiteral("Despesas"));
    edtDespesas = dbEdit(d, "edtDespesas", "DESPESAS", ds);
    d->addSpace();
    d->newRow();
    rotulo(d, "lblNumeroTituloBanco", QStringLiteral("Nº Título Banco"), 120);
    edtNumeroTituloBanco = dbEdit(d, "edtNumeroTituloBanco", "NUMERO_TITULO_BANCO", ds, 120);
    edtNumeroTituloBanco->setEnabled(false);
    rotulo(d, "lblNossoNumeroCorrespondente", QStringLiteral("Nº Título Banco Correspondente"));
    edtNossoNumeroCorrespondente = dbEdit(d, "edtNossoNumeroCorrespondente", "NOSSO_NUMERO_BCOCORRESPONDENTE", ds, 120);
    edtNossoNumeroCorrespondente->setReadOnly(true);
    d->addSpace();
    d->newRow();
    lblCotacaoDia = rotulo(d, "lblCotacaoDia", QStringLiteral("Cotação Dia"), 120);
    txtCotacaoDia = dbText(d, "txtCotacaoDia", "COTACAO_DIA", ds, 200);
    rotulo(d, "lblCotacaoEmissao", QStringLiteral("Cotação Dia Emissão"));
    txtCotacaoEmissao = dbText(d, "txtCotacaoEmissao", "COTACAO_EMISSAO", ds, 200);
    d->addSpace();
    d->newRow();
    rotulo(d, "lblFechamentoCambio", QStringLiteral("Fechamento Câmbio"), 120);
    edtDataFechamentoCambio = dbData(d, "edtDataFechamentoCambio", "DATA_FECHAMENTO_CAMBIO", ds);
    edtValorFechamentoCambio = dbEdit(d, "edtValorFechamentoCambio", "VALOR_FECHAMENTO_CAMBIO", ds, 100);
    edtValorFechamentoCambio->onExit = [this] { DescontoExit(); };
    rotulo(d, "lblDataBaixaPerda", QStringLiteral("Data Baixa Perda"));
    edtDataBaixaPerda = dbEdit(d, "edtDataBaixaPerda", "DATA_BAIXA_PERDA", ds, 100);
    edtDataBaixaPerda->setReadOnly(true);
    d->addSpace();
    d->newRow();
    rotulo(d, "lblNotaSaida", QStringLiteral("Nota Saída"), 120);
    edtNotaSaida = dbEdit(d, "edtNotaSaida", "NOTA_SAIDA", ds);
    rotulo(d, "lblEspecieNota", QStringLiteral("Espécie"));
    edtEspecieNota = dbEdit(d, "edtEspecieNota", "ESPECIE_NOTA", ds, 50);
    rotulo(d, "lblSerieNota", QStringLiteral("Série"));
    edtSerieNota = dbEdit(d, "edtSerieNota", "SERIE_NOTA", ds, 50);
    for (ui::DBEdit* e : {edtNotaSaida, edtEspecieNota, edtSerieNota}) {
        e->setReadOnly(true);
        e->onChange = [this] { ContaCorrenteChange(); };
        e->onExit = [this] { ContaCorrenteExit(); };
        e->onKeyDown = [this](int& key, ui::ShiftState) {
            if (fldContaCorrente->button()->enabled())
                frame::runSearchOnF3(key, fldContaCorrente->button());
        };
    }
    pnlNotaEntrada = new ui::Panel(d, QStringLiteral("pnlNotaEntrada"));
    pnlNotaEntrada->setBevelOuter(ui::Bevel::None);
    rotulo(pnlNotaEntrada, "lblNotaEntrada", QStringLiteral("Nota Entrada"));
    dbEdit(pnlNotaEntrada, "edtNotaEntrada", "NOTA_ENTRADA", ds)->setReadOnly(true);
    rotulo(pnlNotaEntrada, "lblEspecieEntrada", QStringLiteral("Espécie"));
    dbEdit(pnlNotaEntrada, "edtEspecieEntrada", "ESPECIE", ds, 50)->setReadOnly(true);
    rotulo(pnlNotaEntrada, "lblSerieEntrada", QStringLiteral("Série"));
    dbEdit(pnlNotaEntrada, "edtSerieEntrada", "SERIE", ds, 50)->setReadOnly(true);
    // FormActivate shows the panel when the title carries an entry note.
    pnlNotaEntrada->setVisible(false);
    d->addSpace();
    d->newRow();
    rotulo(d, "lblObservacao", QStringLiteral("Observação"), 120);
    memObservacao = new ui::DBMemo(d, QStringLiteral("memObservacao"));
    memObservacao->setDataSource(ds);
    memObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    memObservacao->setAlign(ui::Align::Client);
    // the first column as wide as its widest caption
    std::vector<ui::Label*> primeiraColuna;
    // The labels are found by name, so one renamed above has to be renamed in this list as well.
    for (const char* n : {"lblEmissao", "lblMoeda", "lblValor", "lblDesconto", "lblNumeroTituloBanco", "lblCotacaoDia",
                          "lblFechamentoCambio", "lblNotaSaida", "lblObservacao"})
        primeiraColuna.push_back(find<ui::Label>(QLatin1String(n)));
    ui::FormRows::alignColumn(primeiraColuna);

    // "Lucros e Perdas"
    ui::TabSheet* lp = tsLucrosPerdas;
    rotulo(lp, "lblDataLucroPerda", QStringLiteral("Data"), 60);
    edtDataLucroPerda = dbData(lp, "edtDataLucroPerda", "DATA_LUCRO_PERDA", ds);
    lp->newRow();
    rotulo(lp, "lblIndiceLucroPerda", QStringLiteral("Índice"), 60);
    cbIndiceLucroPerda = new ui::DBLookupComboBox(lp, QStringLiteral("cbIndiceLucroPerda"));
    cbIndiceLucroPerda->setListSource(DS_Indice);
    cbIndiceLucroPerda->setKeyField(QStringLiteral("CODIGO_INDICE"));
    cbIndiceLucroPerda->setListField(QStringLiteral("DESCRICAO"));
    cbIndiceLucroPerda->setDataSource(ds);
    // The chosen index goes into the title's own loss column, apart from the currency of the title
    // in CODIGO_INDICE.
    cbIndiceLucroPerda->setDataField(QStringLiteral("CODIGO_INDICE_LUCRO_PERDA"));
    cbIndiceLucroPerda->setWidth(200);
    cbIndiceLucroPerda->onExit = [this] { IndiceLucroPerdaExit(); };
    lp->newRow();
    rotulo(lp, "lblValorLucroPerda", QStringLiteral("Valor"), 60);
    edtValorLucroPerda = dbEdit(lp, "edtValorLucroPerda", "VALOR_LUCRO_PERDA", ds, 100);
    lp->newRow();
    lp->addSpace();

    // "Histórico Recebimento": the settlements above (with the related-data tabs), the totals panel at the foot
    pnlRecebimentos = new ui::Panel(tsHistoricoRecebimento, QStringLiteral("pnlRecebimentos"));
    pnlRecebimentos->setBevelOuter(ui::Bevel::None);
    pnlRecebimentos->setAlign(ui::Align::Client);
    pnlTotais = new ui::Panel(tsHistoricoRecebimento, QStringLiteral("pnlTotais"));
    pnlTotais->setAlign(ui::Align::Bottom);
    // Lays the groups for national currency, quotation and foreign currency side by side, so that
    // their rows can be read across.
    pnlTotais->setFlow(ui::Flow::Horizontal);
    gbNacional = new ui::GroupBox(pnlTotais, QStringLiteral("gbNacional"), QStringLiteral("Moeda Nacional"));
    rotulo(gbNacional, "lblOriginal", QStringLiteral("Original"), 110);
    dbText(gbNacional, "txtValorConvertido", "VALOR_CONVERTIDO", ds, 90);
    gbNacional->newRow();
    lblEmAberto = rotulo(gbNacional, "lblEmAberto", QStringLiteral("Em Aberto"), 110);
    dbText(gbNacional, "txtValorAberto", "VALOR_ABERTO", ds, 90);
    gbNacional->newRow();
    rotulo(gbNacional, "lblAtualizado", QStringLiteral("Atualizado"), 110);
    dbText(gbNacional, "txtValorAtualizadoTotal", "VALOR_ATUALIZADO", ds, 90);
    gbNacional->newRow();
    lblLiquidado = rotulo(gbNacional, "lblLiquidado", QStringLiteral("Liquidado"), 110);
    // A plain label, like the other settled amounts below: the sums are not columns of the title's
    // row and have to be written as captions.
    txtLiquidadoN = rotulo(gbNacional, "txtLiquidadoN", QString(), 90);
    gbNacional->newRow();
    lblLiquidadoE1 = rotulo(gbNacional, "lblLiquidadoE1", QStringLiteral("Liquidado"), 110);
    txtLiquidadoE1 = rotulo(gbNacional, "txtLiquidadoE1", QString(), 90);
    gbNacional->newRow();
    lblLiquidadoE2 = rotulo(gbNacional, "lblLiquidadoE2", QStringLiteral("Liquidado"), 110);
    txtLiquidadoE2 = rotulo(gbNacional, "txtLiquidadoE2", QString(), 90);
    gbCambio = new ui::GroupBox(pnlTotais, QStringLiteral("gbCambio"), QStringLiteral("Cotação"));
    dbText(gbCambio, "txtCotacaoHoje", "COTACAO_HOJE", ds, 70);
    gbCambio->newRow();
    dbText(gbCambio, "txtCotacaoHoje2", "COTACAO_HOJE", ds, 70);
    gbCambio->newRow();
    dbText(gbCambio, "txtValorCambio", "VALOR_CAMBIO", ds, 70);
    gbEstrangeiro = new ui::GroupBox(pnlTotais, QStringLiteral("gbEstrangeiro"));
    lblCifraEstrangeira = rotulo(gbEstrangeiro, "lblCifraEstrangeira", QStringLiteral("U$"));
    gbEstrangeiro->newRow();
    dbText(gbEstrangeiro, "txtValorTotalConvertido", "VALOR_TOTAL_CONVERTIDO", ds, 80);
    gbEstrangeiro->newRow();
    dbText(gbEstrangeiro, "txtValorAtualizadoDolar", "VALOR_ATUALIZADO_DOLAR", ds, 80);
    gbEstrangeiro->newRow();
    dbText(gbEstrangeiro, "txtValorAbertoDolar", "VALOR_ABERTO_DOLAR", ds, 80);
    gbEstrangeiro->newRow();
    txtLiquidadoDolar = rotulo(gbEstrangeiro, "txtLiquidadoDolar", QString(), 80);
    // Both groups start hidden, which leaves the national currency group alone in the panel.
    gbCambio->setVisible(false);
    gbEstrangeiro->setVisible(false);

    // "Boleto": the five buttons (their actions and the two slip tabs' lists: criaAbasBoleto)
    auto* botoesBoleto = new ui::Panel(tsBoleto, QStringLiteral("pnlBotoesBoleto"));
    botoesBoleto->setAlign(ui::Align::Top);
    btnVisualiza = new ui::SpeedButton(botoesBoleto, QStringLiteral("btnVisualiza"), QStringLiteral("Visualiza"));
    btnEnvia = new ui::SpeedButton(botoesBoleto, QStringLiteral("btnEnvia"), QStringLiteral("Envia"));
    btnAtualizar = new ui::SpeedButton(botoesBoleto, QStringLiteral("btnAtualizar"), QStringLiteral("Atualizar"));
    btnSubstituir = new ui::SpeedButton(botoesBoleto, QStringLiteral("btnSubstituir"), QStringLiteral("Substituir"));
    btnComplementar =
        new ui::SpeedButton(botoesBoleto, QStringLiteral("btnComplementar"), QStringLiteral("Complementar"));
    botoesBoleto->addSpace();

    // the header's own handlers over the look-up defaults
    const auto liga = [](frame::LookupField* f, std::function<void()> saida, std::function<void()> pesquisa) {
        // Replaces the look-up's handlers with those of this window. They are plain assignments,
        // so a later one on the same event wins, as the extra onEnter and onChange lines below add
        // events that are not set here.
        f->edit()->onExit = saida;
        f->button()->onClick = pesquisa;
        ui::SpeedButton* b = f->button();
        f->edit()->onKeyDown = [b](int& key, ui::ShiftState) {
            // F3 runs the search only while the button is enabled. Disabling the button is
            // therefore enough to close both ways into the search.
            if (b->enabled())
                frame::runSearchOnF3(key, b);
        };
    };
    // The inner join leaves out clients that have no entity in V_ENTIDADE. WORDSEARCH is compared
    // with the name in upper case.
    const QStringList sqlCliente{
        QStringLiteral(
            "SELECT /*PRG #4050*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", C.CGC \"CGC\""),
        QStringLiteral("  FROM TALMO_FIN.CLIENTE C"),
        QStringLiteral("  JOIN TALMO_VEN.V_ENTIDADE VE ON VE.ID_ENTIDADE = C.ID_ENTIDADE"),
        QStringLiteral(" WHERE UPPER(C.RAZAO_SOCIAL) LIKE :WORDSEARCH"),
    };
    // The search is given the same ClienteExit that runs when the field is left, so a picked
    // client and a typed one go through the same rules. The 2 is the position of the code in the
    // SELECT above.
    liga(
        fldCliente, [this] { ClienteExit(); },
        [this, sqlCliente] { PesquisaCampo(fldCliente, sqlCliente, {}, 2, [this] { ClienteExit(); }); });
    liga(
        fldCedente, [this] { CedenteExit(); },
        [this, sqlCliente] { PesquisaCampo(fldCedente, sqlCliente, {}, 2, [this] { CedenteExit(); }); });
    // The same source as the client search but without the CGC column.
    const QStringList sqlEmitente{
        QStringLiteral("SELECT /*PRG #4050*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\""),
        QStringLiteral("  FROM TALMO_FIN.CLIENTE C"),
        QStringLiteral("  JOIN TALMO_VEN.V_ENTIDADE VE ON VE.ID_ENTIDADE = C.ID_ENTIDADE"),
        QStringLiteral(" WHERE UPPER(C.RAZAO_SOCIAL) LIKE :WORDSEARCH"),
    };
    liga(
        fldEmitente, [this] { EmitenteExit(); },
        [this, sqlEmitente] { PesquisaCampo(fldEmitente, sqlEmitente, {}, 2, [this] { EmitenteExit(); }); });
    liga(
        fldRepresentante, [this] { RepresentanteExit(); },
        [this] {
            // Built at the click and not with the window, because both the setting and the client
            // of the title can differ from one search to the next.
            QStringList sql{
                QStringLiteral(
                    "SELECT /*PRG #4050*/ R.RAZAO_SOCIAL \"Razão Social\", R.CODIGO_REPRESENTANTE \"Código\""),
                QStringLiteral("  FROM TALMO_FIN.REPRESENTANTE R"),
                QStringLiteral("  JOIN TALMO_VEN.V_ENTIDADE VE ON VE.ID_ENTIDADE = R.ID_ENTIDADE"),
                QStringLiteral(" WHERE UPPER(R.RAZAO_SOCIAL) LIKE :WORDSEARCH"),
            };
            QVariantMap p;
            // With the setting at 1, only agents related to the title's client are offered. The
            // condition can be appended as AND because the statement already ends in its WHERE
            // clause.
            if (frame::ValorConfiguracao(QStringLiteral("FILTRA_AGENTE_TITULO_RECEBER")).toDouble() == 1) {
                sql << QStringLiteral("   AND EXISTS (SELECT 1 FROM TALMO_FIN.CLIENTE_REPRESENTANTE CR")
                    << QStringLiteral("                WHERE CR.CODIGO_CLIENTE = :CLIENTE")
                    << QStringLiteral("                  AND CR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE)");
                p.insert(QStringLiteral("CLIENTE"), valor("CODIGO_CLIENTE"));
            }
            PesquisaCampo(fldRepresentante, sql, p, 2, [this] { RepresentanteExit(); });
        });
    // PERMISSAO_EMPRESA limits the list to companies the user has access to. The company and local
    // company fields share this statement.
    const QStringList sqlEmpresa{
        QStringLiteral("SELECT /*PRG #4050*/ E.RAZAO_SOCIAL \"Empresa\", E.CODIGO_EMPRESA \"Código\""),
        QStringLiteral("  FROM TALMO_FIS.EMPRESA E"),
        QStringLiteral(" WHERE UPPER(E.RAZAO_SOCIAL) LIKE :WORDSEARCH"),
        QStringLiteral("   AND TALMO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"),
    };
    liga(
        fldEmpresa, [this] { EmpresaExit(); },
        [this, sqlEmpresa] { PesquisaCampo(fldEmpresa, sqlEmpresa, {}, 2, [this] { EmpresaExit(); }); });
    liga(
        fldEmpresaLocal, [this] { EmpresaLocalExit(); },
        [this, sqlEmpresa] { PesquisaCampo(fldEmpresaLocal, sqlEmpresa, {}, 2, [this] { EmpresaLocalExit(); }); });
    // This statement has no search word and lists the title kinds by description.
    liga(
        fldEspecie, [this] { EspecieExit(); },
        [this] {
            PesquisaCampo(
                fldEspecie,
                {QStringLiteral("SELECT /*PRG #4050*/ ET.DESCRICAO \"Descrição\", ET.CODIGO_ESPECIE \"Código\""),
                 QStringLiteral("  FROM TALMO_FIN.ESPECIE_TITULO ET"), QStringLiteral(" ORDER BY ET.DESCRICAO")},
                {}, 2, [this] { EspecieExit(); });
        });
    liga(
        fldIndice, [this] { IndiceExit(); },
        [this] {
            PesquisaCampo(fldIndice,
                          {QStringLiteral("SELECT /*PRG #4050*/ I.DESCRICAO \"Descricao\", I.CODIGO_INDICE \"Código\""),
                           QStringLiteral("  FROM TALMO_FIN.INDICE I")},
                          {}, 2, [this] { IndiceExit(); });
        });
    // Here the code is the first column of the SELECT, hence the 1 where the other searches pass
    // 2.
    liga(
        fldEspecieCobranca, [this] { EspecieCobrancaExit(); },
        [this] {
            PesquisaCampo(
                fldEspecieCobranca,
                {QStringLiteral("SELECT /*PRG #4050*/ EC.ID_ESPECIE_COBRANCA \"Código\", EC.DESCRICAO \"Descrição\""),
                 QStringLiteral("  FROM TALMO_FIN.ESPECIE_COBRANCA EC"),
                 QStringLiteral(" WHERE UPPER(EC.DESCRICAO) LIKE :WORDSEARCH")},
                {}, 1, [this] { EspecieCobrancaExit(); });
        });
    liga(
        fldEmpenho, [this] { EmpenhoExit(); },
        [this] {
            // Offers active commitments of financial type 1 whose group is of type R or I. Keep
            // these conditions in mind when a code typed by hand is accepted but does not appear
            // in the search.
            QStringList sql{
                QStringLiteral("SELECT /*PRG #4050*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\""),
                QStringLiteral("  FROM TALMO_GER.EMPENHO E"),
                QStringLiteral("  JOIN TALMO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"),
                QStringLiteral(" WHERE G.TIPO IN ('R', 'I')"),
                QStringLiteral("   AND E.ATIVO = 1"),
                QStringLiteral("   AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                QStringLiteral("   AND UPPER(E.DESCRICAO) LIKE :WORDSEARCH"),
            };
            QVariantMap p;
            // With a unified chart the commitment is an accounting account. The list then keeps
            // only codes found as accounts without children, in the title's company or in a
            // company that has it as a branch in FILIAL.
            if (plano_contas_unificado == 1) {
                sql << QStringLiteral("   AND E.CODIGO_EMPENHO IN (SELECT CC.CONTA FROM TALMO_FIS.CONTA_CONTABIL CC")
                    << QStringLiteral("                             WHERE (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA")
                    << QStringLiteral(
                           "                                    OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA")
                    << QStringLiteral(
                           "                                                               FROM TALMO_FIS.FILIAL F")
                    << QStringLiteral(
                           "                                                              WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))")
                    << QStringLiteral(
                           "                               AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0)");
                p.insert(QStringLiteral("CODIGO_EMPRESA"), valor("CODIGO_EMPRESA"));
            }
            // Added last, after the optional condition, since nothing may be appended behind the
            // ORDER BY. Column 2 is the code.
            sql << QStringLiteral(" ORDER BY 2");
            PesquisaCampo(fldEmpenho, sql, p, 2, [this] { EmpenhoExit(); });
        });
    liga(
        fldObjetoCusto, [this] { ObjetoCustoExit(); }, [this] { ObjetoCustoPesquisa(); });
    liga(
        fldBanco, [this] { BancoExit(); }, [this] { BancoPesquisa(); });
    // The bank also needs a handler on entry; FormShow calls the same pair, BancoEnter and
    // BancoExit, for the title it shows.
    fldBanco->edit()->onEnter = [this] { BancoEnter(); };
    liga(
        fldContaCorrente, [this] { ContaCorrenteExit(); }, [this] { ContaCorrentePesquisa(); });
    fldContaCorrente->edit()->onChange = [this] { ContaCorrenteChange(); };
    // The cost object starts with caption, field, button and name hidden together; showing it
    // again takes the same four calls.
    lblObjetoCusto->setVisible(false);
    fldObjetoCusto->edit()->setVisible(false);
    fldObjetoCusto->button()->setVisible(false);
    fldObjetoCusto->label()->setVisible(false);

    // The remaining tabs are filled last, once the pages and buttons they work on have been
    // created above.
    criaAbaInstrucoes();
    criaAbasRelacionadas();
    criaAbaRecebimentos();
    criaAbasNegociacao();
    criaAbasBoleto();
    setSize(980, 680);
}

// The global pointers must not outlive the windows this editor owns. Each is cleared only if its
// window belongs to this instance, so destroying one editor leaves the pointers of another alone.
TF_Titulo_Receber_Novo_Detalhe::~TF_Titulo_Receber_Novo_Detalhe()
{
    if (F_Titulo_Receber_Novo_Detalhe == this)
        F_Titulo_Receber_Novo_Detalhe = nullptr;
    if (F_GerarParcelasContasReceber && F_GerarParcelasContasReceber->F_Detalhe == this)
        F_GerarParcelasContasReceber = nullptr;
    if (F_Titulo_Receber_Novo_Detalhe_Instrucao && F_Titulo_Receber_Novo_Detalhe_Instrucao->F_Detalhe == this)
        F_Titulo_Receber_Novo_Detalhe_Instrucao = nullptr;
    // This window is matched by its owner form, where the two above are matched by their
    // F_Detalhe.
    if (F_Acompanhamento_Titulo_Receber && F_Acompanhamento_Titulo_Receber->ownerForm() == this)
        F_Acompanhamento_Titulo_Receber = nullptr;
}

// Creates a look-up tied to two columns of the title, the code that is edited and the name that is
// displayed. The entity is left empty, so the look-up has no search of its own and depends on the
// handlers given by liga.
frame::LookupField* TF_Titulo_Receber_Novo_Detalhe::campo(ui::Control* parent, const char* edit, const char* button,
                                                          const char* label, const char* codigo, const char* nome)
{
    frame::LookupData dados{Registro->DS_Titulo_Receber, QLatin1String(codigo), QLatin1String(nome)};
    auto* f = new frame::LookupField(parent, {QLatin1String(edit), QLatin1String(button), QLatin1String(label)},
                                     frame::LookupEntity{}, dados);
    f->edit()->setWidth(70);
    f->label()->setWidth(250);
    return f;
}

// True for a changed title and for a new one; inserindo is the narrower test. A closed list gives
// false in both.
bool TF_Titulo_Receber_Novo_Detalhe::editando() const
{
    const db::Query& q = *Registro->Q_Titulo_Receber;
    return q.active() && (q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert);
}

// Used where a new title is treated differently, as with the origin choices, which are open only
// during an insert.
bool TF_Titulo_Receber_Novo_Detalhe::inserindo() const
{
    const db::Query& q = *Registro->Q_Titulo_Receber;
    return q.active() && q.state() == db::DatasetState::Insert;
}

// Reads a column of the current title. A closed list or an unknown column gives an empty value
// instead of an error, so a misspelt name behaves like a null column: toInt gives 0 and toString
// an empty text.
QVariant TF_Titulo_Receber_Novo_Detalhe::valor(const char* coluna) const
{
    const db::Query& q = *Registro->Q_Titulo_Receber;
    if (!q.active())
        return {};
    // findField is what tolerates an unknown name; grava uses fieldByName for its column.
    const db::Field* f = q.findField(QLatin1String(coluna));
    return f ? f->value() : QVariant();
}

// Writes a column of the current title and opens the row for editing first if it is only being
// browsed. Even a value written just for display therefore leaves the title in edit state.
void TF_Titulo_Receber_Novo_Detalhe::grava(const char* coluna, const QVariant& v)
{
    db::Query& q = *Registro->Q_Titulo_Receber;
    if (q.state() == db::DatasetState::Browse)
        q.edit();
    q.fieldByName(QLatin1String(coluna)).setValue(v);
}

// Callers compare this with CODIGO_INDICE as text, because the setting and the column need not
// have the same type.
QVariant TF_Titulo_Receber_Novo_Detalhe::moedaNacional() const
{
    return frame::ValorConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
}

// ---- creation and show

void TF_Titulo_Receber_Novo_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    // The return wizard is owned here once it exists.
    F_GerarParcelasContasReceber = ui::createForm<TF_GerarParcelasContasReceber>(this);
    // Like the instalment window above, created with this editor as owner and reached through a
    // global pointer, which the destructor clears.
    F_Titulo_Receber_Novo_Detalhe_Instrucao = ui::createForm<TF_Titulo_Receber_Novo_Detalhe_Instrucao>(this);
    // the observation rows are written inside the title's save
    OnCommit = [this](bool Excluindo) {
        // A deletion has no observation rows to write, so the hook acts on inserts and changes
        // alone.
        if (!Excluindo)
            GravaObservacoes();
    };
    // Runs once the transaction is through. Confirming the observation rows earlier would mark
    // them as written even if the title's save failed. The title is then read again, so that
    // values computed by the database show at once.
    AfterCommit = [this] {
        if (Q_Observacao->active())
            Q_Observacao->commitUpdates();
        Registro->releTitulo();
    };
    PreencheOrigem();
    // While this flag is set, FormShow prepares the title without showing the window or moving the
    // focus, as the slip batch needs.
    ImpressaoBoletoPelaTelaTituloReceber = false;
    vErroHomologacao = false;
}

void TF_Titulo_Receber_Novo_Detalhe::AbreParametros()
{
    // Must run again whenever another title becomes current. A title without a company finds no
    // parameter row, and then parametro gives 0 and parametroNulo gives true.
    const QVariant empresa = valor("CODIGO_EMPRESA");
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    Q_Parametros->open();
}

void TF_Titulo_Receber_Novo_Detalhe::PreencheOrigem()
{
    // Captions and stored letters are two lists matched by position. Other methods rely on
    // position 0 being "D" and position 1 being "P", so new choices belong after these.
    utiliza_academico = int(frame::ValorConfiguracao(QStringLiteral("UTILIZA_ACADEMICO")).toDouble());
    QStringList itens{QStringLiteral("Diversos"), QStringLiteral("Previsões"), QStringLiteral("Faturamento"),
                      QStringLiteral("Contrato"), QStringLiteral("Adiantamento")};
    QStringList valores{QStringLiteral("D"), QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("T"),
                        QStringLiteral("A")};
    // With this choice present "Conversão" is at position 6, without it at position 5; code that
    // needs it should test the letter and not the position.
    if (utiliza_academico == 1) {
        itens << QStringLiteral("Mensalidades");
        valores << QStringLiteral("M");
    }
    itens << QStringLiteral("Conversão");
    valores << QStringLiteral("O");
    rgOrigem->values = valores;
    rgOrigem->setItems(itens);
}

namespace {

// Reads a setting as a whole number. An empty one counts as 0, so a test for 1 treats it as
// switched off.
int configuracao(const char* nome) { return int(frame::ValorConfiguracao(QLatin1String(nome)).toDouble()); }

// Gives 0 for a closed query, no row, an unknown column or a stored 0. Where a stored 0 has a
// meaning of its own, parametroNulo has to be asked first.
int parametro(const db::Query& q, const char* nome)
{
    if (!q.active() || q.isEmpty())
        return 0;
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? int(f->asInteger()) : 0;
}

// The counterpart of parametro: true when there is no row or no value, which makes it possible to
// tell an empty parameter from a stored 0.
bool parametroNulo(const db::Query& q, const char* nome)
{
    if (!q.active() || q.isEmpty())
        return true;
    const db::Field* f = q.findField(QLatin1String(nome));
    return !f || f->isNull();
}

} // namespace

// Prepares the window for the current title. The order of the steps matters: the parameters are
// opened before the steps that read them, EstadoCampos sets the basic states, and the steps after
// it override single fields. A new rule placed before EstadoCampos can be undone by it.
void TF_Titulo_Receber_Novo_Detalhe::FormShow()
{
    db::Query& t = *Registro->Q_Titulo_Receber;
    // 1
    PesquisarConta = false;
    // Left from the title shown before, since the window is reused.
    mora = 0;
    multa = 0;
    // 2
    plano_contas_unificado = configuracao("PLANO_CONTAS_UNIFICADO");
    // Kept in a member so the other handlers need not read the setting again.
    nUtilizaEmpresaLocal = configuracao("UTILIZA_EMPRESA_LOCAL");
    lblEmpenho->setCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    // 3
    AbreDocumentoOrigem();
    // 4
    AbreParametros();
    // "Movimento" is shown only when the parameter is filled with 0. Both tests are needed,
    // because parametro alone also gives 0 for an empty parameter or a company without a row.
    lblEmissao->setCaption(!parametroNulo(*Q_Parametros, "CODIGO_ESPECIE_COBRANCA")
                                   && parametro(*Q_Parametros, "CODIGO_ESPECIE_COBRANCA") == 0
                               ? QStringLiteral("Movimento")
                               : QStringLiteral("Emissão"));
    // 5
    FirstTabField = fldEmpresaLocal->edit();
    // In the slip batch the window stays hidden, so the inherited show is left out while the steps
    // below still run.
    if (!ImpressaoBoletoPelaTelaTituloReceber)
        TF_DetailGrid2::FormShow();
    // 6
    MainTable = Registro->Q_Titulo_Receber;
    // 7
    if (!inserindo() && plano_contas_unificado == 1)
        verifica_conta_contabil(valor("CODIGO_EMPENHO").toDouble());
    // 8
    pnlCorrespondente->setVisible(!db::isNull(valor("SEQ_CONTA_CORRESPONDENTE")));
    // 9
    AbreRecebimentos();
    // 10
    AbreObservacoes();
    // The observations are read in every case; the tab is offered only to an installation with a
    // cooperative code above 0.
    tsObservacoes->setTabVisible(configuracao("CODIGO_COOPERATIVA") > 0);
    // 11
    AbreResumoRecebido();
    // 12
    lblCnpj->setCaption(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CLIENTE"), QStringLiteral("CGC"),
                                               QStringLiteral("CODIGO_CLIENTE"), QString(), valor("CODIGO_CLIENTE"))
                            .toString());
    // 13
    PageControl1->setActivePage(tsDocumento);
    // 14
    if (!db::isNull(valor("CODIGO_EMPENHO")))
        EmpenhoExit();
    // Runs the handlers as if the user had passed through the fields, so a loaded title gets the
    // same names and locks as a typed one. Entry comes before exit, as it does with the real
    // focus.
    BancoEnter();
    BancoExit();
    EmpresaExit();
    // 15
    tsLucrosPerdas->setTabVisible(configuracao("CONTROLA_LUCRO_PERDA") == 1);
    // 16
    HabilitaDesconto(!TemInstrucao(QStringLiteral("T")));
    AjustaDataDesconto();
    // 17
    EstadoCampos();
    // 18
    const QString origem = valor("ORIGEM").toString();
    // For origin D the bank depends on the kind of collection. Type "CO" without a correspondent
    // bank closes it; any other combination opens it, unless the register is in consultation.
    if (origem == QLatin1String("D") && !db::isNull(valor("ID_ESPECIE_COBRANCA"))) {
        const QString tipo =
            frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_COBRANCA"), QStringLiteral("TIPO"),
                                   QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), valor("ID_ESPECIE_COBRANCA"))
                .toString();
        if (tipo == QLatin1String("CO") && db::isNull(valor("BANCO_CORRESPONDENTE"))) {
            habilitado(fldBanco->edit(), false);
            fldBanco->button()->setEnabled(false);
        } else if (!Registro->consulta) {
            habilitado(fldBanco->edit(), true);
            fldBanco->button()->setEnabled(true);
        }
    }
    // 19
    gerou_parcela = 0;
    gerou_abatimento_integral = 0;
    // 20
    if (Registro->CALCULO_FATURAMENTO == QLatin1String("METODO_C")) {
        // The three columns are read from the stored title rather than from the row, which may
        // already hold changes by the user.
        auto r = frame::BuscaRegistro(QStringLiteral("TALMO_FIN.TITULO_RECEBER"),
                                      QStringLiteral("NUMERO_RECNO_DATAFLEX, DATA_INTEGRACAO, ORIGEM"),
                                      QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), valor("CHAVE"));
        if (r) {
            const QString recno = r->paramByName(QStringLiteral("NUMERO_RECNO_DATAFLEX")).value().toString();
            const QString integracao = r->paramByName(QStringLiteral("DATA_INTEGRACAO")).value().toString();
            const QString origemGravada = r->paramByName(QStringLiteral("ORIGEM")).value().toString();
            // The number can be edited for a title that has a NUMERO_RECNO_DATAFLEX, or for one of
            // origin F with an integration date, and never in consultation. An integration date on
            // a title of origin D is not enough.
            if ((!recno.isEmpty() || (!integracao.isEmpty() && origemGravada == QLatin1String("F")))
                && !Registro->consulta) {
                // Both calls are needed: editavel lifts the read-only flag but leaves a disabled
                // field disabled.
                edtNumeroTitulo->setEnabled(true);
                editavel(edtNumeroTitulo);
            }
        }
    }
    // 21
    if (rgOrigem->itemIndex() == 0) {
        // Position 0 is "Diversos". If the setting is off, the issuer is disabled even in
        // consultation; if it is on, it is enabled outside consultation and otherwise left in the
        // state it had.
        const bool usaEmitente = configuracao("UTILIZA_EMITENTE_TITULO") != 0;
        if (!usaEmitente || !Registro->consulta) {
            habilitado(fldEmitente->edit(), usaEmitente);
            fldEmitente->button()->setEnabled(usaEmitente);
        }
    }
    // 22
    const bool conta = configuracao("CONTA_CORRENTE_TITULO_RECEBER") == 1;
    // The four parts of the account are shown or hidden together, following one setting.
    fldContaCorrente->edit()->setVisible(conta);
    fldContaCorrente->button()->setVisible(conta);
    fldContaCorrente->label()->setVisible(conta);
    lblContaCorrente->setVisible(conta);
    // 23
    for (const char* c : {"VALOR_CONVERTIDO", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_TOTAL_CONVERTIDO",
                          "VALOR_ATUALIZADO_DOLAR", "VALOR_ABERTO_DOLAR", "VALOR_CAMBIO", "COTACAO_HOJE"})
        if (db::Field* f = t.findField(QLatin1String(c)); f && f->displayFormat.isEmpty())
            f->displayFormat = QStringLiteral(",0.00");
    ApresentaMoedas();
    // Looks only at a currency still open after the earlier steps, so it can close the field but
    // cannot reopen one that EstadoCampos closed.
    if (fldIndice->button()->enabled()) {
        // Asks for the constant 1, so a null answer means that no settlement exists. Once one
        // does, a change of currency would alter the meaning of the amounts already received.
        const bool recebido =
            !frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.RECEBIMENTO_TITULO"), QStringLiteral("1"),
                                    QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), valor("CHAVE"))
                 .isNull();
        const bool indice = !recebido && !Registro->consulta;
        habilitado(fldIndice->edit(), indice);
        fldIndice->button()->setEnabled(indice);
    }
    // 24
    EmpresaExit();
    // 25
    if (t.state() == db::DatasetState::Edit
        && !frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ADIANTAMENTO_RESARCIMENTO"), QStringLiteral("1"),
                                   QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), valor("CHAVE"))
                .isNull()) {
        // A title tied to the refund of an advance keeps its client. Field and button are closed
        // together, because the button and F3 would still lead to the search.
        fldCliente->edit()->setReadOnly(true);
        fldCliente->button()->setEnabled(false);
    }
    // 26
    old_banco = valor("CODIGO_BANCO").toDouble();
    // The bank and account the title had when shown, kept before the user can change them; a null
    // column is kept as 0.
    old_conta = valor("SEQUENCIAL_CONTA_CORRENTE").toDouble();
    // 27
    for (int i = 0; i < rgOrigem->values.size(); ++i)
        rgOrigem->setItemEnabled(i, origem != QLatin1String("F") && inserindo() && (i == 0 || i == 1));
    // 28, with 16 again
    AjustaDescontoEEmpresaLocal();
    // 29
    if (!ImpressaoBoletoPelaTelaTituloReceber) {
        // Gives the focus to the first field in this list that accepts input. canFocus alone is
        // not enough, since a field locked by travado stays enabled and would take the focus
        // without accepting text.
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 fldEmpresaLocal->edit(), fldEmpresa->edit(), fldEspecie->edit(), edtNumeroTitulo, fldCliente->edit(),
                 fldEmitente->edit(), fldRepresentante->edit(), fldEmpenho->edit(), fldObjetoCusto->edit(),
                 fldEspecieCobranca->edit(), fldBanco->edit(), fldContaCorrente->edit(), edtNotaSaida, edtEspecieNota,
                 edtSerieNota, fldIndice->edit(), edtValor, edtMulta, edtMora}) {
            if (c->canFocus() && !c->readOnly()) {
                c->setFocus();
                break;
            }
        }
    }
    // 30
    AbreBoletos();
    // 31
    const bool estrangeira = valor("CODIGO_INDICE").toString() != moedaNacional().toString();
    // The currency sign appears beside the amounts only when the title is in a currency other than
    // the national one.
    txtCifraValor->setVisible(estrangeira);
    txtCifraAtualizado->setVisible(estrangeira);
    // 32
    Q_ParametrosVendas->close();
    // Uses the title's company as it stands after the steps above.
    Q_ParametrosVendas->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(valor("CODIGO_EMPRESA"));
    Q_ParametrosVendas->open();
    // 33
    CriaAcompanhamento();
    // 34
    if (valor("SEQUENCIAL_ROMANEIO").toDouble() != 0) {
        // A title with a SEQUENCIAL_ROMANEIO keeps its origin, client and both companies. A null
        // column reads as 0 and so leaves them open. The step comes after EstadoCampos, which
        // could open the client again.
        rgOrigem->setEnabled(false);
        habilitado(fldCliente->edit(), false);
        fldCliente->button()->setEnabled(false);
        fldEmpresaLocal->edit()->setEnabled(false);
        fldEmpresaLocal->button()->setEnabled(false);
        fldEmpresa->edit()->setEnabled(false);
        fldEmpresa->button()->setEnabled(false);
    }
    // 35
    AjustaEdicaoDataEmissao();
    // 36
    AjustaAprovacao();
    // 37
    if (valor("MANUAL").toInt() == 1 && origem == QLatin1String("D")
        && valor("SITUACAO_APROVACAO").toString() != QLatin1String("P")) {
        // A manual title that has been sent for approval or already decided is closed here. This
        // branch comes first, so the slip restriction and the full lock below are not applied to
        // it.
        HabilitaCampos(false);
    } else if (!Registro->ConsultaParametrosCobranca) {
        // 38
        if (!db::isNull(valor("SUPPLIER_CODIGO_AUTORIZACAO")))
            RestringeBotoesBoletoSupplier();
    } else {
        // Locks the whole window, after the steps that open fields.
        BloqueiaComponentes();
    }
    // 39
    EscondeComissaoTransferida();
}

// Each of these reads or creates what the related-data, instruction and slip tabs show.
void TF_Titulo_Receber_Novo_Detalhe::AbreDocumentoOrigem()
{
    Q_DocumentoOrigem->close();
    Q_DocumentoOrigem->paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(valor("CHAVE"));
    Q_DocumentoOrigem->open();
    // Shows the document of the first row found; a title without one clears the text of the title
    // shown before.
    txtDocumentoOrigem->setCaption(Q_DocumentoOrigem->isEmpty() ? QString() : Q_DocumentoOrigem->field(0).asString());
}


// The instructions of the title and its observation rows.
void TF_Titulo_Receber_Novo_Detalhe::AbreObservacoes()
{
    // The rows read here must be those of the title in view, because the OnCommit set in
    // FormCreate writes them inside that title's save.
    AbreInstrucoes();
    Q_Observacao->close();
    Q_Observacao->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    Q_Observacao->open();
}

// The follow-up window that edits the comments tab.

void TF_Titulo_Receber_Novo_Detalhe::AjustaEdicaoDataEmissao()
{
    // The register decides whether the issue date can be changed. FormShow calls this after
    // EstadoCampos, so its answer replaces the state set there by origin.
    db::Query& t = *Registro->Q_Titulo_Receber;
    if (t.active() && Registro->habilitarDataEmissao(t)) {
        // The field may have been disabled before, which editavel alone would not undo.
        edtDataEmissao->setEnabled(true);
        editavel(edtDataEmissao);
    } else {
        BloqueiaDataEmissao();
    }
}

void TF_Titulo_Receber_Novo_Detalhe::BloqueiaDataEmissao() { travado(edtDataEmissao); }

// Field and button are closed together; with the button left enabled, F3 in the read-only field
// would still start the search.
void TF_Titulo_Receber_Novo_Detalhe::BloqueiaEmpresa()
{
    travado(fldEmpresa->edit());
    fldEmpresa->button()->setEnabled(false);
}

// Disables the input controls in the whole window. FormActivate and PageControl1Change call it
// again, because other steps they follow may have enabled something in the meantime.
void TF_Titulo_Receber_Novo_Detalhe::BloqueiaComponentes()
{
    // Walks the tree of controls through itself. Panels, tabs and groups fall in the default case
    // and are left as they are, but their children are still visited.
    const std::function<void(ui::Control*)> percorre = [&](ui::Control* pai) {
        for (ui::Control* c : pai->controls()) {
            switch (c->kind()) {
            case ui::ControlKind::DBEdit:
            case ui::ControlKind::Edit:
            case ui::ControlKind::DBMemo:
            case ui::ControlKind::Memo:
                // Text fields also get the locked colour; check boxes, buttons and combo boxes
                // below are only disabled.
                c->setEnabled(false);
                c->setColor(corTravado());
                break;
            case ui::ControlKind::DBCheckBox:
            case ui::ControlKind::CheckBox:
            case ui::ControlKind::SpeedButton:
            case ui::ControlKind::DBComboBox:
            case ui::ControlKind::ComboBox: c->setEnabled(false); break;
            default: break;
            }
            percorre(c);
        }
    };
    percorre(this);
    fldEmpresaLocal->edit()->setEnabled(false);
    fldEmpresaLocal->button()->setEnabled(false);
    for (ui::SpeedButton* b : {btnEnvia, btnAtualizar, btnSubstituir, btnComplementar})
        b->setEnabled(false);
    // The leave button is a speed button of this window and was disabled by the walk as well. It
    // has to be enabled afterwards, or the user could not leave through it.
    B_Sair->setEnabled(true);
}

// Whether the title has an instruction that modifies the given field. This window asks with "T"
// for the discount and with "L" for the local company. It queries the database at each call, so an
// instruction just added counts at once.
bool TF_Titulo_Receber_Novo_Detalhe::TemInstrucao(const QString& campoModificacao) const
{
    db::Query q(QStringLiteral("Q_InstrucaoTitulo"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4050*/ 1"),
        QStringLiteral("  FROM TALMO_FIN.INSTRUCAO_TITULO IT"),
        QStringLiteral("  JOIN TALMO_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA"),
        QStringLiteral(" WHERE IT.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("   AND IC.CAMPO_MODIFICACAO = :CAMPO_MODIFICACAO"),
    });
    // A title without a key is asked for as 0.
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(valor("CHAVE").toLongLong());
    q.paramByName(QStringLiteral("CAMPO_MODIFICACAO")).setValue(campoModificacao);
    q.open();
    return !q.isEmpty();
}

// Called on show, on page change and after a save, since an instruction added or removed in
// between changes the answer. An instruction "T" closes the discount, an instruction "L" the local
// company.
void TF_Titulo_Receber_Novo_Detalhe::AjustaDescontoEEmpresaLocal()
{
    HabilitaDesconto(!TemInstrucao(QStringLiteral("T")));
    AjustaDataDesconto();
    const bool local = !TemInstrucao(QStringLiteral("L"));
    // Uses the enabled state and not the read-only flag, with field and button following the same
    // answer.
    fldEmpresaLocal->edit()->setEnabled(local);
    fldEmpresaLocal->edit()->setColor(local ? corEditavel() : corMenu());
    fldEmpresaLocal->button()->setEnabled(local);
}

// ---- field states

namespace {

// Disabling a button also closes the F3 key of its field, through the test made in liga.
void botoes(std::initializer_list<frame::LookupField*> campos, bool on)
{
    for (frame::LookupField* f : campos)
        f->button()->setEnabled(on);
}

// Opens or closes a list of fields by the read-only flag. The enabled state stays as it was, so
// fields that habilitado disabled need a separate setEnabled.
void edicao(std::initializer_list<ui::Control*> campos, bool on)
{
    for (ui::Control* c : campos)
        on ? editavel(c) : travado(c);
}

} // namespace

// Sets the basic state of the fields from four cases, tested in this order: a new title opens
// them, consultation changes nothing, the origins F and M close nearly everything but the bank,
// and for the other origins it depends on the origin and the user's permission. FormShow refines
// the result afterwards.
void TF_Titulo_Receber_Novo_Detalhe::EstadoCampos()
{
    const db::Query& t = *Registro->Q_Titulo_Receber;
    const QString origem = valor("ORIGEM").toString();
    const bool replicacao = configuracao("UTILIZA_REPLICACAO_DADOS") == 1;
    // With data replication in use the company cannot be changed here, whatever the origin. Both
    // paths for stored titles below end in this same rule.
    const auto empresa = [&] {
        edicao({fldEmpresa->edit()}, !replicacao);
        fldEmpresa->button()->setEnabled(!replicacao);
    };
    const auto datas = [&](bool on) { edicao({edtDataEmissao, edtVencimentoOriginal, edtVencimento}, on); };
    // Must come before the test for consultation, so that an insert gets its fields opened in any
    // case.
    if (t.state() == db::DatasetState::Insert) {
        HabilitaCampos(true);
        return;
    }
    // Leaves the states as the inherited show and the earlier steps set them.
    if (Registro->consulta)
        return;
    if (origem == QLatin1String("F") || origem == QLatin1String("M")) {
        edicao(
            {edtNumeroTitulo, fldRepresentante->edit(), fldCliente->edit(), fldEmpenho->edit(), fldObjetoCusto->edit()},
            false);
        // The bank stays open for these origins; amounts, dates, client and commitment do not.
        edicao({fldBanco->edit()}, true);
        habilitado(fldIndice->edit(), false);
        datas(false);
        botoes({fldRepresentante, fldCliente, fldEmpenho, fldIndice, fldObjetoCusto}, false);
        empresa();
        edicao({edtValor}, false);
        // A parameter filled with 0 also closes the daily interest and the kind of collection; an
        // empty parameter leaves them as they are.
        if (!parametroNulo(*Q_Parametros, "CODIGO_ESPECIE_COBRANCA")
            && parametro(*Q_Parametros, "CODIGO_ESPECIE_COBRANCA") == 0) {
            edicao({edtMora, fldEspecieCobranca->edit()}, false);
            if (origem == QLatin1String("F") && !db::isNull(valor("DATA_INTEGRACAO"))
                && !db::isNull(valor("NUMERO_RECNO_DATAFLEX"))) {
                // The exception for a title of origin F that has both an integration date and a
                // NUMERO_RECNO_DATAFLEX. It comes after the closing above because it reopens some
                // of the same fields.
                edicao({fldCliente->edit(), fldRepresentante->edit(), fldEspecieCobranca->edit(), edtMora}, true);
                botoes({fldCliente, fldRepresentante, fldEspecieCobranca}, true);
            }
        }
        return;
    }
    // A title of origin P is open to any user, except for its client. For the others the user's
    // own permission decides.
    bool abre = origem == QLatin1String("P");
    bool cliente = false;
    if (!abre) {
        // Looks up the employee by user name in upper case on both sides. A user without an
        // employee row gives an empty answer, which is not "1", so the fields stay closed.
        const QVariant alterar =
            frame::BuscaValorCampo(QStringLiteral("TALMO_RH.FUNCIONARIO"), QStringLiteral("ALTERAR_TITULO"),
                                   QStringLiteral("UPPER(USERNAME)"), QString(), frame::UsuarioBanco().toUpper());
        // With the permission the client opens too. Origin D and permission "1" open everything in
        // the list plus the client, while origin P opens the list without it.
        abre = cliente = alterar.toString() == QLatin1String("1");
    }
    const std::initializer_list<ui::Control*> abertos{fldEspecie->edit(),
                                                      edtNumeroTitulo,
                                                      fldRepresentante->edit(),
                                                      fldEmpenho->edit(),
                                                      fldObjetoCusto->edit(),
                                                      fldIndice->edit(),
                                                      edtValor,
                                                      edtMora,
                                                      fldEspecieCobranca->edit()};
    if (abre) {
        edicao(abertos, true);
        // Needed because a title of origin F shown earlier disables this field through habilitado,
        // and editavel does not reverse that.
        fldIndice->edit()->setEnabled(true);
        edicao({fldCliente->edit()}, cliente);
        fldCliente->button()->setEnabled(cliente);
        datas(true);
        botoes({fldEspecie, fldEspecieCobranca, fldRepresentante, fldEmpenho, fldIndice, fldObjetoCusto}, true);
    } else {
        // Without permission the client is closed along with the rest, and so are the search
        // buttons below.
        edicao({edtNumeroTitulo, fldRepresentante->edit(), fldCliente->edit(), fldEmpenho->edit(),
                fldObjetoCusto->edit(), fldIndice->edit(), edtValor, edtMora, fldEspecieCobranca->edit()},
               false);
        datas(false);
        botoes({fldRepresentante, fldCliente, fldEmpenho, fldObjetoCusto, fldIndice, fldEspecieCobranca}, false);
    }
    empresa();
}

// Opens or closes the fields as a block. EstadoCampos uses the opening for a new title; the
// approval uses both, closing when a title is sent and opening when it returns to editing.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaCampos(bool Habilitar)
{
    const QString origem = valor("ORIGEM").toString();
    if (Habilitar) {
        botoes({fldBanco, fldEspecieCobranca, fldEmpresa, fldEspecie, fldRepresentante}, true);
        // When the title comes from the detail of a supplier advance, the client is given by that
        // advance and stays closed even in a new title.
        const bool cliente = !Registro->AdiantamentoFornecedorDetalhe;
        edicao({fldCliente->edit()}, cliente);
        fldCliente->button()->setEnabled(cliente);
        botoes({fldEmpenho, fldIndice, fldObjetoCusto}, true);
        edicao({fldEspecieCobranca->edit(), fldBanco->edit(), edtMulta, edtMora, edtDesconto, edtDespesas,
                fldEmpresa->edit(), fldEspecie->edit(), edtNumeroTitulo, fldRepresentante->edit(), fldEmpenho->edit(),
                fldObjetoCusto->edit(), edtValor, fldIndice->edit(), edtDataEmissao, edtVencimentoOriginal,
                edtVencimento},
               true);
        // The closing branch disables this field, so opening has to enable it again as well as
        // lift the read-only flag.
        fldIndice->edit()->setEnabled(true);
        return;
    }
    edicao({edtNumeroTitulo, fldRepresentante->edit(), fldCliente->edit(), fldObjetoCusto->edit()}, false);
    // The bank remains open for a title whose other main fields are closed.
    edicao({fldBanco->edit()}, true);
    habilitado(fldIndice->edit(), false);
    fldIndice->button()->setEnabled(false);
    edicao({edtDataEmissao, edtVencimentoOriginal, edtVencimento}, false);
    botoes({fldRepresentante, fldCliente}, false);
    // Commitment and cost object can still be changed in a title of origin D, but only where
    // manual titles need no approval. Where they do, a change after sending would alter what is
    // being approved.
    const bool contabil = origem == QLatin1String("D") && parametro(*Q_Parametros, "OBRIG_APROV_RECEBER_MANUAIS") == 0;
    edicao({fldEmpenho->edit(), fldObjetoCusto->edit()}, contabil);
    botoes({fldEmpenho, fldObjetoCusto}, contabil);
    // The same company rule as in EstadoCampos; the two must be kept in step.
    const bool replicacao = configuracao("UTILIZA_REPLICACAO_DADOS") == 1;
    edicao({fldEmpresa->edit()}, !replicacao);
    fldEmpresa->button()->setEnabled(!replicacao);
    edicao({edtValor}, false);
    // The same parameter rule as in EstadoCampos. It comes last because the integrated titles of
    // origin F get back the client and the agent that were closed at the top.
    if (!parametroNulo(*Q_Parametros, "CODIGO_ESPECIE_COBRANCA")
        && parametro(*Q_Parametros, "CODIGO_ESPECIE_COBRANCA") == 0) {
        edicao({edtMora, fldEspecieCobranca->edit()}, false);
        if (origem == QLatin1String("F") && !db::isNull(valor("DATA_INTEGRACAO"))
            && !db::isNull(valor("NUMERO_RECNO_DATAFLEX"))) {
            edicao({fldCliente->edit(), fldRepresentante->edit(), fldEspecieCobranca->edit(), edtMora}, true);
            botoes({fldCliente, fldRepresentante, fldEspecieCobranca}, true);
        }
    }
}

// ---- page change, save, new, leave, activation, close

void TF_Titulo_Receber_Novo_Detalhe::PageControl1Change()
{
    // Reads the data of the tab being opened and then applies the locks again, since opening a tab
    // may enable controls.
    EscondeComissaoTransferida();
    if (PageControl1->activePage() == tsComentarios)
        AbreComentarios();
    if (PageControl1->activePage() == tsConversao)
        AbreConversoes();
    if (PageControl1->activePage() == tsComissao)
        MostraComissaoTransferida();
    if (PageControl1->activePage() == tsSerasa)
        AbreSerasa();
    // This check box is not bound to the column, so it is set from the title each time its tab is
    // opened.
    if (PageControl1->activePage() == tsNegociacao)
        cbRetornadoCarteira->setChecked(valor("RETORNADO_CARTEIRA_COBRANC").toInt() == 1);
    if (PageControl1->activePage() == tsBoleto) {
        const QString tipo =
            frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_COBRANCA"), QStringLiteral("TIPO"),
                                   QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), valor("ID_ESPECIE_COBRANCA"))
                .toString();
        // The slip buttons are enabled in three cases: under METODO_A a title with a kind of
        // collection and without an exit note, any title whose kind of collection is of type "CO",
        // and any title of origin F. A title of origin D with an exit note and another type gets
        // them disabled.
        const bool on = (!db::isNull(valor("ID_ESPECIE_COBRANCA")) && db::isNull(valor("SEQUENCIAL_NOTA_SAIDA"))
                         && Registro->CALCULO_FATURAMENTO == QLatin1String("METODO_A"))
                        || tipo == QLatin1String("CO") || valor("ORIGEM").toString() == QLatin1String("F");
        for (ui::SpeedButton* b : {btnVisualiza, btnEnvia, btnAtualizar, btnSubstituir, btnComplementar})
            b->setEnabled(on);
    }
    // The instructions may have been changed on the tab just left.
    AjustaDescontoEEmpresaLocal();
    // Has to follow the enabling of the slip buttons above, which would otherwise undo the full
    // lock or the restriction.
    if (Registro->ConsultaParametrosCobranca)
        BloqueiaComponentes();
    else if (!db::isNull(valor("SUPPLIER_CODIGO_AUTORIZACAO")))
        RestringeBotoesBoletoSupplier();
    // 5
    if (valor("VALOR_ABERTO").toDouble() == 0
        && (resumo("VALOR_LIQUIDO_N") > 0 || resumo("VALOR_LIQUIDO_E1") > 0 || resumo("VALOR_LIQUIDO_E2") > 0))
        grava("COTACAO_HOJE", 0);
}

// Saves through the inherited method, which runs the hooks set in FormCreate, and then works out
// the instruction locks again. If the save throws, the fields keep the state they had.
void TF_Titulo_Receber_Novo_Detalhe::Grava()
{
    // The observation rows come with the related-data tabs.
    TF_DetailGrid2::Grava();
    AjustaDescontoEEmpresaLocal();
}

// The inherited part comes first and starts the new title. What follows clears what belongs to the
// title before and is not bound to the row.
void TF_Titulo_Receber_Novo_Detalhe::B_NovoClick()
{
    TF_DetailGrid2::B_NovoClick();
    // The CNPJ is a plain label filled by FormShow and by handlers, so the new row does not empty
    // it.
    lblCnpj->setCaption(QString());
    b_parcela->setEnabled(true);
    mora = 0;
    multa = 0;
    habilitado(fldEmpresa->edit(), true);
    fldEmpresa->button()->setEnabled(true);
    // Otherwise the new title would still count as the refund of the previous title's advance.
    Registro->id_adiantamento_fornecedor = 0;
}

void TF_Titulo_Receber_Novo_Detalhe::B_SairClick() { TF_DetailGrid2::B_SairClick(); }

void TF_Titulo_Receber_Novo_Detalhe::FormActivate()
{
    // Another window may have been in front in the meantime, so the full lock is applied at each
    // activation and not just on show.
    TF_DetailGrid2::FormActivate();
    if (Registro->ConsultaParametrosCobranca)
        BloqueiaComponentes();
    // Evaluated here, so the entry note panel follows the title that is current when the window
    // comes forward.
    pnlNotaEntrada->setVisible(!db::isNull(valor("NOTA_ENTRADA")));
}

void TF_Titulo_Receber_Novo_Detalhe::FormClose(ui::CloseAction& Action)
{
    TF_DetailGrid2::FormClose(Action);
    // The inherited method can refuse the closing. The window then stays open with its title, and
    // nothing below may be reset.
    if (Action == ui::CloseAction::None)
        return;
    // A full rebate changed what the list shows, so the search is run again with the filters as
    // they stand.
    if (gerou_abatimento_integral == 1)
        Registro->B_Pesquisa->click();
    // b_parcelaClick narrowed the list to a single title. This puts the register back to a general
    // search: no key, company 0 for all, open titles only, first field and operator, and no search
    // text.
    if (gerou_parcela == 1) {
        db::Query& t = *Registro->Q_Titulo_Receber;
        // Closed before the parameter changes; the click on the search button at the end opens it
        // again.
        t.close();
        t.paramByName(QStringLiteral("CHAVE")).setValue(qint64(0));
        Registro->DBLookupComboBox1->setKeyValue(qint64(0));
        Registro->CheckBox1->setChecked(true);
        Registro->CheckBox2->setChecked(false);
        Registro->CheckBox3->setChecked(false);
        Registro->ComboBox1->setItemIndex(0);
        Registro->ComboBox2->setItemIndex(0);
        Registro->Word_Search->setText(QString());
        Registro->B_Pesquisa->click();
    }
    // These captions can differ by title, and the window is reused, so they go back to the wording
    // the constructor gave them.
    for (ui::Label* l : {lblLiquidado, lblLiquidadoE1, lblLiquidadoE2})
        l->setCaption(QStringLiteral("Liquidado"));
    gbNacional->setCaption(QStringLiteral("Moeda Nacional"));
    Registro->id_adiantamento_fornecedor = 0;
}

// ---- approval

void TF_Titulo_Receber_Novo_Detalhe::AjustaAprovacao()
{
    // The approval controls appear only in a visible window, for a manual title whose origin is
    // "Diversos", in a company whose parameter requires approval. In the hidden slip batch they
    // stay off.
    const bool mostra = isVisible() && parametro(*Q_Parametros, "OBRIG_APROV_RECEBER_MANUAIS") == 1
                        && valor("MANUAL").toInt() == 1 && rgOrigem->itemIndex() == 0;
    btnAprovacao->setVisible(mostra);
    pnlAprovacao->setVisible(mostra);
    if (!mostra)
        return;
    QString situacao = valor("SITUACAO_APROVACAO").toString();
    // The caption is more than a text: btnAprovacaoClick compares it to decide the direction.
    // Changing the wording here means changing that comparison too. A title without a status
    // counts as pending.
    if (situacao.isEmpty() || situacao == QLatin1String("P")) {
        btnAprovacao->setCaption(QStringLiteral("Enviar Aprovação"));
        btnAprovacao->setHint(QStringLiteral("Enviar Título para Aprovação"));
    } else {
        btnAprovacao->setCaption(QStringLiteral("Retornar Edição"));
        btnAprovacao->setHint(QStringLiteral("Retornar Enviar Título Edição"));
    }
    PintaSituacaoAprovacao();
}

// The colour gives the status at a glance: blue for pending, yellow for waiting, green for
// approved, red for refused. A letter outside these keeps the blue.
void TF_Titulo_Receber_Novo_Detalhe::PintaSituacaoAprovacao()
{
    QString situacao = valor("SITUACAO_APROVACAO").toString();
    if (situacao.isEmpty())
        situacao = QStringLiteral("P");
    // Set back on each call, because a refused title shown before leaves "Reprovação" in the
    // label.
    lblAprovacao->setCaption(QStringLiteral("Aprovação"));
    QColor fundo(43, 120, 228);
    if (situacao == QLatin1String("N")) {
        fundo = QColor(Qt::yellow);
    } else if (situacao == QLatin1String("A")) {
        fundo = QColor(0, 158, 15);
    } else if (situacao == QLatin1String("R")) {
        fundo = QColor(Qt::red);
        lblAprovacao->setCaption(QStringLiteral("Reprovação"));
    }
    pnlAprovacao->setColor(fundo);
    // White text would be hard to read on yellow, so the waiting status gets black.
    pnlAprovacao->setFontColor(situacao == QLatin1String("N") ? QColor(Qt::black) : QColor(Qt::white));
}

// Sends the title for approval or takes it back to editing. Pending changes are saved first, then
// the checks and the question follow, then the stored status changes, and last the row on the
// screen. Each refusal happens before anything of the status is written.
void TF_Titulo_Receber_Novo_Detalhe::btnAprovacaoClick()
{
    db::Query& t = *Registro->Q_Titulo_Receber;
    // 1
    if (editando()) {
        // Saving first makes the approver see what the user has typed. The row may be back in
        // browse state afterwards and is put into edit again.
        if (frame::RegistroAlterado(&t))
            Grava();
        if (t.state() == db::DatasetState::Browse)
            t.edit();
    }
    // 2, 3
    if (!db::isNull(valor("DATA_BAIXA"))) {
        // A settled title can neither be sent nor taken back. The abort ends the command without a
        // second message, since it is raised outside the try block.
        ui::messageDlg(QStringLiteral("Operação não permitida! O Título já foi baixado."), ui::mtError, ui::mbOK);
        ui::abort();
    }
    const QString situacao = valor("SITUACAO_APROVACAO").toString();
    // A title waiting for a decision cannot be pulled back, although its button reads "Retornar
    // Edição"; it has to be approved or refused first.
    if (situacao == QLatin1String("N")) {
        ui::messageDlg(
            QStringLiteral("Existem Solicitações Pendentes de Aprovação para este Título! Aguarde passar pelo "
                           "processo de Aprovação para Reabrir e realizar novas alterações!."),
            ui::mtError, ui::mbOK);
        ui::abort();
    }
    // 4, 5
    const bool envia = btnAprovacao->caption() == QStringLiteral("Enviar Aprovação");
    // An approved title gets its own question, because going on removes the approval.
    const QString pergunta =
        situacao == QLatin1String("A")
            ? QStringLiteral("Título a Receber já Aprovado! Deseja Deseja remover a aprovação?")
            : QStringLiteral("Deseja ")
                  + (envia ? QStringLiteral("Enviar para Aprovação") : QStringLiteral("Retornar para Edição"))
                  + QStringLiteral(" o Título à Receber?");
    if (ui::messageDlg(pergunta, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // "N" waits for approval, "P" is open for editing. A pending title goes from P to N; an
    // approved or refused one goes back to P.
    const QString nova = envia ? QStringLiteral("N") : QStringLiteral("P");
    try {
        // 6: committed on its own, whatever the row does afterwards
        {
            db::Query u(QStringLiteral("Q_Aprovacao"));
            u.setSql(QStringList{
                QStringLiteral("UPDATE /*PRG #4050*/ TALMO_FIN.TITULO_RECEBER"),
                QStringLiteral("   SET SITUACAO_APROVACAO = :SITUACAO_APROVACAO,"),
                QStringLiteral("       DATA_APROVACAO = NULL,"),
                QStringLiteral("       USUARIO_APROVACAO = NULL"),
                QStringLiteral(" WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
            });
            u.paramByName(QStringLiteral("SITUACAO_APROVACAO")).setValue(nova);
            u.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(valor("CHAVE").toLongLong());
            // If a transaction is already open, the update joins it and the commit ends it, with
            // whatever else it holds. Otherwise the update gets a transaction of its own.
            db::Database& base = u.database();
            if (base.inTransaction()) {
                u.execSql();
                base.commit();
            } else {
                db::Transaction guarda(base.connection());
                u.execSql();
                guarda.commit();
            }
        }
        // 7
        if (envia)
            Registro->GeraRelatorio(valor("CHAVE").toDouble(), frame::DataHoraServidor().date(), 1);
        // 8
        if (t.state() == db::DatasetState::Browse)
            t.edit();
        // The row in the list still holds the old status, so the change just stored is repeated in
        // its fields. Writing them needs the edit state ensured above.
        t.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).setValue(nova);
        t.fieldByName(QStringLiteral("DESCRICAO_SITUACAO_APROVACAO"))
            .setValue(envia ? QStringLiteral("Aguardando Aprovação") : QStringLiteral("Pendente"));
        // Matches the UPDATE, which empties the date and the user of any earlier decision.
        t.fieldByName(QStringLiteral("USUARIO_APROVA")).clear();
        t.fieldByName(QStringLiteral("DATA_APROVA")).clear();
        t.fieldByName(QStringLiteral("SITUACAO_APROVA")).setValue(nova);
        // Reads the new status from the row and turns the button's caption round. That is why the
        // direction was taken from the caption into envia before.
        AjustaAprovacao();
        // Sending closes the fields, returning to editing opens them.
        HabilitaCampos(!envia);
    } catch (const ui::Abort&) {
        // An abort is a silent way out and not a failure, so it must pass by the handler below,
        // which would show it as an error.
        throw;
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Falha ao enviar o Título à Receber para Aprovação. Erro: ")
                           + QString::fromUtf8(e.what()),
                       ui::mtError, ui::mbOK);
    }
}

} // namespace finance

namespace finance {

void TF_Titulo_Receber_Novo_Detalhe::b_parcelaClick()
{
    // Checked before the save, so that a title without a value gets a clear message and the focus
    // on the field, and the instalment window does not open.
    if (db::isNull(valor("VALOR"))) {
        ui::messageDlg(QStringLiteral("Valor deve ser digitado !"), ui::mtError, ui::mbOK);
        edtValor->setFocus();
        return;
    }
    // The instalments are made from the stored title, so what the user typed has to be written
    // first.
    if (editando() || inserindo())
        Grava();
    // The window was created in FormCreate and is used again for each title, so its captions and
    // choices are set anew before it is shown.
    TF_GerarParcelasContasReceber& p = *F_GerarParcelasContasReceber;
    p.Label3->setCaption(valor("DATA_VENCIMENTO_ORIGINAL").toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    p.Label7->setCaption(db::formatFloat(QStringLiteral("##,###,##0.00"), valor("VALOR").toDouble()));
    p.Edit1->setText(QStringLiteral("1"));
    // The contract amounts have no use for a single title.
    for (ui::Label* l : {p.lblValorContrato, p.lblValorContratoValor, p.lblValorTotalParcela, p.lblValorTotalParcelaValor})
        l->setVisible(false);
    p.AdrockRadioGroup1->setItemIndex(1);
    p.showModal();

    db::Query& t = *Registro->Q_Titulo_Receber;
    // Taken before the list is closed, since valor gives an empty value on a closed list. If the
    // window reports a new title, that one is shown next; with 0 the editor stays with the title
    // it had.
    const QVariant chave = p.v_new_sequencial != 0 ? QVariant(p.v_new_sequencial) : valor("CHAVE");
    t.close();
    // Company 0 stands for all, and the three status parameters are set to "S", so the title is
    // found by its key whatever its company or status.
    t.paramByName(QStringLiteral("EMPRESA")).setValue(qint64(0));
    t.paramByName(QStringLiteral("CHAVE")).setValue(qint64(chave.toDouble()));
    for (const char* nome : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        t.paramByName(QLatin1String(nome)).setAsString(QStringLiteral("S"));
    t.open();
    // Reopening leaves the row in browse state; the user goes on editing the title without a
    // further step.
    t.edit();
    PageControl1->setActivePage(tsDocumento);
    edtVencimentoOriginal->setFocus();
    // Tells FormClose that the list was narrowed to one title and has to be searched again.
    gerou_parcela = 1;
}

} // namespace finance
