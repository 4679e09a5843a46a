/*
 * Builds the bank editor: a header and the payment and cheque pages edit the register's current
 * bank row, while three more pages list rows that belong to that bank. The lists are cached
 * queries keyed by the bank's code, opened by AbreListas() when the form is shown. Adding or
 * changing a listed row first goes through gravaBancoAntes(), which stores a pending bank so the
 * row can refer to it, and then to a sub-editor or, for products, to a search window. The
 * sub-editors live as long as the form; the copy and cheque dialogs are made for one use.
 */
#include "finance/banks/tf_banco_detalhe.h"
#include "finance/banks/tf_banco.h"
#include "finance/banks/tf_banco_detalhe_extrato_bancario.h"
#include "finance/banks/tf_copia_config_boleto.h"
#include "finance/banks/tf_detalhe_banco_cheque.h"
#include "finance/banks/tf_tipocodbar.h"
#include "finance/banks/tipo_codbar.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// The header, the page bodies and the button strips are all made here, so margin and border are
// the same throughout. A strip docks to the top unless told otherwise.
ui::Panel* linhaBanco(ui::Control* pai, const QString& nome, ui::Align alinhamento = ui::Align::Top)
{
    auto* p = new ui::Panel(pai, nome);
    p->setAlign(alinhamento);
    p->setBevelOuter(ui::Bevel::None);
    p->setMargins(6);
    return p;
}

// The field edits the row behind ds directly; the returned pointer lets the caller store it and
// tie it to its label in one expression.
ui::DBEdit* campoBanco(ui::Panel* p, const char* nome, const char* campo, db::DataSource* ds, int largura)
{
    auto* e = new ui::DBEdit(p, QLatin1String(nome));
    e->setDataSource(ds);
    e->setDataField(QLatin1String(campo));
    e->setWidth(largura);
    return e;
}

// A width of 0 leaves the label at its own size; the pages pass 80, 140 or 170 to line up the
// fields of successive rows. The text is decoded as UTF-8 because the captions carry accents.
ui::Label* rotuloBanco(ui::Panel* p, const char* nome, const char* texto, int largura = 0)
{
    auto* l = new ui::Label(p, QLatin1String(nome), QString::fromUtf8(texto));
    if (largura)
        l->setWidth(largura);
    return l;
}

ui::SpeedButton* botaoBanco(ui::Panel* p, const char* nome, const char* texto)
{
    return new ui::SpeedButton(p, QLatin1String(nome), QString::fromUtf8(texto));
}

// A list of the editor: cached, written by its own statements.
db::Query* listaBanco(ui::Form* dono, const char* nome, const QString& sql, std::unique_ptr<db::UpdateSql>& upd,
                      const QString& insere, const QString& altera, const QString& exclui)
{
    // The form gets the query, but the update object stays with the caller's unique_ptr, which has
    // to outlive the query's use of it.
    auto* q = dono->add(new db::Query(QLatin1String(nome)));
    q->setSql(sql);
    upd = std::make_unique<db::UpdateSql>(QLatin1String(nome) + QStringLiteral("_upd"));
    upd->insertSql = QStringList{insere};
    upd->modifySql = QStringList{altera};
    upd->deleteSql = QStringList{exclui};
    // With cached updates a post changes only the list in memory; the three statements run when
    // the updates are applied.
    q->setCachedUpdates(true);
    q->updateObject = upd.get();
    return q;
}

// The three buttons of a list also as its popup menu (Ins, Alt+Enter, Ctrl+Del), each acting only while its
// button is enabled.
ui::PopupMenu* menuLista(ui::Form* dono, const char* nome, ui::DBGrid* grade,
                         std::initializer_list<std::pair<ui::SpeedButton*, const char*>> itens)
{
    auto* m = new ui::PopupMenu(dono, QLatin1String(nome));
    int i = 0;
    // Items take their captions from the buttons, so the buttons must exist before the menu. Names
    // are numbered from 1: pmTipos1 for the first, pmTipos2 for the second.
    for (auto [botao, atalho] : itens) {
        auto* item = new ui::MenuItem(m, QLatin1String(nome) + QString::number(++i), botao->caption());
        // A zero-length shortcut text leaves the item without a key.
        if (*atalho)
            item->setShortCut(atalho);
        // The button pointer is copied into the handler because the loop's variable is gone when
        // the item is clicked. Going through click() runs the button's own handler, so both ways
        // do the same.
        item->onClick = [botao] {
            if (botao->enabled() && botao->visible())
                botao->click();
        };
    }
    grade->setPopupMenu(m);
    return m;
}

const QString kAdvertenciaTipo = QStringLiteral(".:: Advertência ::.");

} // namespace

