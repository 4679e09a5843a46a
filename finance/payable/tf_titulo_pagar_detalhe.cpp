/*
 * Builds the editor window of one payable title and carries it from opening to closing. Its fields
 * are bound to the register's DS_TituloPagar, so typing changes the current row of the register's
 * list and no separate copy is kept. An opening sets MainTable, which the save, instalment and
 * close steps then dereference. Ordinary saves go through the base class, with OnCommit adding the
 * invoice detach or the audit text of a delete; in refund mode Gravar writes the row instead.
 * FormClose settles unsaved changes, can keep the window open over the due term, and re-enables
 * header controls for the next opening.
 */
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/common/campos_editor.h"
#include "finance/payable/tf_gerar_parcelas_contas_pagar.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe_anexos.h"
#include "finance/payable/tf_titulo_pagar_detalhe_custo.h"
#include "finance/payable/tf_titulo_pagar_detalhe_ocorrencia.h"
#include "finance/payable/titulo_pagar_texto.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/tool_bar.h"
#include "platform/report/report.h"

namespace finance {

// A plain pointer that owns nothing. The destructor clears it only when it points to the editor
// being destroyed.
TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

namespace {

ui::SpeedButton* pesquisa(ui::Control* parent, const char* nome)
{
    auto* b = new ui::SpeedButton(parent, QLatin1String(nome), QStringLiteral("..."));
    b->setWidth(24);
    return b;
}

} // namespace

// Registro is dereferenced at once for its data source, so it must not be null, and it must
// outlive the editor, which keeps reaching for the list and the search through it.
TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(TF_Titulo_Pagar* Registro)
    : frame::TF_DetailGrid2(Registro, QStringLiteral("F_Titulo_Pagar_Detalhe"))
    , Registro(Registro)
{
    setCaption(QStringLiteral("Título Pagar Detalhe"));
    db::DataSource* ds = Registro->DS_TituloPagar;

    b_parcela = new ui::SpeedButton(ToolBar1, QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"));
    b_parcela->setHint(QStringLiteral("Gera as parcelas do Título"));
    b_parcela->onClick = [this] { b_parcelaClick(); };

    // --- header
    pnlCabecalho = new ui::Panel(this, QStringLiteral("pnlCabecalho"));
    pnlCabecalho->setAlign(ui::Align::Top);
    pnlCabecalho->setBevelOuter(ui::Bevel::None);
    ui::Panel* cab = pnlCabecalho;
    RG_Origem = new ui::DBRadioGroup(cab, QStringLiteral("RG_Origem"), QStringLiteral("Origem"));
    RG_Origem->setColumns(4);
    RG_Origem->setDataSource(ds);
    RG_Origem->setDataField(QStringLiteral("ORIGEM"));
    cab->newRow();
    rotuloCampo(cab, "lblChave", QStringLiteral("Chave"), 60);
    campoTexto(cab, "txtChave", "SEQUENCIAL_TITULO_PAGAR", ds, 80);
    rotuloCampo(cab, "lblLocal", QStringLiteral("Local de Cobrança"), 110);
    fldLocal = campoPesquisa(cab, "DBEdit13", "B_Local", "txtLocal", "CODIGO_EMPRESA_LOCAL", "RAZAO_SOCIAL_LOCAL",
                             entidadeEmpresa());
    // The cast is unchecked here and for the other lookup fields: it relies on campoPesquisa
    // building the edit as a ui::DBEdit. A different edit class there would compile and then
    // misbehave at run time.
    DBEdit13 = static_cast<ui::DBEdit*>(fldLocal->edit());
    B_Local = fldLocal->button();
    cab->newRow();
    rotuloCampo(cab, "lblEmpresa", QStringLiteral("Empresa"), 60);
    fldEmpresa = campoPesquisa(cab, "DBEdit20", "b_Empresa", "txtEmpresa", "CODIGO_EMPRESA", "RAZAO_SOCIAL_EMPRESA",
                               entidadeEmpresa());
    DBEdit20 = static_cast<ui::DBEdit*>(fldEmpresa->edit());
    b_Empresa = fldEmpresa->button();
    rotuloCampo(cab, "lblEspecie", QStringLiteral("Espécie"), 60);
    fldEspecie = campoPesquisa(cab, "DBEdit15", "B_Especie", "txtEspecie", "CODIGO_ESPECIE",
                               "DESCRICAO_ESPECIE_TITULO", entidadeEspecie());
    DBEdit15 = static_cast<ui::DBEdit*>(fldEspecie->edit());
    B_Especie = fldEspecie->button();
    cab->newRow();
    rotuloCampo(cab, "lblNumero", QStringLiteral("Número"), 60);
    DBEdit1 = campoEdit(cab, "DBEdit1", "NUMERO_TITULO", ds, 140);
    // The number is cleaned when the box is left, not while it is typed.
    DBEdit1->onExit = [this] { DBEdit1Exit(); };
    rotuloCampo(cab, "lblFornecedor", QStringLiteral("Fornecedor"), 70);
    fldFornecedor = campoPesquisa(cab, "DBEdit2", "b_Fornecedor", "txtFornecedor", "CODIGO_FORNECEDOR",
                                  "RAZAO_SOCIAL_FORNECEDOR", entidadeFornecedor());
    DBEdit2 = static_cast<ui::DBEdit*>(fldFornecedor->edit());
    b_Fornecedor = fldFornecedor->button();
    campoTexto(cab, "txtCnpjFornecedor", "CGC_FORNECEDOR", ds, 130);
    cab->newRow();
    lblContrato = rotuloCampo(cab, "lblContrato", QStringLiteral("Contrato"), 60);
    DBEdit18 = campoEdit(cab, "DBEdit18", "ID_CONTRATO", ds, 70);
    B_Contrato = pesquisa(cab, "B_Contrato");
    lblDocumento = rotuloCampo(cab, "lblDocumento", QStringLiteral("Documento"), 70);
    dbdtDocumento = campoEdit(cab, "dbdtDocumento", "DOCUMENTO", ds, 90);
    b_Matricula = pesquisa(cab, "b_Matricula");
    Label32 = rotuloCampo(cab, "Label32", QStringLiteral("Emissão"));
    rotuloCampo(cab, "lblCotacaoDia", QStringLiteral("Cotação Dia"));
    txtCotacaoDia = campoTexto(cab, "txtCotacaoDia", "COTACAO_DIA", ds, 160);

    // --- tabs
    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);
    PageControl1->onChange = [this] { PageControl1Change(); };
    // Names are plain ASCII, but the titles carry accents in narrow literals, so they are decoded
    // as UTF-8; QLatin1String would garble "Distribuição".
    const auto aba = [this](const char* nome, const char* titulo) {
        return new ui::TabSheet(PageControl1, QLatin1String(nome), QString::fromUtf8(titulo));
    };
    tsDocumento = aba("tsDocumento", "Documento");
    tsDistribuicao = aba("tsDistribuicao", "Distribuição Financeira");
    tsFavorecido = aba("tsFavorecido", "Favorecido");
    tsModalidade = aba("tsModalidade", "Modalidade Pagamento");
    tsHistoricoPagamento = aba("tsHistoricoPagamento", "Histórico Pagamento");
    tsOcorrencias = aba("tsOcorrencias", "Ocorrências");
    tsAnexos = aba("tsAnexos", "Anexos");
    tsNotaEntrada = aba("tsNotaEntrada", "Nota Entrada");
    tsHistoricoCancelamentoPagFor = aba("tsHistoricoCancelamentoPagFor", "Histórico Cancelamento PagFor");
    tsConversao = aba("tsConversao", "Conversão");
    tsTitulosAdiantamento = aba("tsTitulosAdiantamento", "Títulos de Adiantamento");
    tsHistCancelamentoBaixa = aba("tsHistCancelamentoBaixa", "Hist. Cancelamento Baixa");
    tsHistoricoAprovacao = aba("tsHistoricoAprovacao", "Histórico Aprovação");

    // "Documento"
    ui::TabSheet* d = tsDocumento;
    lblEmissao = rotuloCampo(d, "lblEmissao", QStringLiteral("Emissão"), 110);
    edtDataEmissao = campoData(d, "edtDataEmissao", "DATA_EMISSAO", ds);
    rotuloCampo(d, "lblVencimentoOriginal", QStringLiteral("Vencimento Original"), 120);
    edtVencimentoOriginal = campoData(d, "edtVencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", ds);
    rotuloCampo(d, "lblVencimento", QStringLiteral("Vencimento"), 80);
    edtVencimento = campoData(d, "edtVencimento", "DATA_VENCIMENTO", ds);
    d->addSpace();
    d->newRow();
    rotuloCampo(d, "lblIndice", QStringLiteral("Moeda"), 110);
    fldIndice = campoPesquisa(d, "DBEdit4", "b_indice", "txtIndice", "CODIGO_INDICE", "DESCRICAO_INDICE",
                              entidadeIndice());
    edtIndice = static_cast<ui::DBEdit*>(fldIndice->edit());
    b_Indice = fldIndice->button();
    rotuloCampo(d, "lblValor", QStringLiteral("Valor"), 80);
    edtValor = campoEdit(d, "edtValor", "VALOR", ds, 110);
    lblCotacaoDiaDoc = rotuloCampo(d, "lblCotacaoDiaDoc", QStringLiteral("Cotação Dia"), 80);
    txtCotacaoDiaDoc = campoTexto(d, "txtCotacaoDiaDoc", "COTACAO_DIA", ds, 160);
    d->addSpace();
    d->newRow();
    rotuloCampo(d, "lblJurosMulta", QStringLiteral("% Multa"), 110);
    edtJurosMulta = campoEdit(d, "edtJurosMulta", "JUROS_MULTA", ds, 70);
    rotuloCampo(d, "lblMulta", QStringLiteral("Multa"), 60);
    edtMulta = campoEdit(d, "edtMulta", "MULTA", ds);
    rotuloCampo(d, "lblJurosMora", QStringLiteral("% Mora"), 60);
    edtJurosMora = campoEdit(d, "edtJurosMora", "JUROS_MORA", ds, 70);
    rotuloCampo(d, "lblMoraDiaria", QStringLiteral("Mora Diária"), 80);
    edtMoraDiaria = campoEdit(d, "edtMoraDiaria", "MORA_DIARIA", ds);
    d->addSpace();
    d->newRow();
    rotuloCampo(d, "lblValorJuros", QStringLiteral("Valor Juros"), 110);
    edtValorJuros = campoEdit(d, "edtValorJuros", "VALOR_JUROS", ds);
    rotuloCampo(d, "lblTaxaBoleto", QStringLiteral("Taxa Boleto"), 80);
    edtTaxaBoleto = campoEdit(d, "edtTaxaBoleto", "TAXA_BOLETO", ds);
    rotuloCampo(d, "lblDespesas", QStringLiteral("Despesas"), 70);
    edtDespesas = campoEdit(d, "edtDespesas", "DESPESAS", ds);
    d->addSpace();
    d->newRow();
    rotuloCampo(d, "lblDesconto", QStringLiteral("Desconto"), 110);
    edtDesconto = campoEdit(d, "edtDesconto", "DESCONTO", ds);
    cbTipoDesconto = new ui::DBComboBox(d, QStringLiteral("cbTipoDesconto"));
    cbTipoDesconto->setDataSource(ds);
    cbTipoDesconto->setDataField(QStringLiteral("DESC_TIPO_DESCONTO"));
    cbTipoDesconto->setItems({QStringLiteral("%"), QStringLiteral("$")});
    cbTipoDesconto->setWidth(50);
    rotuloCampo(d, "lblDataDesconto", QStringLiteral("até"), 30);
    edtDataDesconto = campoData(d, "edtDataDesconto", "DATA_DESCONTO", ds);
    rotuloCampo(d, "lblDescontoDiario", QStringLiteral("Desconto Diário"), 100);
    edtDescontoDiario = campoEdit(d, "edtDescontoDiario", "DESCONTO_DIARIO", ds);
    d->addSpace();
    d->newRow();
    rotuloCampo(d, "lblBanco", QStringLiteral("Banco"), 110);
    fldBanco = campoPesquisa(d, "DBEdit10", "b_Banco", "txtBanco", "CODIGO_BANCO", "NOME_BANCO", entidadeBanco());
    edtBanco = static_cast<ui::DBEdit*>(fldBanco->edit());
    b_Banco = fldBanco->button();
    rotuloCampo(d, "lblNumeroTituloBanco", QStringLiteral("Nº Título Banco"), 100);
    edtNumeroTituloBanco = campoEdit(d, "edtNumeroTituloBanco", "NUMERO_TITULO_BANCO", ds, 120);
    d->addSpace();
    d->newRow();
    pnlFechamentoCambio = new ui::Panel(d, QStringLiteral("pnlFechamentoCambio"));
    pnlFechamentoCambio->setBevelOuter(ui::Bevel::None);
    rotuloCampo(pnlFechamentoCambio, "lblFechamentoCambio", QStringLiteral("Fechamento Câmbio"), 130);
    edtDataFechamentoCambio = campoData(pnlFechamentoCambio, "edtDataFechamentoCambio", "DATA_FECHAMENTO_CAMBIO", ds);
    rotuloCampo(pnlFechamentoCambio, "lblValorFechamentoCambio", QStringLiteral("Valor"), 40);
    edtValorFechamentoCambio = campoEdit(pnlFechamentoCambio, "edtValorFechamentoCambio", "VALOR_FECHAMENTO_CAMBIO", ds);
    pnlFechamentoCambio->addSpace();
    d->newRow();
    criaOrdemVenda(d);
    d->newRow();
    pcObservacoes = new ui::PageControl(d, QStringLiteral("pcObservacoes"));
    pcObservacoes->setHeight(120);
    tsObservacao = new ui::TabSheet(pcObservacoes, QStringLiteral("tsObservacao"), QStringLiteral("Observação"));
    tsObservacaoPagFor = new ui::TabSheet(pcObservacoes, QStringLiteral("tsObservacaoPagFor"),
                                          QStringLiteral("Observação Pagamento Eletrônico"));
    mObservacao = new ui::DBMemo(tsObservacao, QStringLiteral("mObservacao"));
    mObservacao->setDataSource(ds);
    mObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    mObservacao->setMaxLength(1024);
    mObservacao->setAlign(ui::Align::Client);
    mObservacaoPagFor = new ui::DBMemo(tsObservacaoPagFor, QStringLiteral("mObservacaoPagFor"));
    mObservacaoPagFor->setDataSource(ds);
    mObservacaoPagFor->setDataField(QStringLiteral("OBSERVACAO_PAGFOR"));
    mObservacaoPagFor->setMaxLength(40);
    mObservacaoPagFor->setAlign(ui::Align::Client);

    // These steps come after the header and the "Documento" controls exist. The control members
    // are raw pointers filled in above, so a step that uses one must not be moved ahead of its
    // creation.
    ligaCabecalho();
    ligaValores();
    criaHistoricoPagamento();
    criaDistribuicao();
    criaOcorrencias();
    criaAnexos();
    criaVinculos();
    criaOutrosVinculos();
    criaRelatorioHistorico();
    ajustaPainelFechamentoCambio = [this] { AjustaPainelFechamentoCambio(); };
    setSize(980, 640);
}

// Each global is cleared only when it belongs to this editor, so destroying one editor leaves the
// pointers of another intact. The three sub-windows are read through F_Detalhe, so they must still
// exist when this body runs.
TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe()
{
    if (F_Titulo_Pagar_Detalhe == this)
        F_Titulo_Pagar_Detalhe = nullptr;
    if (F_Titulo_Pagar_Detalhe_Custo && F_Titulo_Pagar_Detalhe_Custo->F_Detalhe == this)
        F_Titulo_Pagar_Detalhe_Custo = nullptr;
    if (F_Titulo_Pagar_Detalhe_Ocorrencia && F_Titulo_Pagar_Detalhe_Ocorrencia->F_Detalhe == this)
        F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;
    if (F_Titulo_Pagar_Detalhe_Anexos && F_Titulo_Pagar_Detalhe_Anexos->F_Detalhe == this)
        F_Titulo_Pagar_Detalhe_Anexos = nullptr;
}

void TF_Titulo_Pagar_Detalhe::FormCreate()
{
    // The base is set up first; the rest of the method adds to it.
    TF_DetailGrid2::FormCreate();
    criaModalidade();
    // Each sub-window is kept twice: in a member for this editor and in a global for other code.
    // The destructor resets the global when this editor goes.
    F_Custo = F_Titulo_Pagar_Detalhe_Custo = ui::createForm<TF_Titulo_Pagar_Detalhe_Custo>(this);
    F_Ocorrencia = F_Titulo_Pagar_Detalhe_Ocorrencia = ui::createForm<TF_Titulo_Pagar_Detalhe_Ocorrencia>(this);
    F_Anexos = F_Titulo_Pagar_Detalhe_Anexos = ui::createForm<TF_Titulo_Pagar_Detalhe_Anexos>(this);
    // The origin items, by whether the academic module is in use.
    const bool academico = frame::ValorConfiguracao(QStringLiteral("UTILIZA_ACADEMICO")).toString() == QLatin1String("1");
    // itens and valores run in parallel: the caption at a position is shown for the code at the
    // same position, so an entry must be added to or removed from both. The first five are the
    // same in either case.
    QStringList itens{QStringLiteral("Notas de Entradas"), QStringLiteral("Contratos"), QStringLiteral("Adiantamento"),
                      QStringLiteral("Outras Despesas"), QStringLiteral("Previsões")};
    QStringList valores{QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("D"),
                        QStringLiteral("P")};
    // The academic origin goes in before "O" and "L" and shifts them: without it O is at 5 and L
    // at 6; with it C is at 5, O at 6 and L at 7. Code that needs one of these should ask
    // posicaoOrigem instead of using a fixed number.
    if (academico) {
        itens << QStringLiteral("Acadêmico") << QStringLiteral("Conversão") << QStringLiteral("Folha Pagamento");
        valores << QStringLiteral("C") << QStringLiteral("O") << QStringLiteral("L");
    } else {
        itens << QStringLiteral("Conversão") << QStringLiteral("Folha Pagamento");
        valores << QStringLiteral("O") << QStringLiteral("L");
    }
    RG_Origem->setItems(itens);
    RG_Origem->values = valores;
    // "Adiantamento" starts out not selectable; habilitaOrigem can change that later. It is found
    // by its code, so the line does not depend on the item order.
    RG_Origem->setItemEnabled(posicaoOrigem(QStringLiteral("A")), false);
    // A delete through the editor writes its audit text in the delete's transaction.
    // The detach of the invoices goes in the title's save transaction.
    OnCommit = [this](bool excluindo) {
        // Runs when a commit happens, not when it is installed, so the key comes from whatever
        // title MainTable stands on at that moment. Only the delete branch writes an audit row
        // here; its text must already be in Log_Talmo.
        if (excluindo)
            Registro->Registra_Log_Talmo(Registro->Log_Talmo, QStringLiteral("Exclusão"), Registro->name());
        else
            desanexaNotas(MainTable->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    };
}

// Gives -1 for a code that is not in the list, such as "C" when the academic module is off, so a
// caller passing an arbitrary code has to check the result.
int TF_Titulo_Pagar_Detalhe::posicaoOrigem(const QString& codigo) const { return int(RG_Origem->values.indexOf(codigo)); }

// Read from the register at each call, so the mode follows utiliza_devolucao even while the editor
// stays alive between openings.
bool TF_Titulo_Pagar_Detalhe::refundMode() const { return Registro->utiliza_devolucao == 1; }

bool TF_Titulo_Pagar_Detalhe::registroVisivel() const { return Registro->visible(); }

// Two kinds of unsaved work count: changes already posted to the dataset's cache but not yet
// applied, and changes in the current row as judged by RegistroAlterado. Before a first opening
// MainTable is null and nothing is pending.
bool TF_Titulo_Pagar_Detalhe::pendente() const
{
    return MainTable && (MainTable->updatesPending() || frame::RegistroAlterado(MainTable));
}

// ---- what the register asks

void TF_Titulo_Pagar_Detalhe::habilitaParcela(bool habilita) { b_parcela->setEnabled(habilita); }

void TF_Titulo_Pagar_Detalhe::NovoRegistro(db::Query& tabela) { TF_DetailGrid2::NovoRegistro(&tabela); }

void TF_Titulo_Pagar_Detalhe::AlteraRegistro(db::Query& tabela) { TF_DetailGrid2::AlteraRegistro(&tabela); }

// Sets MainTable itself, because it bypasses the base's new and change entries. The row is shown
// in the state it is already in; it is not put into edit here.
void TF_Titulo_Pagar_Detalhe::MostraRegistro(db::Query& tabela)
{
    MainTable = &tabela;
    showModal();
}

// Like MostraRegistro, but fixed to the register's own list.
void TF_Titulo_Pagar_Detalhe::mostraModal()
{
    MainTable = Registro->Q_TituloPagar;
    showModal();
}

void TF_Titulo_Pagar_Detalhe::ExcluiRegistro(db::Query& tabela) { TF_DetailGrid2::ExcluiRegistro(&tabela); }


// Does nothing when the box is disabled or cannot take the focus, so it can be called whatever the
// state of the window.
void TF_Titulo_Pagar_Detalhe::focaDataDesconto()
{
    if (edtDataDesconto->enabled() && edtDataDesconto->canFocus())
        edtDataDesconto->setFocus();
}

void TF_Titulo_Pagar_Detalhe::focaEspecie()
{
    if (DBEdit15->enabled() && DBEdit15->canFocus())
        DBEdit15->setFocus();
}

void TF_Titulo_Pagar_Detalhe::bloqueiaDataEmissao()
{
    edtDataEmissao->setEnabled(false);
    edtDataEmissao->setColor(ui::colorFromName(QStringLiteral("clBtnFace")));
}

// The box is made read-only instead of disabled, and only its button is disabled. B_NovoClick
// therefore has to lift the read-only mark separately from enabling the box.
void TF_Titulo_Pagar_Detalhe::bloqueiaEmpresa()
{
    DBEdit20->setReadOnly(true);
    DBEdit20->setColor(ui::colorFromName(QStringLiteral("clBtnFace")));
    b_Empresa->setEnabled(false);
}

void TF_Titulo_Pagar_Detalhe::habilitaOrigens(bool habilita) { RG_Origem->setEnabled(habilita); }

void TF_Titulo_Pagar_Detalhe::habilitaOrigem(const QString& codigo, bool habilita)
{
    // A code missing from the list is ignored, so the register can name "C" without knowing
    // whether the academic module is in use.
    const int i = posicaoOrigem(codigo);
    if (i >= 0)
        RG_Origem->setItemEnabled(i, habilita);
}

void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso()
{
    // Applies only while the register is on screen and a title is loaded; titles with an origin
    // other than "D" or "P" keep their choices as they are.
    if (!registroVisivel() || !MainTable)
        return;
    const QString origem = MainTable->fieldByName(QStringLiteral("ORIGEM")).asString();
    if (origem != QLatin1String("D") && origem != QLatin1String("P"))
        return;
    for (int i : {0, 1, 2, 4, 5, 6})
        RG_Origem->setItemEnabled(i, false);
    // Position 3 is "D" in both item lists, because the entries before it do not depend on the
    // academic module.
    RG_Origem->setItemEnabled(3, true);
}

// ---- the number

void TF_Titulo_Pagar_Detalhe::DBEdit1Exit()
{
    // A dataset field can be assigned only while its row is in edit or insert. Leaving the box on
    // a row that is merely being viewed must therefore change nothing.
    if (!MainTable || (MainTable->state() != db::DatasetState::Edit && MainTable->state() != db::DatasetState::Insert))
        return;
    const QString texto = DBEdit1->text();
    // An empty box is stored as null and not as cleaned text. The text is taken from the control,
    // so the cleaning works on what the box shows.
    MainTable->fieldByName(QStringLiteral("NUMERO_TITULO")).setValue(texto.isEmpty() ? QVariant()
                                                                                   : QVariant(LimpaNumeroTitulo(texto)));
}

// ---- saving

void TF_Titulo_Pagar_Detalhe::Gravar(db::Query& Titulo, const std::function<void()>& juntoAoSalvamento)
{
    try {
        // The order matters: post closes the typed row into the cache, applyUpdates sends it to
        // the database, and commitUpdates then drops the cached change as done. The detach and the
        // caller's extra work sit between the last two, so if either throws the change is still
        // marked as pending. No transaction is started here; one that is needed belongs to the
        // caller.
        Titulo.post();
        Titulo.applyUpdates();
        desanexaNotas(Titulo.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
        if (juntoAoSalvamento)
            juntoAoSalvamento();
        Titulo.commitUpdates();
        // The row goes back into edit so that the window can go on being used after the save.
        Titulo.edit();
    } catch (...) {
        // After a failure past the post the row is left in browse, and the bound controls could
        // not be typed in; it is reopened for edit. When the post itself fails the row is still in
        // edit or insert and is left alone. The error goes on to the caller either way.
        if (Titulo.active() && Titulo.state() == db::DatasetState::Browse && !Titulo.isEmpty())
            Titulo.edit();
        throw;
    }
}

void TF_Titulo_Pagar_Detalhe::B_GravaClick()
{
    db::Query& t = *MainTable;
    // 1. and 2. the number and the species
    if (t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString().isEmpty()) {
        // Both checks return before the row's state is touched, so a refused save leaves the
        // window open with the typed values in place.
        ui::messageDlg(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"), ui::mtError, ui::mbOK);
        return;
    }
    if (t.fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString().isEmpty()) {
        ui::messageDlg(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"),
                       ui::mtError, ui::mbOK);
        return;
    }
    // 3. edit state
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    // 4. refund mode: no transaction of its own
    if (refundMode()) {
        ExecutaOnExit();
        // An error in Gravar skips the close, so the window stays open on the failed title. After
        // a success the row is in edit again; close() leads to FormClose, whose last steps cancel
        // that reopened edit.
        Gravar(t);
        close();
        return;
    }
    // 5. the base's save and close
    TF_DetailGrid2::B_GravaClick();
}

void TF_Titulo_Pagar_Detalhe::B_NovoClick()
{
    db::Query& t = *MainTable;
    // The costs and the distribution concern the title on screen, so they are handled before the
    // base moves on to a new one.
    GeraCustoTituloPagar();
    Verifica_Rateio();
    // The two calls above may leave the row in another state; this makes sure the base handler
    // receives it in edit or insert.
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    TF_DetailGrid2::B_NovoClick();
    b_parcela->setEnabled(true);
    if (B_Novo->enabled() && RG_Origem->enabled() && RG_Origem->canFocus())
        RG_Origem->setFocus();
    // An earlier title may have left fields blocked, for example through bloqueiaEmpresa. Enabling
    // the company box is not enough, since that block works by read-only.
    habilita(DBEdit20, true);
    DBEdit20->setReadOnly(false);
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtDesconto, edtDataDesconto, mObservacao, mObservacaoPagFor})
        c->setEnabled(true);
}

void TF_Titulo_Pagar_Detalhe::b_parcelaClick()
{
    // Looks at the text in the box and stops before costs are generated or the title is saved.
    if (edtValor->text().isEmpty()) {
        ui::messageDlg(QStringLiteral("Valor deve ser digitado !"), ui::mtError, ui::mbOK);
        if (edtIndice->enabled() && edtIndice->canFocus())
            edtIndice->setFocus();
        return;
    }
    // 2. and 3.
    GeraCustoTituloPagar();
    salvaAntesDasParcelas();
    // 4. the dialog, created once
    db::Query& t = *MainTable;
    // The dialog is kept for later uses, so the fields below are filled again at each showing;
    // otherwise the values of the previous title would still be there.
    if (!F_GerarParcelas)
        F_GerarParcelas = ui::createForm<TF_GerarParcelasContasPagar>(this);
    TF_GerarParcelasContasPagar& g = *F_GerarParcelas;
    g.Edit1->setText(QStringLiteral("1"));
    // A null value is shown as an empty caption, so it is not mistaken for a value of zero.
    g.Label7->setCaption(t.fieldByName(QStringLiteral("VALOR")).isNull()
                             ? QString()
                             : db::formatDecimal(QStringLiteral("##,###,##0.00"),
                                                 t.fieldByName(QStringLiteral("VALOR")).asDecimal()));
    g.edtData->setDate(t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).asDate());
    g.AdrockRadioGroup1->setItemIndex(2);
    g.showModal();
    // 5. the list read again on the new instalment (or the title), in edit
    const QVariant chave = g.v_new_sequencial != 0 ? QVariant(qint64(g.v_new_sequencial))
                                                   : t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
    // The key was read above because the fields have no row to read once the list is closed. It is
    // the new instalment's key, or this title's own when v_new_sequencial is 0.
    t.close();
    // A search may have rewritten operators in the list's SQL. Going back to the text as loaded
    // leaves the parameters below as the only selection; an empty copy is not used, so the current
    // SQL stays.
    if (!Registro->sql_titulo_pagar.isEmpty())
        t.setSql(Registro->sql_titulo_pagar);
    db::Params& p = t.params();
    // The filters are opened wide so that the key alone decides: 0 stands for all companies, and
    // the three status marks are all "S", so the title is found whether open, settled or overdue.
    // The user still goes in as a parameter.
    p.setValue(QStringLiteral("EMPRESA"), qint64(0));
    p.setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco());
    p.setValue(QStringLiteral("CHAVE"), chave);
    for (const char* c : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        p.setValue(QLatin1String(c), QStringLiteral("S"));
    t.open();
    // The reopened list can come back empty, and an empty list has no row to edit.
    if (!t.isEmpty())
        t.edit();
    PageControl1->setActivePage(tsDocumento);
    if (edtVencimentoOriginal->enabled() && edtVencimentoOriginal->visible())
        edtVencimentoOriginal->setFocus();
    // The list now holds only the row of that key. FormClose reads this mark and has the register
    // run its default search again, so the user does not return to a list of one title.
    gerou_parcela = 1;
}

void TF_Titulo_Pagar_Detalhe::salvaAntesDasParcelas()
{
    // Nothing is saved when AtivaOuDesativa is off, when the title already has a DATA_BAIXA, or
    // when no row is being edited. In those cases the instalment dialog opens on the title as it
    // stands.
    db::Query& t = *MainTable;
    if (!AtivaOuDesativa || !t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull()
        || (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert))
        return;
    // The same split as in B_GravaClick: a refund is written without the base, an ordinary title
    // through the base's Grava.
    if (refundMode())
        Gravar(t);
    else
        Grava();
}

// ---- closing

void TF_Titulo_Pagar_Detalhe::FormClose(ui::CloseAction& Action)
{
    db::Query& t = *MainTable;
    if (refundMode()) {
        // 1. Yes posts and applies; the due-term check runs first, so a refused term writes nothing.
        if (pendente()
            && ui::messageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation,
                              ui::mbYesNo)
                   == ui::mrYes) {
            // The window stays open with the typed row untouched, so the user can correct the
            // dates and close again.
            if (!prazoVencimentoAceito()) {
                Action = ui::CloseAction::None;
                return;
            }
            ExecutaOnExit();
            t.post();
            t.applyUpdates();
            desanexaNotas(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
        }
    } else {
        // 2. the base's question with Cancel
        TF_DetailGrid2::FormClose(Action);
        // When the base keeps the window open the steps below must not run: they would re-enable
        // blocked fields and cancel the row still being typed.
        if (Action == ui::CloseAction::None)
            return;
    }
    // 3. the distribution, the register's list after instalments, the due term of a changed title
    if (AtivaOuDesativa) {
        // The callback is optional and is skipped when none has been set.
        if (verificaRateio)
            verificaRateio();
        if (gerou_parcela == 1)
            Registro->ReiniciaPesquisa();
        // Only a posted row with changes still waiting is checked here; a row in edit is dropped
        // further down and needs no check. prazoVencimentoAceito stands last in the condition
        // because it queries the database and may show a message.
        if (t.active() && t.state() == db::DatasetState::Browse && pendente() && !prazoVencimentoAceito()) {
            Action = ui::CloseAction::None;
            return;
        }
    }
    // 4. the payment summary's captions
    if (restauraLegendasResumo)
        restauraLegendasResumo();
    // 5. every control an opening may have disabled, back
    for (ui::Control* c : camposCabecalho())
        c->setEnabled(true);
    // 6. a row still being typed is dropped, and with it a detach not saved
    if (t.active() && (t.state() == db::DatasetState::Edit || t.state() == db::DatasetState::Insert))
        t.cancel();
    // The editor is used for title after title. A mark left set would carry this title's abandoned
    // detach into the save of the next one.
    desanexaNotas_ = false;
}

bool TF_Titulo_Pagar_Detalhe::prazoVencimentoAceito()
{
    // The minimum comes from the parameters of the company in CODIGO_EMPRESA_LOCAL, not of the
    // title's CODIGO_EMPRESA. Changing the place of payment can therefore change whether the same
    // dates are accepted.
    db::Dataset& t = *MainTable;
    const QVariant minimo = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.PARAMETROS"),
                                                   QStringLiteral("DIAS_MINIMO_VENCIMENTO"),
                                                   QStringLiteral("CODIGO_EMPRESA"), QString(),
                                                   t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).value());
    // A company without the parameter gets 0, which switches the check off.
    const qint64 dias = minimo.isNull() ? 0 : minimo.toLongLong();
    const QDate emissao = t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    const QDate vencimento = t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate();
    // A missing date counts as a term of 0 days, which fails as soon as a minimum is set. With a
    // minimum of 5 and an issue date of 10 March, a due date of 14 March gives 4 and goes on to
    // the conversion check, while 15 March gives 5 and is accepted.
    const qint64 prazo = emissao.isValid() && vencimento.isValid() ? emissao.daysTo(vencimento) : 0;
    if (dias <= 0 || prazo >= dias)
        return true;
    // Reached only when the term is too short. A title that appears as the destination of a
    // conversion is exempt, and one row is enough to show it, hence the constant 1 in the select.
    db::Query conversao(QStringLiteral("Q_Conversao"));
    conversao.setSql(QStringList{QStringLiteral("SELECT /*PRG #4043*/ 1 FROM TALMO_FIN.ITEM_CONVERSAO_PAGAR"),
                                 QStringLiteral(" WHERE SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO_PAGAR")});
    conversao.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .setValue(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    conversao.open();
    if (!conversao.isEmpty())
        return true;
    ui::messageDlg(QStringLiteral("O prazo de vencimento deve ser maior que ") + QString::number(dias)
                       + QStringLiteral(" dias!"),
                   ui::mtInformation, ui::mbOK);
    // The tab is brought forward first, because a control on a hidden tab cannot take the focus.
    PageControl1->setActivePage(tsDocumento);
    if (edtVencimentoOriginal->enabled() && edtVencimentoOriginal->canFocus())
        edtVencimentoOriginal->setFocus();
    // The message has already been shown at this point. FormClose only turns the false into
    // CloseAction::None, so a new caller should not report the refusal a second time.
    return false;
}

} // namespace finance