// Takes the register rather than a plain owner: the bank row, its data source and the current code
// are all read from it, so it must have built DS_Banco already. The lists are only defined here
// and are opened by FormShow().
TF_Banco_Detalhe::TF_Banco_Detalhe(TF_Banco* registro)
    : frame::TF_DetailGrid2(registro, QStringLiteral("F_Banco_Detalhe"))
    , F_Registro(registro)
{
    setCaption(QStringLiteral("Detalhes do Banco"));
    db::DataSource* ds = registro->DS_Banco;

    ui::Panel* cab = linhaBanco(this, QStringLiteral("pnlCabecalho"));
    // Since C++17 the object of a call is evaluated before its arguments, so the label is created
    // ahead of the field it is tied to. The other label and field pairs written this way rely on
    // the same order.
    rotuloBanco(cab, "lblCodigo", "Banco", 80)->setFocusControl(edtCodigo = campoBanco(cab, "edtCodigo", "CODIGO_BANCO", ds, 70));
    edtCodigo->onExit = [this] { edtCodigoExit(); };
    rotuloBanco(cab, "lblNome", "Nome")->setFocusControl(edtNome = campoBanco(cab, "edtNome", "NOME", ds, 340));
    cab->addSpace();
    cab->newRow();
    rotuloBanco(cab, "lblHomePage", "Página Web", 80)
        ->setFocusControl(edtHomePage = campoBanco(cab, "edtHomePage", "HOME_PAGE", ds, 300));
    ckbCorrespondente = new ui::DBCheckBox(cab, QStringLiteral("ckbCorrespondente"), QStringLiteral("Banco Correspondente"));
    ckbCorrespondente->setDataSource(ds);
    ckbCorrespondente->setDataField(QStringLiteral("BANCO_CORRESPONDENTE"));
    // The stored 1 and 0 agree with the 0 that Q_BancoAfterInsert() gives a new bank.
    ckbCorrespondente->valueChecked = QStringLiteral("1");
    ckbCorrespondente->valueUnchecked = QStringLiteral("0");
    ckbCorrespondente->setWidth(160);
    cab->addSpace();

    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);

    // ---- "Pagamento Eletrônico"
    tsPagamento = new ui::TabSheet(PageControl1, QStringLiteral("tsPagamento"), QStringLiteral("Pagamento Eletrônico"));
    ui::Panel* pg = linhaBanco(tsPagamento, QStringLiteral("pnlPagamento"), ui::Align::Client);
    rotuloBanco(pg, "lblRemessa", "Gera Remessa", 170)
        ->setFocusControl(edtRemessa = campoBanco(pg, "edtRemessa", "REMESSA_PAGAMENTO_ELETRONICO", ds, 360));
    edtRemessa->setCharCase(ui::CharCase::Lower);
    pg->addSpace();
    pg->newRow();
    rotuloBanco(pg, "lblRetorno", "Processa Retorno", 170)
        ->setFocusControl(edtRetorno = campoBanco(pg, "edtRetorno", "RETORNO_PAGAMENTO_ELETRONICO", ds, 360));
    edtRetorno->setCharCase(ui::CharCase::Lower);
    pg->addSpace();
    pg->newRow();
    rotuloBanco(pg, "lblLeiaute", "Leiaute", 170);
    cbLeiaute = new ui::DBComboBox(pg, QStringLiteral("cbLeiaute"));
    cbLeiaute->setStyle(ui::ComboStyle::DropDownList);
    // The drop-down admits only these texts, so the default "CNAB 240" of a new bank has to stay
    // among them, spelled the same.
    cbLeiaute->setItems({QStringLiteral("CNAB 240"), QStringLiteral("CNAB 320"), QStringLiteral("CNAB 400"),
                         QStringLiteral("CNAB 500"), QStringLiteral("CNAB 600")});
    cbLeiaute->setDataSource(ds);
    cbLeiaute->setDataField(QStringLiteral("LEIAUTE_PAGFOR"));
    cbLeiaute->setWidth(120);
    rotuloBanco(pg, "lblIspb", "Codigo ISPB")->setFocusControl(edtIspb = campoBanco(pg, "edtIspb", "CODIGO_ISPB", ds, 100));
    edtIspb->setKeyFilter(ui::KeyFilter::Digits);
    edtIspb->setMaxLength(8);
    pg->addSpace();
    pg->newRow();
    rotuloBanco(pg, "lblVersaoLeiaute", "Versão Layout Arquivo", 170)
        ->setFocusControl(edtVersaoLeiaute = campoBanco(pg, "edtVersaoLeiaute", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", ds, 50));
    edtVersaoLeiaute->setMaxLength(3);
    rotuloBanco(pg, "lblDensidade", "Densidade Gravação Remessa")
        ->setFocusControl(edtDensidade = campoBanco(pg, "edtDensidade", "DENSIDADE_GRAVACAO_PAGFOR", ds, 70));
    edtDensidade->setMaxLength(5);
    pg->addSpace();
    pg->newRow();
    rotuloBanco(pg, "lblNumeroInicial", "Número Inícial Remessa", 170)
        ->setFocusControl(edtNumeroInicial = campoBanco(pg, "edtNumeroInicial", "NUMERO_INICIAL_REMESSA_PAGFOR", ds, 70));
    // Five characters allow a start up to 99999; a value below 1 is raised to 1 when the bank is
    // posted.
    edtNumeroInicial->setMaxLength(5);
    pg->addSpace();

    // ---- "Cheque": the buttons where the items are printed
    tsCheque = new ui::TabSheet(PageControl1, QStringLiteral("tsCheque"), QStringLiteral("Cheque"));
    ui::Panel* ch = linhaBanco(tsCheque, QStringLiteral("pnlCheque"), ui::Align::Client);
    rotuloBanco(ch, "lblPague", "Pague por este cheque", 170);
    ch->addSpace();
    btnChequeValor = botaoBanco(ch, "btnChequeValor", "&R$ 1.234,78");
    ch->newRow();
    btnChequeExtenso = botaoBanco(ch, "btnChequeExtenso", "(&Hum mil, Duzentos e trinta e quatro reais e Setenta e ");
    ch->addSpace();
    ch->newRow();
    // The sample amount ends in 81 asterisks, like the filled-up rest of a cheque line. The
    // temporary byte array lives until the end of the whole expression, long enough for
    // botaoBanco() to copy it.
    btnChequeExtenso2 = botaoBanco(ch, "btnChequeExtenso2",
                                   (QStringLiteral("&Oito Centavos)") + QString(81, QLatin1Char('*'))).toUtf8().constData());
    ch->addSpace();
    ch->newRow();
    rotuloBanco(ch, "lblNominal", "Nominal a", 80);
    btnChequeNominal = botaoBanco(ch, "btnChequeNominal", "No&me da Empresa");
    ch->addSpace();
    ch->newRow();
    ch->addSpace();
    btnChequeData = botaoBanco(ch, "btnChequeData", "C&idade, Dia de Mês ");
    btnChequeAno = botaoBanco(ch, "btnChequeAno", "&Ano");
    ch->newRow();
    btnChequeVencimento = botaoBanco(ch, "btnChequeVencimento", "&Vencimento");
    ch->addSpace();
    rotuloBanco(ch, "lblAssinaturaLinha", QString(36, QLatin1Char('_')).toLatin1().constData());
    ch->newRow();
    ch->addSpace();
    rotuloBanco(ch, "lblAssinatura", "Assinatura");
    ch->newRow();
    int item = 0;
    // The position in this list is the item's number, from 0 for btnChequeValor to 6 for
    // btnChequeVencimento, and AbreDetalheCheque() turns it into ItemChequeBanco. Reordering the
    // buttons here without that enumeration would open the wrong item.
    for (ui::SpeedButton* b : {btnChequeValor, btnChequeExtenso, btnChequeExtenso2, btnChequeNominal, btnChequeData,
                               btnChequeAno, btnChequeVencimento}) {
        // item is captured by value, so each button keeps the number it had in this pass; by
        // reference all would read the same variable.
        b->onClick = [this, item] { AbreDetalheCheque(item); };
        ++item;
    }
    rotuloBanco(ch, "lblQuantidadeCheques", "Quantidade Cheques", 140)
        ->setFocusControl(edtQuantidadeCheques = campoBanco(ch, "edtQuantidadeCheques", "QUANTIDADE_CHEQUES", ds, 60));
    rotuloBanco(ch, "lblQuantidadeLinhas", "Quantidade Linhas")
        ->setFocusControl(edtQuantidadeLinhas = campoBanco(ch, "edtQuantidadeLinhas", "QUANTIDADE_LINHAS", ds, 60));
    ch->addSpace();
    ch->newRow();
    rotuloBanco(ch, "lblLargura", "Largura", 140)->setFocusControl(edtLargura = campoBanco(ch, "edtLargura", "LARGURA", ds, 60));
    rotuloBanco(ch, "lblDigitoImpressora", "Digito Impressora")
        ->setFocusControl(edtDigitoImpressora = campoBanco(ch, "edtDigitoImpressora", "DIGITO_IMPRESSORA_CHEQUE", ds, 60));
    ch->addSpace();

    // ---- "Tipos de Códigos de Barra"
    Q_TipoCodBar = listaBanco(
        this, "Q_TipoCodBar", QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ TC.ID_TIPO_CODBAR, TC.CODIGO_BANCO, TC.DESCRICAO, TC.CODIGO_BARRA_PADRAO
  FROM TALMO_FIN.TIPO_CODBAR TC
 WHERE TC.CODIGO_BANCO = :CODIGO_BANCO
 ORDER BY TC.ID_TIPO_CODBAR
)SQL"),
        updTipos_,
        QStringLiteral("INSERT /*PRG# 3467*/ INTO TALMO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)\n"
                       "VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, COALESCE(:CODIGO_BARRA_PADRAO, 0))"),
        QStringLiteral("UPDATE /*PRG# 3467*/ TALMO_FIN.TIPO_CODBAR SET DESCRICAO = :DESCRICAO,\n"
                       "       CODIGO_BARRA_PADRAO = COALESCE(:CODIGO_BARRA_PADRAO, 0)\n"
                       " WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"),
        QStringLiteral("DELETE /*PRG# 3467*/ FROM TALMO_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
    Q_TipoCodBar->afterInsert = [this](db::Dataset& d) { Q_TipoCodBarAfterInsert(d); };
    Q_TipoCodBar->beforePost = [this](db::Dataset& d) { Q_TipoCodBarBeforePost(d); };
    DS_TipoCodBar = add(new db::DataSource(QStringLiteral("DS_TipoCodBar"), Q_TipoCodBar));
    tsTipos = new ui::TabSheet(PageControl1, QStringLiteral("tsTipos"), QStringLiteral("Tipos de Códigos de Barra"));
    ui::Panel* bt = linhaBanco(tsTipos, QStringLiteral("pnlBotoesTipos"), ui::Align::Top);
    btnAdicionaTipo = botaoBanco(bt, "btnAdicionaTipo", "Adiciona");
    btnModificaTipo = botaoBanco(bt, "btnModificaTipo", "Modifica");
    btnExcluiTipo = botaoBanco(bt, "btnExcluiTipo", "Exclui");
    btnCopiaTipo = botaoBanco(bt, "btnCopiaTipo", "&Copia");
    bt->addSpace();
    btnAdicionaTipo->onClick = [this] { btnAdicionaTipoClick(); };
    btnModificaTipo->onClick = [this] { btnModificaTipoClick(); };
    btnExcluiTipo->onClick = [this] { btnExcluiTipoClick(); };
    btnCopiaTipo->onClick = [this] { btnCopiaTipoClick(); };
    ui::Panel* legenda = linhaBanco(tsTipos, QStringLiteral("pnlLegenda"), ui::Align::Bottom);
    auto* quadrado = new ui::Panel(legenda, QStringLiteral("pnlCorPadrao"));
    quadrado->setColor(ui::colorFromName(QStringLiteral("clNavy")));
    quadrado->setSize(14, 14);
    rotuloBanco(legenda, "lblCodigoPadrao", "Código de Barra Padrão");
    legenda->addSpace();
    gridTipos = new ui::DBGrid(tsTipos, QStringLiteral("gridTipos"));
    gridTipos->setAlign(ui::Align::Client);
    gridTipos->setDataSource(DS_TipoCodBar);
    gridTipos->setEditing(false);
    gridTipos->addColumn(QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("Código"))->setReadOnly(true);
    gridTipos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"))->setReadOnly(true);
    gridTipos->onTitleClick = [](ui::GridColumn& c) { frame::OrdenaDBGridClausula(nullptr, &c); };
    // The double click stands for the change button and respects its disabled state; the handler
    // then checks visibility and an empty list.
    gridTipos->onCellDblClick = [this](int, ui::GridColumn&) {
        if (btnModificaTipo->enabled())
            btnModificaTipoClick();
    };
    // the bank's default type in blue (white while selected)
    gridTipos->onCustomDrawCell = [this](ui::CellDraw& cell) {
        // The flag is read for the row being drawn, not for the current one, and again for each
        // cell, so the whole line is coloured. Null counts as 0 and keeps the normal colour.
        if (gridTipos->rowValue(cell.row, QStringLiteral("CODIGO_BARRA_PADRAO")).toInt() == 1)
            cell.textColor = ui::colorFromName(cell.selected ? QStringLiteral("clWhite") : QStringLiteral("clBlue"));
    };
    pmTipos = menuLista(this, "pmTipos", gridTipos,
                        {{btnAdicionaTipo, "Ins"}, {btnModificaTipo, "Alt+Enter"}, {btnExcluiTipo, "Ctrl+Del"}, {btnCopiaTipo, ""}});

    // ---- "Extrato Bancário"
    Q_Historico = listaBanco(
        this, "Q_Historico", QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ HCE.ID_HISTOR_CONCILIACAO_EXTRATO, HCE.CODIGO_BANCO, HCE.HISTORICO_CORRESPONDENTE,
       HCE.CODIGO_HISTORICO_BANCARIO, HC.DESCRICAO DESC_HIST_CRE,
       HCE.CODIGO_HISTORICO_BANCARIO_DEB, HD.DESCRICAO DESC_HIST_DEB,
       HCE.ATUALIZA_EXTRATO, HCE.FORMA_BUSCA_HIST_BANCARIO
  FROM TALMO_FIN.HISTORICO_CONCILIACAO_EXTRATO HCE
  LEFT JOIN TALMO_FIN.HISTORICO_BANCARIO HC ON HC.CODIGO_HISTORICO_BANCARIO = HCE.CODIGO_HISTORICO_BANCARIO
  LEFT JOIN TALMO_FIN.HISTORICO_BANCARIO HD ON HD.CODIGO_HISTORICO_BANCARIO = HCE.CODIGO_HISTORICO_BANCARIO_DEB
 WHERE HCE.CODIGO_BANCO = :CODIGO_BANCO
 ORDER BY HCE.ID_HISTOR_CONCILIACAO_EXTRATO
)SQL"),
        updHistoricos_,
        QStringLiteral("INSERT /*PRG# 3467*/ INTO TALMO_FIN.HISTORICO_CONCILIACAO_EXTRATO (ID_HISTOR_CONCILIACAO_EXTRATO,\n"
                       "  CODIGO_BANCO, HISTORICO_CORRESPONDENTE, CODIGO_HISTORICO_BANCARIO, CODIGO_HISTORICO_BANCARIO_DEB,\n"
                       "  ATUALIZA_EXTRATO, FORMA_BUSCA_HIST_BANCARIO)\n"
                       "VALUES (:ID_HISTOR_CONCILIACAO_EXTRATO, :CODIGO_BANCO, :HISTORICO_CORRESPONDENTE,\n"
                       "  :CODIGO_HISTORICO_BANCARIO, :CODIGO_HISTORICO_BANCARIO_DEB, :ATUALIZA_EXTRATO, :FORMA_BUSCA_HIST_BANCARIO)"),
        QStringLiteral("UPDATE /*PRG# 3467*/ TALMO_FIN.HISTORICO_CONCILIACAO_EXTRATO\n"
                       "   SET HISTORICO_CORRESPONDENTE = :HISTORICO_CORRESPONDENTE,\n"
                       "       CODIGO_HISTORICO_BANCARIO = :CODIGO_HISTORICO_BANCARIO,\n"
                       "       CODIGO_HISTORICO_BANCARIO_DEB = :CODIGO_HISTORICO_BANCARIO_DEB,\n"
                       "       ATUALIZA_EXTRATO = :ATUALIZA_EXTRATO,\n"
                       "       FORMA_BUSCA_HIST_BANCARIO = :FORMA_BUSCA_HIST_BANCARIO\n"
                       " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"),
        QStringLiteral("DELETE /*PRG# 3467*/ FROM TALMO_FIN.HISTORICO_CONCILIACAO_EXTRATO\n"
                       " WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
    Q_Historico->afterInsert = [this](db::Dataset& d) { Q_HistoricoAfterInsert(d); };
    Q_Historico->beforePost = [this](db::Dataset& d) { Q_HistoricoBeforePost(d); };
    DS_Historico = add(new db::DataSource(QStringLiteral("DS_Historico"), Q_Historico));
    tsExtrato = new ui::TabSheet(PageControl1, QStringLiteral("tsExtrato"), QStringLiteral("Extrato Bancário"));
    ui::Panel* bh = linhaBanco(tsExtrato, QStringLiteral("pnlBotoesHistoricos"), ui::Align::Top);
    btnAdicionaHistorico = botaoBanco(bh, "btnAdicionaHistorico", "&Adiciona");
    btnModificaHistorico = botaoBanco(bh, "btnModificaHistorico", "&Modifica");
    btnExcluiHistorico = botaoBanco(bh, "btnExcluiHistorico", "&Exclui");
    bh->addSpace();
    btnAdicionaHistorico->onClick = [this] { btnAdicionaHistoricoClick(); };
    btnModificaHistorico->onClick = [this] { btnModificaHistoricoClick(); };
    btnExcluiHistorico->onClick = [this] { btnExcluiHistoricoClick(); };
    gridHistoricos = new ui::DBGrid(tsExtrato, QStringLiteral("gridHistoricos"));
    gridHistoricos->setAlign(ui::Align::Client);
    gridHistoricos->setDataSource(DS_Historico);
    gridHistoricos->setEditing(false);
    // Both columns titled "Descrição" come from joins to the same table, once for the credit
    // history and once for the debit one. They are left joins, so a missing history shows a blank.
    for (auto [campo, titulo] :
         {std::pair{"HISTORICO_CORRESPONDENTE", "Descrição Extrato"}, {"CODIGO_HISTORICO_BANCARIO", "Histórico Crédito"},
          {"DESC_HIST_CRE", "Descrição"}, {"CODIGO_HISTORICO_BANCARIO_DEB", "Histórico Débito"},
          {"DESC_HIST_DEB", "Descrição"}, {"FORMA_BUSCA_HIST_BANCARIO", "Forma Busca"},
          {"ATUALIZA_EXTRATO", "Atualiza Extrato"}})
        gridHistoricos->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    gridHistoricos->onCustomDrawCell = [](ui::CellDraw& cell) {
        // Only the drawn text is replaced. In the search column "1" reads "Texto Iniciado Por" and
        // any other value "Texto Exato"; in the update column "1" reads "Sim" and any other "Não".
        // An empty cell stays empty, so a null is not shown as a "Não".
        const QString campo = cell.column->fieldName();
        if (campo == QLatin1String("FORMA_BUSCA_HIST_BANCARIO") && !cell.text.isEmpty())
            cell.text = cell.text == QLatin1String("1") ? QStringLiteral("Texto Iniciado Por") : QStringLiteral("Texto Exato");
        else if (campo == QLatin1String("ATUALIZA_EXTRATO") && !cell.text.isEmpty())
            cell.text = cell.text == QLatin1String("1") ? QStringLiteral("Sim") : QStringLiteral("Não");
    };
    gridHistoricos->onTitleClick = [](ui::GridColumn& c) { frame::OrdenaDBGridClausula(nullptr, &c); };
    gridHistoricos->onCellDblClick = [this](int, ui::GridColumn&) {
        if (btnModificaHistorico->enabled())
            btnModificaHistoricoClick();
    };
    pmHistoricos = menuLista(this, "pmHistoricos", gridHistoricos,
                             {{btnAdicionaHistorico, "Ins"}, {btnModificaHistorico, "Alt+Enter"}, {btnExcluiHistorico, "Ctrl+Del"}});

    // ---- "Produtos Financeiros"
    Q_Produto = listaBanco(
        this, "Q_Produto", QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ BPF.ID_BANCO_PRODUTO_FINANCEIRO, BPF.ID_PRODUTO_FINANCEIRO, BPF.CODIGO_BANCO, PF.DESCRICAO
  FROM TALMO_FIN.BANCO_PRODUTO_FINANCEIRO BPF
  JOIN TALMO_FIN.PRODUTO_FINANCEIRO PF ON PF.ID_PRODUTO_FINANCEIRO = BPF.ID_PRODUTO_FINANCEIRO
 WHERE BPF.CODIGO_BANCO = :CODIGO_BANCO
 ORDER BY BPF.ID_BANCO_PRODUTO_FINANCEIRO
)SQL"),
        updProdutos_,
        QStringLiteral("INSERT /*PRG# 3467*/ INTO TALMO_FIN.BANCO_PRODUTO_FINANCEIRO (ID_BANCO_PRODUTO_FINANCEIRO,\n"
                       "  ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)\n"
                       "VALUES (:ID_BANCO_PRODUTO_FINANCEIRO, :ID_PRODUTO_FINANCEIRO, :CODIGO_BANCO)"),
        QStringLiteral("UPDATE /*PRG# 3467*/ TALMO_FIN.BANCO_PRODUTO_FINANCEIRO SET ID_PRODUTO_FINANCEIRO = :ID_PRODUTO_FINANCEIRO\n"
                       " WHERE ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO"),
        QStringLiteral("DELETE /*PRG# 3467*/ FROM TALMO_FIN.BANCO_PRODUTO_FINANCEIRO\n"
                       " WHERE ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO"));
    // This list has no hooks: btnAdicionaProdutoClick() fills the key, the bank and the product
    // itself.
    DS_Produto = add(new db::DataSource(QStringLiteral("DS_Produto"), Q_Produto));
    tsProdutos = new ui::TabSheet(PageControl1, QStringLiteral("tsProdutos"), QStringLiteral("Produtos Financeiros"));
    ui::Panel* bp = linhaBanco(tsProdutos, QStringLiteral("pnlBotoesProdutos"), ui::Align::Top);
    btnAdicionaProduto = botaoBanco(bp, "btnAdicionaProduto", "Adiciona");
    btnExcluiProduto = botaoBanco(bp, "btnExcluiProduto", "Exclui");
    bp->addSpace();
    btnAdicionaProduto->onClick = [this] { btnAdicionaProdutoClick(); };
    btnExcluiProduto->onClick = [this] { btnExcluiProdutoClick(); };
    gridProdutos = new ui::DBGrid(tsProdutos, QStringLiteral("gridProdutos"));
    gridProdutos->setAlign(ui::Align::Client);
    gridProdutos->setDataSource(DS_Produto);
    gridProdutos->setEditing(false);
    gridProdutos->addColumn(QStringLiteral("ID_PRODUTO_FINANCEIRO"), QStringLiteral("Código"))->setReadOnly(true);
    gridProdutos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"))->setReadOnly(true);

    PageControl1->setActivePage(tsPagamento);
    FirstTabField = edtCodigo;
    onDestroy = [this] { FormDestroy(); };
    setSize(720, 480);
}

TF_Banco_Detalhe::~TF_Banco_Detalhe() = default;

// The two sub-editors are made once and reused for later rows; the buttons reach them without a
// null check, so this has to run before any click.
void TF_Banco_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    F_TipoCodBar = ui::createForm<TF_TipoCodBar>(this);
    F_Extrato = ui::createForm<TF_Banco_Detalhe_Extrato_Bancario>(this);
}

// Each pointer is cleared after its form is freed, so a repeated call finds nothing left to free.
void TF_Banco_Detalhe::FormDestroy()
{
    if (F_TipoCodBar) {
        F_TipoCodBar->free();
        F_TipoCodBar = nullptr;
    }
    if (F_Extrato) {
        F_Extrato->free();
        F_Extrato = nullptr;
    }
}

void TF_Banco_Detalhe::FormShow()
{
    FirstTabField = edtCodigo;
    TF_DetailGrid2::FormShow();
    AbreListas();
    // A new bank is open for editing without asking the database: the || skips the check when novo
    // is true. An existing bank under slip homologation gets its code, name and correspondent mark
    // locked.
    const bool novo = MainTable && MainTable->state() == db::DatasetState::Insert;
    HabilitaDadosBanco(novo || !BancoPossuiHomologacaoBoleto(F_Registro->codigoBanco()));
}

// Binds the three lists to the current bank and reads them again. Reopening loses each list's
// current row, which is why gravaBancoAntes() calls this only when the code has changed.
void TF_Banco_Detalhe::AbreListas()
{
    const QVariant banco = F_Registro->codigoBanco();
    for (db::Query* q : {Q_TipoCodBar, Q_Historico, Q_Produto}) {
        q->close();
        // A null code is bound as null; the comparison in the queries then matches no row and the
        // lists open empty. A code is bound as a 64-bit integer, the type gravaBancoAntes()
        // compares it with.
        q->paramByName(QStringLiteral("CODIGO_BANCO")).setValue(db::isNull(banco) ? QVariant() : QVariant(banco.toLongLong()));
        q->open();
    }
}

// Only the code, the name and the correspondent mark are switched; the home page, the payment and
// cheque pages and the lists are not touched here.
void TF_Banco_Detalhe::HabilitaDadosBanco(bool Habilita)
{
    frame::HabilitaEdicao(edtCodigo, Habilita);
    frame::HabilitaEdicao(edtNome, Habilita);
    ckbCorrespondente->setEnabled(Habilita);
}

// Looks the typed code up in the table when the focus leaves the box, so a duplicate is reported
// before the rest of the bank is filled in.
void TF_Banco_Detalhe::edtCodigoExit()
{
    db::Query& b = *F_Registro->Q_Banco;
    // Merely passing through the box while browsing must not query or change the row.
    if (!frame::isEditing(&b))
        return;
    db::Field& codigo = b.fieldByName(QStringLiteral("CODIGO_BANCO"));
    if (codigo.isNull())
        return;
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral("SELECT /*PRG# 3466*/ NOME_BANCO, HOME_PAGE FROM TALMO_FIN.BANCO WHERE CODIGO_BANCO = $1"),
                                   {codigo.asInteger()});
    // Only a new bank makes a found row a duplicate; an existing bank with its code unchanged
    // finds its own row here.
    if (r.rowCount() > 0 && b.state() == db::DatasetState::Insert) {
        ui::messageDlg(QStringLiteral("Banco já cadastrado."), ui::mtInformation, ui::mbOK);
        // Focus returns to the code first, since ui::abort() leaves the handler; the name and home
        // page below then stay as they were.
        if (edtCodigo->canFocus())
            edtCodigo->setFocus();
        ui::abort();
    }
    // In Insert this is reached only with no row found, so both fields become null.
    b.fieldByName(QStringLiteral("NOME")).setValue(r.rowCount() ? r.value(0, 0) : QVariant());
    b.fieldByName(QStringLiteral("HOME_PAGE")).setValue(r.rowCount() ? r.value(0, 1) : QVariant());
}

// Called before a type, history or product is added, so the bank exists in the table before a row
// carrying its code is written. A bank that is not being edited skips the save.
void TF_Banco_Detalhe::gravaBancoAntes()
{
    if (frame::isEditing(MainTable)) {
        Grava();
        // the lists follow a new (or renumbered) bank; otherwise they keep their current rows
        const QVariant banco = F_Registro->codigoBanco();
        // A new bank 900 finds the lists opened without that code, so they are read again for 900.
        // When bank 900 is only edited, 900 equals 900 and the lists keep the row the user
        // selected, which the change buttons and the history delete depend on.
        if (Q_TipoCodBar->paramByName(QStringLiteral("CODIGO_BANCO")).value() != QVariant(banco.toLongLong()))
            AbreListas();
    }
    // Storing leaves the bank in browse; editing is resumed so the user can go on with its fields.
    bancoEmEdicao();
}

// Acts only in browse: an insert or edit under way is left alone, and a closed table is not
// touched.
void TF_Banco_Detalhe::bancoEmEdicao()
{
    if (MainTable && MainTable->state() == db::DatasetState::Browse)
        MainTable->edit();
}

// ---- bar-code types

void TF_Banco_Detalhe::Q_TipoCodBarAfterInsert(db::Dataset& d)
{
    // The key is drawn when the row starts, not when it is stored, so a cancelled row leaves a gap
    // in the numbers.
    d.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TIPO_CODBAR"))));
    d.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(F_Registro->codigoBanco());
    d.fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).setValue(0);
}

// Keeps a second default type from being posted for a bank. Only a row flagged 1 is checked; a 0
// or a null passes at once.
void TF_Banco_Detalhe::Q_TipoCodBarBeforePost(db::Dataset& d)
{
    db::Field& padrao = d.fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"));
    if (padrao.asInteger() != 1)
        return;
    // The row's own id goes along so that posting the current default again does not count as a
    // second one.
    if (ExisteOutroTipoCodBarPadrao(d.fieldByName(QStringLiteral("CODIGO_BANCO")).value(),
                                    d.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value())) {
        ui::messageBox(QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."),
                       QStringLiteral(".:: Informação ::."), ui::mtInformation, ui::mbOK);
        // ui::abort() stops the post, so the row stays in editing and the flag can be cleared.
        ui::abort();
    }
    padrao.setValue(1);
}

void TF_Banco_Detalhe::btnAdicionaTipoClick()
{
    if (!btnAdicionaTipo->enabled() || !btnAdicionaTipo->visible())
        return;
    gravaBancoAntes();
    F_TipoCodBar->NovoRegistro(Q_TipoCodBar);
}

void TF_Banco_Detalhe::btnModificaTipoClick()
{
    if (!btnModificaTipo->enabled() || !btnModificaTipo->visible() || Q_TipoCodBar->isEmpty())
        return;
    gravaBancoAntes();
    F_TipoCodBar->AlteraRegistro(Q_TipoCodBar);
}

// A type with slice rows is deleted together with them after one question; without slices the
// sub-editor's own delete is used. Unlike the add and the change, this does not store the bank
// first.
void TF_Banco_Detalhe::btnExcluiTipoClick()
{
    if (!btnExcluiTipo->enabled() || !btnExcluiTipo->visible())
        return;
    if (!Q_TipoCodBar->active() || Q_TipoCodBar->isEmpty()) {
        ui::messageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"), kAdvertenciaTipo,
                       ui::mtWarning, ui::mbOK);
        return;
    }
    const QVariant id = Q_TipoCodBar->fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    if (QuantidadeConfigBoleto(id) > 0) {
        // one question for the slices and the type, both deleted together
        if (ui::messageBox(QStringLiteral("Existem registros de campos para esse tipo de CodBar.\r"
                                          "Deseja excluir eles para poder continuar?"),
                           QStringLiteral(".:: Confirmação ::."), ui::mtConfirmation, ui::mbYesNo)
            != ui::mrYes)
            return;
        // This delete goes past the list's cache, so the list is read again to lose the row.
        ExcluiTipoCodBar(id);
        Q_TipoCodBar->close();
        Q_TipoCodBar->open();
    } else {
        F_TipoCodBar->ExcluiRegistro(Q_TipoCodBar);
    }
    bancoEmEdicao();
}

void TF_Banco_Detalhe::btnCopiaTipoClick()
{
    if (!btnCopiaTipo->enabled() || !btnCopiaTipo->visible())
        return;
    if (!Q_TipoCodBar->active() || Q_TipoCodBar->isEmpty()) {
        ui::messageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"), kAdvertenciaTipo,
                       ui::mtWarning, ui::mbOK);
        return;
    }
    // Kept because reopening the list forgets the current row; locate() at the end goes back to
    // it.
    const QVariant lembrado = Q_TipoCodBar->fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    {
        auto copia = ui::makeForm<TF_Copia_Config_Boleto>(this);
        copia->codigoBancoOrigem = F_Registro->codigoBanco();
        copia->idTipoCodBarOrigem = lembrado;
        copia->lblBancoOrigem->setCaption(F_Registro->codigoBanco().toString() + QStringLiteral(" - ")
                                          + F_Registro->Q_Banco->fieldByName(QStringLiteral("NOME")).asString());
        copia->lblTipoOrigem->setCaption(lembrado.toString() + QStringLiteral(" - ")
                                         + Q_TipoCodBar->fieldByName(QStringLiteral("DESCRICAO")).asString());
        copia->showModal();
    }
    Q_TipoCodBar->close();
    Q_TipoCodBar->open();
    Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), lembrado);
}

// ---- statement histories

void TF_Banco_Detalhe::Q_HistoricoAfterInsert(db::Dataset& d)
{
    d.fieldByName(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO"))));
    d.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(F_Registro->codigoBanco());
    // With these defaults the grid shows "Sim" and "Texto Exato" for a new history.
    d.fieldByName(QStringLiteral("ATUALIZA_EXTRATO")).setValue(1);
    d.fieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).setValue(0);
}

void TF_Banco_Detalhe::Q_HistoricoBeforePost(db::Dataset& d)
{
    // Trimming makes a description of blanks count as empty; the abort then stops the post.
    if (d.fieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE")).asString().trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("Campo descrição precisa ser preenchido."), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
}

// The three history handlers have no enabled test of their own; the popup menu and the double
// click make it before they come here.
void TF_Banco_Detalhe::btnAdicionaHistoricoClick()
{
    gravaBancoAntes();
    F_Extrato->NovoRegistro(Q_Historico);
}

void TF_Banco_Detalhe::btnModificaHistoricoClick()
{
    if (Q_Historico->isEmpty())
        return;
    gravaBancoAntes();
    F_Extrato->AlteraRegistro(Q_Historico);
}

void TF_Banco_Detalhe::btnExcluiHistoricoClick()
{
    if (Q_Historico->isEmpty())
        return;
    // Unlike the deletion of a type, this stores a pending bank first; the current history
    // survives that because the lists are reopened only for a changed code.
    gravaBancoAntes();
    F_Extrato->ExcluiRegistro(Q_Historico);
}

// ---- financial products

void TF_Banco_Detalhe::btnAdicionaProdutoClick()
{
    gravaBancoAntes();
    const QVariant banco = F_Registro->codigoBanco();
    // The named parameter lets the search hide products the bank already has, so the same product
    // is not offered twice.
    db::Params naoVinculados;
    naoVinculados.add(db::Param(QStringLiteral("CODIGO_BANCO")));
    naoVinculados.setValue(QStringLiteral("CODIGO_BANCO"), banco.toLongLong());
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ PF.ID_PRODUTO_FINANCEIRO "Código", PF.DESCRICAO "Descrição"
  FROM TALMO_FIN.PRODUTO_FINANCEIRO PF
 WHERE NOT EXISTS (SELECT 1 FROM TALMO_FIN.BANCO_PRODUTO_FINANCEIRO BPF
                    WHERE BPF.ID_PRODUTO_FINANCEIRO = PF.ID_PRODUTO_FINANCEIRO
                      AND BPF.CODIGO_BANCO = :CODIGO_BANCO)
)SQL"),
                                                              1, 2, 3, frame::pgWordSearch, QString(), &naoVinculados);
    if (db::isNull(escolhido))
        return;
    db::Query& p = *Q_Produto;
    try {
        // Appended inside the try, so a failure in drawing the key or reading the description is
        // undone as well.
        p.append();
        p.fieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"))
            .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_BANCO_PRODUTO_FINANCEIRO"))));
        p.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(banco);
        p.fieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).setValue(escolhido.toLongLong());
        // DESCRICAO belongs to the joined product table and is not in the INSERT; it is filled so
        // the grid shows it without reading the list again.
        p.fieldByName(QStringLiteral("DESCRICAO"))
            .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.PRODUTO_FINANCEIRO"), QStringLiteral("DESCRICAO"),
                                             QStringLiteral("ID_PRODUTO_FINANCEIRO"), QString(), escolhido));
        // post() puts the row in the cache, applyUpdates() runs its INSERT and commitUpdates()
        // marks the cache as stored, in that order.
        p.post();
        p.applyUpdates();
        p.commitUpdates();
    } catch (...) {
        // The unsaved row is taken out of the list before the error goes on, so it cannot be sent
        // again with the next product.
        p.cancelUpdates();
        throw;
    }
}

void TF_Banco_Detalhe::btnExcluiProdutoClick()
{
    db::Query& p = *Q_Produto;
    if (!p.active() || p.isEmpty())
        return;
    bancoEmEdicao();
    if (ui::messageDlg(QStringLiteral("Deseja excluir o registro ?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    try {
        p.del();
        p.applyUpdates();
        p.commitUpdates();
    } catch (...) {
        // Cancelling brings the row back into the list when the database refuses the delete.
        p.cancelUpdates();
        throw;
    }
}

// ---- cheque positions

void TF_Banco_Detalhe::AbreDetalheCheque(int Item)
{
    // The number comes from the button list in the constructor, 0 to 6, so a new cheque button
    // needs a matching value in ItemChequeBanco. The dialog is made for this one call.
    auto dialogo = ui::makeForm<TF_Detalhe_Banco_Cheque>(this, ItemChequeBanco(Item));
    dialogo->showModal();
}

} // namespace finance
