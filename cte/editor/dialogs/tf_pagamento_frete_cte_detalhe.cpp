/*
 * Runs the window that edits one freight payment with its two child lists: value components and,
 * for payment type 1, instalments. The payment row belongs to the editor's Q_PagamentoFrete and
 * the boxes write straight into it. The lists are cached queries that take their parameter from
 * that row, so they are reopened when the window is shown and after each row dialog. Adding a
 * child row stores a payment under edit first. Exit handlers keep dependent fields in step, such
 * as bank data giving way to a typed IPEF CNPJ and the reverse. Closing is refused until the
 * stored totals agree with the contract value.
 */
#include "cte/editor/dialogs/tf_pagamento_frete_cte_detalhe.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/dialogs/tf_comp_pag_frete_cte.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_info_pag_prazo_cte.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/sys/finally.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QScopeGuard>
#include <stdexcept>
#include <tuple>

namespace cte {

using namespace editor_detail;
using detail_lists::reopen;

namespace {

// Blank text counts as empty just like null, so a field holding only spaces doesn't satisfy a
// required check.
bool vazio(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

// Null amounts enter the sums and sign tests as a default Decimal, so callers need no null check
// of their own.
db::Decimal decimalOf(const db::Field& f) { return f.isNull() ? db::Decimal() : f.asDecimal(); }

// Opens the word search over sql; the chosen first column, or null when cancelled.
QVariant wordSearch(const QStringList& sql)
{
    // The search window is one shared global that may not have been created, so it is tested
    // before the pointer is dereferenced.
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The shared query may still be open from an earlier search, so it is closed before its SQL is
    // replaced. Since ResultField is 1, the caller's SQL must have the value to store as its first
    // column, and it must contain :WORDSEARCH for the word mode.
    p.Query->close();
    p.Query->setSql(sql);
    p.ResultField = 1;
    p.WordSearch = true;
    return p.Open();
}

// Writes a value into a field, the row put into edit first.
void write(db::Field& f, const QVariant& value)
{
    db::Dataset& ds = *f.dataSet();
    // Only a browsing row is switched to edit; a row already in Edit or Insert keeps its state and
    // its other unsaved values.
    if (ds.state() == db::DatasetState::Browse)
        ds.edit();
    f.setValue(value);
}

// Stores the cache at once in a transaction of its own (the rows deleted by a type switch).
void applyAtOnce(db::Query& q)
{
    db::Connection& c = db::Database::byName(q.databaseName).connection();
    // Inside a transaction that is already open the changes are only sent. The commit, and the
    // commitUpdates that follows it, are left to whoever opened that transaction.
    if (c.inTransaction()) {
        q.applyUpdates();
        return;
    }
    db::Transaction t(c);
    q.applyUpdates();
    t.commit();
    // Reached only after the commit has succeeded; if applyUpdates or commit throws, the pending
    // changes have not been marked as done.
    q.commitUpdates();
}

} // namespace

// Creates the queries and their handlers first, then the controls bound to them. The handlers use
// buttons that are created further down, which works because no list is opened here: the first
// opens come in FormCreate and FormShow.
TF_PagamentoFreteCTe_Detalhe::TF_PagamentoFreteCTe_Detalhe(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(&editor, QStringLiteral("F_PagamentoFreteCTe_Detalhe"))
    , F_CteDetalhe(editor)
{
    setCaption(QStringLiteral("Detalhes Pagamento de Frete"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::OwnerFormCenter);
    // The payment row is the editor's. The controls below bind to its data source, so this window
    // holds no copy that would have to be written back.
    db::DataSource* row = editor.DS_PagamentoFrete;

    // --- lists
    Q_TipoPagamento = add(new db::Query(QStringLiteral("Q_TipoPagamento")));
    Q_TipoPagamento->setSql(db::sqlLines(uR"sql(
        SELECT V.CODIGO, V.DESCRICAO, V.CODIGO || ' - ' || V.DESCRICAO DESCRITIVO
          FROM TALMO_FIS.V_TIPO_PAGAMENTO_FRETE V
         ORDER BY V.CODIGO
        )sql"));
    DS_TipoPagamento = add(new db::DataSource(QStringLiteral("DS_TipoPagamento"), Q_TipoPagamento));

    Q_AntecipacaoParcela = add(new db::Query(QStringLiteral("Q_AntecipacaoParcela")));
    // A fixed list of three codes built from DUAL. It depends on no table, so FormCreate opens it
    // and FormShow doesn't read it again.
    Q_AntecipacaoParcela->setSql(db::sqlLines(uR"sql(
        SELECT '0' CODIGO, 'Não permite antecipar ' DESCRICAO FROM DUAL
        UNION ALL
        SELECT '1' CODIGO, 'Permite antecipar as parcelas' DESCRICAO FROM DUAL
        UNION ALL
        SELECT '2' CODIGO, 'Permite antecipar as parcelas mediante confirmação' DESCRICAO FROM DUAL
        )sql"));
    DS_AntecipacaoParcela = add(new db::DataSource(QStringLiteral("DS_AntecipacaoParcela"), Q_AntecipacaoParcela));

    Q_ComponentesPagFrete = add(new db::Query(QStringLiteral("Q_ComponentesPagFrete")));
    // The joins are inner, so a component is listed only if its type exists in
    // V_TIPO_COMPONENTE_FRETE. DESCRITIVO puts code and description together for the grid: code 7
    // with description ABC reads "7 - ABC".
    Q_ComponentesPagFrete->setSql(db::sqlLines(uR"sql(
        SELECT CP.ID_CTE_COMPONENTES_PAG, CP.ID_CTE_PAGAMENTO_FRETE, CP.TIPO_COMPONENTE, CP.VALOR_COMPONENTE,
               CP.DESCRICAO, CP.VALOR_CONTRATO, CP.TRANSP_ALTO_DESEMPENHO,
               V.CODIGO || ' - ' || V.DESCRICAO DESCRITIVO
          FROM TALMO_FIS.CTE_COMPONENTES_PAG_FRETE CP
          JOIN TALMO_FIS.CTE_PAGAMENTO_FRETE PF ON PF.ID_CTE_PAGAMENTO_FRETE = CP.ID_CTE_PAGAMENTO_FRETE
          JOIN TALMO_FIS.V_TIPO_COMPONENTE_FRETE V ON V.CODIGO = CP.TIPO_COMPONENTE
         WHERE CP.ID_CTE_PAGAMENTO_FRETE = :ID_PAGAMENTO_FRETE
         ORDER BY CP.ID_CTE_COMPONENTES_PAG
        )sql"));
    // Edits stay in the cache until they are applied; the three statements below decide how each
    // kind of change reaches the table.
    Q_ComponentesPagFrete->setCachedUpdates(true);
    UPD_ComponentesPagFrete = add(new db::UpdateSql(QStringLiteral("UPD_ComponentesPagFrete")));
    // DESCRITIVO comes from the joined view, so none of the statements writes it, and the text for
    // a changed type appears when the list is reopened. A table column added to the SELECT must be
    // added to both insertSql and modifySql if it is to be saved.
    UPD_ComponentesPagFrete->insertSql = {
        QStringLiteral("INSERT INTO TALMO_FIS.CTE_COMPONENTES_PAG_FRETE (ID_CTE_COMPONENTES_PAG, "
                       "ID_CTE_PAGAMENTO_FRETE, TIPO_COMPONENTE, VALOR_COMPONENTE, DESCRICAO, VALOR_CONTRATO, "
                       "TRANSP_ALTO_DESEMPENHO)"),
        QStringLiteral("VALUES (:ID_CTE_COMPONENTES_PAG, :ID_CTE_PAGAMENTO_FRETE, :TIPO_COMPONENTE, "
                       ":VALOR_COMPONENTE, :DESCRICAO, :VALOR_CONTRATO, :TRANSP_ALTO_DESEMPENHO)")};
    UPD_ComponentesPagFrete->modifySql = {
        QStringLiteral("UPDATE TALMO_FIS.CTE_COMPONENTES_PAG_FRETE SET ID_CTE_PAGAMENTO_FRETE = "
                       ":ID_CTE_PAGAMENTO_FRETE, TIPO_COMPONENTE = :TIPO_COMPONENTE, VALOR_COMPONENTE = "
                       ":VALOR_COMPONENTE, DESCRICAO = :DESCRICAO, VALOR_CONTRATO = :VALOR_CONTRATO, "
                       "TRANSP_ALTO_DESEMPENHO = :TRANSP_ALTO_DESEMPENHO"),
        QStringLiteral("WHERE ID_CTE_COMPONENTES_PAG = :OLD_ID_CTE_COMPONENTES_PAG")};
    UPD_ComponentesPagFrete->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIS.CTE_COMPONENTES_PAG_FRETE"),
                                          QStringLiteral("WHERE ID_CTE_COMPONENTES_PAG = :OLD_ID_CTE_COMPONENTES_PAG")};
    Q_ComponentesPagFrete->updateObject = UPD_ComponentesPagFrete;
    DS_ComponentesPagFrete = add(new db::DataSource(QStringLiteral("DS_ComponentesPagFrete"), Q_ComponentesPagFrete));

    Q_InformacoesPagPrazo = add(new db::Query(QStringLiteral("Q_InformacoesPagPrazo")));
    // The key is the second sort column, so instalments due on the same day keep a stable order.
    Q_InformacoesPagPrazo->setSql(db::sqlLines(uR"sql(
        SELECT PP.ID_CTE_PAGAMENTO_PRAZO, PP.ID_CTE_PAGAMENTO_FRETE, PP.DATA_VENCIMENTO, PP.VALOR_CONTRATO
          FROM TALMO_FIS.CTE_PAGAMENTO_PRAZO PP
         WHERE PP.ID_CTE_PAGAMENTO_FRETE = :ID_CTE_PAGAMENTO_FRETE
         ORDER BY PP.DATA_VENCIMENTO, PP.ID_CTE_PAGAMENTO_PRAZO
        )sql"));
    Q_InformacoesPagPrazo->setCachedUpdates(true);
    UPD_InformacoesPagPrazo = add(new db::UpdateSql(QStringLiteral("UPD_InformacoesPagPrazo")));
    UPD_InformacoesPagPrazo->insertSql = {
        QStringLiteral("INSERT INTO TALMO_FIS.CTE_PAGAMENTO_PRAZO (ID_CTE_PAGAMENTO_PRAZO, ID_CTE_PAGAMENTO_FRETE, "
                       "DATA_VENCIMENTO, VALOR_CONTRATO)"),
        QStringLiteral("VALUES (:ID_CTE_PAGAMENTO_PRAZO, :ID_CTE_PAGAMENTO_FRETE, :DATA_VENCIMENTO, :VALOR_CONTRATO)")};
    UPD_InformacoesPagPrazo->modifySql = {
        QStringLiteral("UPDATE TALMO_FIS.CTE_PAGAMENTO_PRAZO SET ID_CTE_PAGAMENTO_FRETE = :ID_CTE_PAGAMENTO_FRETE, "
                       "DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR_CONTRATO = :VALOR_CONTRATO"),
        QStringLiteral("WHERE ID_CTE_PAGAMENTO_PRAZO = :OLD_ID_CTE_PAGAMENTO_PRAZO")};
    UPD_InformacoesPagPrazo->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIS.CTE_PAGAMENTO_PRAZO"),
                                          QStringLiteral("WHERE ID_CTE_PAGAMENTO_PRAZO = :OLD_ID_CTE_PAGAMENTO_PRAZO")};
    Q_InformacoesPagPrazo->updateObject = UPD_InformacoesPagPrazo;
    DS_InformacoesPagPrazo = add(new db::DataSource(QStringLiteral("DS_InformacoesPagPrazo"), Q_InformacoesPagPrazo));

    // each list's parameter from the payment just before it opens
    Q_ComponentesPagFrete->beforeOpen = [this](db::Dataset& ds) {
        // The parameter is called ID_PAGAMENTO_FRETE here but ID_CTE_PAGAMENTO_FRETE in the
        // instalment list; each name must match its own SQL. As it is filled at each open, a
        // reopen is enough to follow the current payment.
        static_cast<db::Query&>(ds)
            .paramByName(QStringLiteral("ID_PAGAMENTO_FRETE"))
            .setValue(field("ID_CTE_PAGAMENTO_FRETE").value());
    };
    Q_InformacoesPagPrazo->beforeOpen = [this](db::Dataset& ds) {
        static_cast<db::Query&>(ds)
            .paramByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE"))
            .setValue(field("ID_CTE_PAGAMENTO_FRETE").value());
    };
    Q_ComponentesPagFrete->afterOpen = [this](db::Dataset& ds) {
        // Set after the open, when the fields are there to take it. The format shows 1234.5 with a
        // thousands separator and two decimals.
        for (const char* f : {"VALOR_COMPONENTE", "VALOR_CONTRATO"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral(",0.00");
        // Changing and deleting need a row, so an empty list switches both buttons off. The reopen
        // after an added row switches them on again.
        B_ModPagFrete->setEnabled(!ds.isEmpty());
        B_ExcluiPagFrete->setEnabled(!ds.isEmpty());
    };
    Q_InformacoesPagPrazo->afterOpen = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("VALOR_CONTRATO")).displayFormat = QStringLiteral(",0.00");
        B_ModPagPrazo->setEnabled(!ds.isEmpty());
        B_ExcluiPagPrazo->setEnabled(!ds.isEmpty());
    };
    // Key and owner are filled at insert and the required fields checked at post, so the rules sit
    // on the query and the row dialogs need none of their own.
    Q_ComponentesPagFrete->afterInsert = [this](db::Dataset& ds) { Q_ComponentesPagFreteAfterInsert(ds); };
    Q_ComponentesPagFrete->beforePost = [this](db::Dataset& ds) { Q_ComponentesPagFreteBeforePost(ds); };
    Q_InformacoesPagPrazo->afterInsert = [this](db::Dataset& ds) { Q_InformacoesPagPrazoAfterInsert(ds); };
    Q_InformacoesPagPrazo->beforePost = [this](db::Dataset& ds) { Q_InformacoesPagPrazoBeforePost(ds); };

    // --- the payment
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Top);
    pnlDados->setBevelOuter(ui::Bevel::None);
    ui::Panel* p = pnlDados;
    const auto caption = [p](const char* name, const char* text) { label(p, name, text)->setWidth(150); };

    caption("lblResponsavel", "Responsável Pagamento");
    edtResponsavel = dbEdit(p, "edtResponsavel", row, "ID_RESPONSAVEL_PAGAMENTO", 80);
    B_Entidade = new ui::SpeedButton(p, QStringLiteral("B_Entidade"), QStringLiteral("..."));
    lblNomeResponsavel = label(p, "lblNomeResponsavel", "");
    lblNomeResponsavel->setWidth(300);
    // The name beside the box isn't bound to a column; edtResponsavelExit looks it up and sets the
    // label.
    edtResponsavel->onExit = [this] { edtResponsavelExit(); };
    edtResponsavel->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, B_Entidade); };
    B_Entidade->onClick = [this] { B_EntidadeClick(); };
    p->addSpace();

    p->newRow();
    caption("lblTipoPagamento", "Tipo Pagamento");
    lcbTipoPagamento =
        codeBox(p, "lcbTipoPagamento", row, "TIPO_PAGAMENTO", DS_TipoPagamento, "CODIGO", "DESCRICAO", 200);
    // Hooked to closing the list and to leaving the box, so a type changed from the keyboard is
    // handled too. One change can therefore run the handler twice, which doesn't ask the question
    // again: after the first run either the instalments are gone or the type is 1 again.
    lcbTipoPagamento->onCloseUp = [this] { lcbTipoPagamentoCloseUp(); };
    lcbTipoPagamento->onExit = [this] { lcbTipoPagamentoCloseUp(); };
    label(p, "lblValorTotalFrete", "Valor Total Frete");
    edtValorTotalFrete = dbEdit(p, "edtValorTotalFrete", row, "VALOR_TOTAL_FRETE", 110);
    p->addSpace();

    p->newRow();
    caption("lblValorContrato", "Valor Contrato");
    edtValorContrato = dbEdit(p, "edtValorContrato", row, "VALOR_CONTRATO", 110);
    label(p, "lblValorAdiantamento", "Valor Adiantamento");
    edtValorAdiantamento = dbEdit(p, "edtValorAdiantamento", row, "VALOR_ADIANTAMENTO", 110);
    edtValorAdiantamento->onExit = [this] { edtValorAdiantamentoExit(); };
    p->addSpace();

    p->newRow();
    // Leaves the width of the caption column blank, so the tick boxes line up with the boxes of
    // the other rows.
    p->addSpace(150);
    const auto check = [p, row](const char* name, const char* text, const char* column) {
        auto* c = new ui::DBCheckBox(p, QLatin1String(name));
        c->setCaption(QString::fromUtf8(text));
        c->setDataSource(row);
        c->setDataField(QLatin1String(column));
        // Both columns store 1 and 0. habilitaAntecipaAdiantamento writes the same 0 when it takes
        // the tick away, so the two places must agree.
        c->valueChecked = QStringLiteral("1");
        c->valueUnchecked = QStringLiteral("0");
        return c;
    };
    chkPermiteAnteciparAdiantamento =
        check("chkPermiteAnteciparAdiantamento", "Permite antecipar o Adiantamento", "PERMITE_ANTECIPAR_ADIANTAMENTO");
    chkTransporteAltoDesempenho =
        check("chkTransporteAltoDesempenho", "Transporte de Alto Desempenho", "TRANSPORTE_ALTO_DESEMPENHO");
    p->addSpace();

    p->newRow();
    caption("lblAntecipacaoParcela", "Antecipação Parcelas");
    lcbAntecipacaoParcela = codeBox(p, "lcbAntecipacaoParcela", row, "ANTECIPACAO_PARCELA", DS_AntecipacaoParcela,
                                    "CODIGO", "DESCRICAO", 360);
    p->addSpace();

    p->newRow();
    caption("lblCnpjIpef", "CNPJ da IPEF");
    // The column is spelt CNPJ_EPEF while control and caption say IPEF; calls to field() need the
    // column's spelling.
    edtCnpjIpef = dbEdit(p, "edtCnpjIpef", row, "CNPJ_EPEF", 140);
    edtCnpjIpef->onExit = [this] { edtCnpjIpefExit(); };
    label(p, "lblChavePix", "Chave PIX");
    edtChavePix = dbEdit(p, "edtChavePix", row, "CHAVE_PIX", 260);
    edtChavePix->setMaxLength(60);
    p->addSpace();

    p->newRow();
    caption("lblBanco", "Banco");
    edtBanco = dbEdit(p, "edtBanco", row, "CODIGO_BANCO", 60);
    B_Banco = new ui::SpeedButton(p, QStringLiteral("B_Banco"), QStringLiteral("..."));
    // Shows NOME_BANCO from the payment row itself, which edtBancoExit fills from the bank table.
    txtNomeBanco = dbText(p, "txtNomeBanco", row, "NOME_BANCO", 250);
    edtBanco->onExit = [this] { edtBancoExit(); };
    edtBanco->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, B_Banco); };
    B_Banco->onClick = [this] { B_BancoClick(); };
    p->addSpace();

    p->newRow();
    caption("lblAgencia", "Agencia");
    edtAgencia = dbEdit(p, "edtAgencia", row, "AGENCIA", 80);
    label(p, "lblDigito", "Digito");
    edtDigito = dbEdit(p, "edtDigito", row, "DIGITO_AGENCIA", 30);
    // Agency and digit are settled together when the digit box is left; edtAgencia has no exit
    // handler of its own.
    edtDigito->onExit = [this] { edtDigitoExit(); };
    p->addSpace();

    // --- components and instalments
    pcPagamento = pages(this, "pcPagamento");
    tbsComponentes = page(pcPagamento, "tbsComponentes", "Componentes do Pagamento do Frete");
    tbsPrazo = page(pcPagamento, "tbsPrazo", "Informações do Pagamento a Prazo");

    ui::Panel* bar = detail_lists::buttonBar(tbsComponentes, "pnlBotoesComponentes");
    B_AddCompPag = detail_lists::listButton(bar, "B_AddCompPag", "Adicionar", 90);
    B_ModPagFrete = detail_lists::listButton(bar, "B_ModPagFrete", "Alterar", 90);
    B_ExcluiPagFrete = detail_lists::listButton(bar, "B_ExcluiPagFrete", "Excluir", 90);
    bar->addSpace();
    grdComponentes = detail_lists::listGrid(tbsComponentes, "grdComponentes", DS_ComponentesPagFrete,
                                            {{"DESCRITIVO", "Tipo", 320}, {"VALOR_COMPONENTE", "Valor", 120}});
    B_AddCompPag->onClick = [this] { B_AddCompPagClick(); };
    B_ModPagFrete->onClick = [this] { B_ModPagFreteClick(); };
    B_ExcluiPagFrete->onClick = [this] { B_ExcluiPagFreteClick(); };
    // A double click doesn't pass through the button, so B_ModPagFreteClick has to test for a
    // disabled button and an empty list itself.
    grdComponentes->onCellDblClick = [this](int, ui::GridColumn&) { B_ModPagFreteClick(); };

    bar = detail_lists::buttonBar(tbsPrazo, "pnlBotoesPrazo");
    B_AddInfoPrazo = detail_lists::listButton(bar, "B_AddInfoPrazo", "Adicionar", 90);
    B_ModPagPrazo = detail_lists::listButton(bar, "B_ModPagPrazo", "Alterar", 90);
    B_ExcluiPagPrazo = detail_lists::listButton(bar, "B_ExcluiPagPrazo", "Excluir", 90);
    bar->addSpace();
    grdPrazo =
        detail_lists::listGrid(tbsPrazo, "grdPrazo", DS_InformacoesPagPrazo,
                               {{"DATA_VENCIMENTO", "Data Vencimento", 130}, {"VALOR_CONTRATO", "Valor Parcela", 120}});
    B_AddInfoPrazo->onClick = [this] { B_AddInfoPrazoClick(); };
    B_ModPagPrazo->onClick = [this] { B_ModPagPrazoClick(); };
    B_ExcluiPagPrazo->onClick = [this] { B_ExcluiPagPrazoClick(); };
    grdPrazo->onCellDblClick = [this](int, ui::GridColumn&) { B_ModPagPrazoClick(); };

    setActiveControl(edtResponsavel);
    setSize(720, 560);
}

// Looks the column up in the editor's current row at each call. The reference is to the live
// field, so setValue or clear through it changes the payment row, even though this method is
// const.
db::Field& TF_PagamentoFreteCTe_Detalhe::field(const char* name) const
{
    return F_CteDetalhe.Q_PagamentoFrete->fieldByName(QLatin1String(name));
}

// Guards the writes in the exit handlers. Those also run when the window is shown or a box is
// merely left, and a row that is only being browsed must not be changed then.
bool TF_PagamentoFreteCTe_Detalhe::editing() const
{
    const db::DatasetState s = F_CteDetalhe.Q_PagamentoFrete->state();
    return s == db::DatasetState::Edit || s == db::DatasetState::Insert;
}

// One digit is enough to count as filled. A value holding only separators, such as "../-", counts
// as empty, which a plain isEmpty test would miss; "12." counts as filled.
bool TF_PagamentoFreteCTe_Detalhe::cnpjPreenchido(const QString& cnpj)
{
    for (QChar c : cnpj)
        if (c.isDigit())
            return true;
    return false;
}

// ---- life

void TF_PagamentoFreteCTe_Detalhe::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    // savePaymentFirst and FormClose reach the payment through MainTable, so it has to be set
    // before either can run.
    MainTable = F_CteDetalhe.Q_PagamentoFrete;
    pcPagamento->setActivePage(tbsComponentes);
    reopen(Q_AntecipacaoParcela);
}

// Brings lists, label and enabled boxes in line with the payment row. The instalments are reopened
// before lcbTipoPagamentoCloseUp because that handler checks whether there are any.
void TF_PagamentoFreteCTe_Detalhe::FormShow()
{
    TF_DetailGrid5::FormShow();
    reopen(Q_TipoPagamento);
    if (!vazio(field("ID_RESPONSAVEL_PAGAMENTO")))
        edtResponsavelExit();
    else
        lblNomeResponsavel->setCaption(QString());
    reopenComponents();
    reopenInstalments();
    lcbTipoPagamentoCloseUp();
    // Done before edtCnpjIpefExit, which compares the state of edtBanco before and after. Both
    // already agree by then, so showing the window doesn't push the focus into the bank box.
    habilitaDadosBancarios(!cnpjPreenchido(field("CNPJ_EPEF").asString()));
    edtCnpjIpefExit();
    habilitaCNPJIPEF(field("CODIGO_BANCO").isNull());
}

// Returns the message that keeps the window open, or an empty string when it may close. The totals
// come from the tables and not from the cached lists, so only rows already stored count, while
// contract value and advance come from the payment row as it stands on screen.
QString TF_PagamentoFreteCTe_Detalhe::closeRefusal() const
{
    // One unit at two decimals, 0.01, is the rounding allowance for both comparisons below.
    const db::Decimal tolerancia = db::Decimal::fromUnits(1, 2);
    const db::Decimal contrato = decimalOf(field("VALOR_CONTRATO"));
    const QVariant id = field("ID_CTE_PAGAMENTO_FRETE").value();

    db::Query somas;
    somas.setSql(db::sqlLines(uR"sql(
        SELECT (SELECT COALESCE(SUM(CP.VALOR_COMPONENTE), 0)
                  FROM TALMO_FIS.CTE_COMPONENTES_PAG_FRETE CP
                 WHERE CP.ID_CTE_PAGAMENTO_FRETE = :ID_COMPONENTES) COMPONENTES,
               (SELECT COUNT(*)
                  FROM TALMO_FIS.CTE_PAGAMENTO_PRAZO PP
                 WHERE PP.ID_CTE_PAGAMENTO_FRETE = :ID_CONTAGEM) PARCELAS,
               (SELECT COALESCE(SUM(PP.VALOR_CONTRATO), 0)
                  FROM TALMO_FIS.CTE_PAGAMENTO_PRAZO PP
                 WHERE PP.ID_CTE_PAGAMENTO_FRETE = :ID_PARCELAS) VALOR_PARCELAS
          FROM DUAL
        )sql"));
    // The same id is bound under three names, one for each subquery. A payment without an id is
    // looked up as 0, and COALESCE turns a sum over no rows into 0 instead of null.
    for (const char* p : {"ID_COMPONENTES", "ID_CONTAGEM", "ID_PARCELAS"})
        somas.paramByName(QLatin1String(p)).setValue(db::isNull(id) ? QVariant(qint64(0)) : id);
    somas.open();

    // Applies to all payment types. With a contract of 1000.00, components of 600.00 and 400.00
    // pass, while 600.00 and 390.00 fall 10.00 short and are refused.
    if (!decimalOf(somas.fieldByName(QStringLiteral("COMPONENTES"))).equalsWithin(contrato, tolerancia))
        return QStringLiteral(
            "O Valor Total dos Componentes deve ser igual ao Valor do Contrato. Por favor, verifique!");
    const db::Field& tipo = field("TIPO_PAGAMENTO");
    // Only type 1, payment in instalments, has further rules; a null type or another code may
    // close here.
    if (tipo.isNull() || tipo.asInteger() != 1)
        return {};
    if (somas.fieldByName(QStringLiteral("PARCELAS")).asInteger() == 0)
        return QStringLiteral("Quando o Tipo Pagamento for a Prazo é Necessário ter Pelo Menos uma Parcela. Por "
                              "favor, verifique!");
    // The advance counts towards the contract. For 1000.00 with an advance of 200.00, two
    // instalments of 400.00 give 800.00 + 200.00 and pass; without the advance the same two would
    // be refused.
    const db::Decimal parcelas =
        decimalOf(somas.fieldByName(QStringLiteral("VALOR_PARCELAS"))) + decimalOf(field("VALOR_ADIANTAMENTO"));
    if (!parcelas.equalsWithin(contrato, tolerancia))
        return QStringLiteral("Quando o Tipo Pagamento for a Prazo é Necessário que a Somatória do Valor Parcelas "
                              "mais o Adiantamento ser igual ao Valor do Contrato. Por favor, verifique!");
    return {};
}

void TF_PagamentoFreteCTe_Detalhe::FormClose(ui::CloseAction& Action)
{
    // Without an open payment query there is no row to check, so the close goes straight to the
    // base class.
    if (MainTable && MainTable->active()) {
        const QString recusa = closeRefusal();
        if (!recusa.isEmpty()) {
            ui::messageDlg(recusa, ui::mtError, ui::mbOK);
            // The row goes back into edit so that the user can correct it in the window that stays
            // open.
            if (MainTable->state() == db::DatasetState::Browse)
                MainTable->edit();
            // None cancels the close, and the return skips the base FormClose, which must not run
            // for a window that stays open.
            Action = ui::CloseAction::None;
            return;
        }
    }
    TF_DetailGrid5::FormClose(Action);
}

// ---- components and instalments

void TF_PagamentoFreteCTe_Detalhe::savePaymentFirst()
{
    // A payment that isn't being edited has nothing unsaved, and it stays in browse.
    if (!editing())
        return;
    // The order matters: pending exit handling runs before the row is stored, and the row is put
    // back into edit afterwards so that the user can go on typing. If Grava throws, the row isn't
    // reopened for edit and the calling button handler stops before it creates a dialog.
    ExecutaOnExit();
    Grava();
    MainTable->edit();
}

void TF_PagamentoFreteCTe_Detalhe::reopenComponents() { reopen(Q_ComponentesPagFrete); }

void TF_PagamentoFreteCTe_Detalhe::reopenInstalments() { reopen(Q_InformacoesPagPrazo); }

namespace {

// A row dialog created for one operation: the list read again and the dialog freed however it ends.
template <class Dialog>
void runDialog(TF_PagamentoFreteCTe_Detalhe& owner, db::Query* list, const std::function<void(Dialog&)>& op)
{
    // The guards run in reverse order of their declaration: the list is reopened first, while the
    // dialog still exists, and the dialog is freed after that. Both also happen when op throws,
    // for example when a BeforePost check aborts.
    Dialog* d = ui::createForm<Dialog>(owner);
    auto freeDialog = qScopeGuard([d] { d->free(); });
    auto again = sys::finally([list] { reopen(list); });
    op(*d);
}

} // namespace

void TF_PagamentoFreteCTe_Detalhe::B_AddCompPagClick()
{
    if (!B_AddCompPag->enabled())
        return;
    // The new component takes the payment's id and is stored as its child, so the payment has to
    // be in the table first. Changing or deleting a row skips this, since its payment is already
    // stored.
    savePaymentFirst();
    runDialog<TF_CompPagFreteCTe>(*this, Q_ComponentesPagFrete,
                                  [this](TF_CompPagFreteCTe& d) { d.NovoRegistro(Q_ComponentesPagFrete); });
}

void TF_PagamentoFreteCTe_Detalhe::B_ModPagFreteClick()
{
    // Also reached by a double click in the grid, where the list may be closed or empty;
    // AlteraRegistro needs a current row.
    if (!B_ModPagFrete->enabled() || !Q_ComponentesPagFrete->active() || Q_ComponentesPagFrete->isEmpty())
        return;
    runDialog<TF_CompPagFreteCTe>(*this, Q_ComponentesPagFrete,
                                  [this](TF_CompPagFreteCTe& d) { d.AlteraRegistro(Q_ComponentesPagFrete); });
}

void TF_PagamentoFreteCTe_Detalhe::B_ExcluiPagFreteClick()
{
    if (!B_ExcluiPagFrete->enabled() || !Q_ComponentesPagFrete->active() || Q_ComponentesPagFrete->isEmpty())
        return;
    // Deleting uses the same dialog class as adding and changing, so the list is reopened and the
    // buttons are updated in the same way.
    runDialog<TF_CompPagFreteCTe>(*this, Q_ComponentesPagFrete,
                                  [this](TF_CompPagFreteCTe& d) { d.ExcluiRegistro(Q_ComponentesPagFrete, true, 0); });
}

void TF_PagamentoFreteCTe_Detalhe::B_AddInfoPrazoClick()
{
    if (!B_AddInfoPrazo->enabled())
        return;
    // As with components, the payment must be stored before an instalment can refer to it.
    savePaymentFirst();
    runDialog<TF_InfoPagPrazoCTe>(*this, Q_InformacoesPagPrazo,
                                  [this](TF_InfoPagPrazoCTe& d) { d.NovoRegistro(Q_InformacoesPagPrazo); });
}

void TF_PagamentoFreteCTe_Detalhe::B_ModPagPrazoClick()
{
    // The grid's double click lands here too, so the button state alone isn't enough.
    if (!B_ModPagPrazo->enabled() || !Q_InformacoesPagPrazo->active() || Q_InformacoesPagPrazo->isEmpty())
        return;
    runDialog<TF_InfoPagPrazoCTe>(*this, Q_InformacoesPagPrazo,
                                  [this](TF_InfoPagPrazoCTe& d) { d.AlteraRegistro(Q_InformacoesPagPrazo); });
}

void TF_PagamentoFreteCTe_Detalhe::B_ExcluiPagPrazoClick()
{
    if (!B_ExcluiPagPrazo->enabled() || !Q_InformacoesPagPrazo->active() || Q_InformacoesPagPrazo->isEmpty())
        return;
    // The reopen that follows also disables Alterar and Excluir if this was the last instalment.
    runDialog<TF_InfoPagPrazoCTe>(*this, Q_InformacoesPagPrazo,
                                  [this](TF_InfoPagPrazoCTe& d) { d.ExcluiRegistro(Q_InformacoesPagPrazo, true, 0); });
}

void TF_PagamentoFreteCTe_Detalhe::Q_ComponentesPagFreteAfterInsert(db::Dataset& DataSet)
{
    // The key is taken from the sequence at insert, so the row has its identity before it is
    // posted. The owner id is copied from the payment row, which savePaymentFirst has stored if it
    // was under edit.
    DataSet.fieldByName(QStringLiteral("ID_CTE_COMPONENTES_PAG"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_COMPONENTES_PAG_FRETE"))));
    DataSet.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE")).setValue(field("ID_CTE_PAGAMENTO_FRETE").value());
    DataSet.fieldByName(QStringLiteral("TRANSP_ALTO_DESEMPENHO")).setValue(0);
}

void TF_PagamentoFreteCTe_Detalhe::Q_ComponentesPagFreteBeforePost(db::Dataset& DataSet)
{
    // The checks rely on erro not returning: ui::abort leaves the handler, so the post doesn't go
    // ahead and only the first problem is reported.
    const auto erro = [](const char* text) {
        ui::messageDlg(QString::fromUtf8(text), ui::mtError, ui::mbOK);
        ui::abort();
    };
    const db::Field& tipo = DataSet.fieldByName(QStringLiteral("TIPO_COMPONENTE"));
    if (vazio(tipo))
        erro("É necessário informar o Tipo do Componente. Por favor, verifique!");
    // Only a missing value is refused here; unlike an instalment, a component may be zero.
    if (DataSet.fieldByName(QStringLiteral("VALOR_COMPONENTE")).isNull())
        erro("É necessário informar o Valor do Componente. Por favor, verifique!");
    // DESCRICAO is required for type 99 alone; other types may leave it empty.
    if (tipo.asString() == QLatin1String("99") && vazio(DataSet.fieldByName(QStringLiteral("DESCRICAO"))))
        erro("É necessário informar a Descrição. Por favor, verifique!");
}

void TF_PagamentoFreteCTe_Detalhe::Q_InformacoesPagPrazoAfterInsert(db::Dataset& DataSet)
{
    // The key must be present from the start, because the due date check in BeforePost uses it to
    // leave the row itself out.
    DataSet.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_PRAZO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_PAGAMENTO_PRAZO"))));
    DataSet.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE")).setValue(field("ID_CTE_PAGAMENTO_FRETE").value());
}

void TF_PagamentoFreteCTe_Detalhe::Q_InformacoesPagPrazoBeforePost(db::Dataset& DataSet)
{
    const auto erro = [](const char* text) {
        ui::messageDlg(QString::fromUtf8(text), ui::mtError, ui::mbOK);
        ui::abort();
    };
    const db::Field& vencimento = DataSet.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    const db::Field& valor = DataSet.fieldByName(QStringLiteral("VALOR_CONTRATO"));
    if (vencimento.isNull())
        erro("É necessário informar a Data de Vencimento. Por favor, verifique!");
    if (valor.isNull())
        erro("É necessário informar o Valor Parcela. Por favor, verifique!");
    // Runs after the null check, so asDecimal has a value to read. Zero is refused along with
    // negative amounts.
    if (valor.asDecimal().sign() <= 0)
        erro("O Valor Parcela deve ser maior que Zero. Por favor, verifique!");

    const QDate data = vencimento.asDateTime().date();
    // Dates are compared without their time. In an edited row whose date is unchanged the order
    // check is skipped, so the amount of an early instalment can be corrected although later ones
    // exist.
    const bool mudou = DataSet.state() == db::DatasetState::Insert || vencimento.oldValue().isNull()
                       || vencimento.oldValue().toDateTime().date() != data;
    const db::Field& pagamento = DataSet.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE"));
    // Without a positive payment id there are no sibling instalments to compare with.
    if (!mudou || pagamento.isNull() || pagamento.asFloat() <= 0)
        return;
    // the payment's other instalments: the row's own stored date is no earlier one
    db::Query posterior;
    // With stored instalments due 10 January and 10 February, a new one due 20 January finds the
    // February row and is refused, while one due 10 March finds none and passes. The query reads
    // the table, so instalments still only in the cache aren't compared.
    posterior.setSql(db::sqlLines(uR"sql(
        SELECT 1
          FROM TALMO_FIS.CTE_PAGAMENTO_PRAZO PP
         WHERE PP.ID_CTE_PAGAMENTO_FRETE = :ID_CTE_PAGAMENTO_FRETE
           AND PP.ID_CTE_PAGAMENTO_PRAZO <> :ID_CTE_PAGAMENTO_PRAZO
           AND PP.DATA_VENCIMENTO > :DATA_VENCIMENTO
        )sql"));
    posterior.paramByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE")).setValue(pagamento.value());
    posterior.paramByName(QStringLiteral("ID_CTE_PAGAMENTO_PRAZO"))
        .setValue(DataSet.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_PRAZO")).value());
    posterior.paramByName(QStringLiteral("DATA_VENCIMENTO")).setValue(QDateTime(data, QTime(0, 0)));
    posterior.open();
    if (!posterior.isEmpty())
        erro("A Data de Vencimento da Parcela precisa ser Maior que o Vencimento Anterior. Por favor, verifique!");
}

// ---- searches and exits

void TF_PagamentoFreteCTe_Detalhe::B_EntidadeClick()
{
    if (!B_Entidade->enabled())
        return;
    // ID_ENTIDADE must stay the first column, because that is the value wordSearch returns and the
    // payment stores.
    const QVariant escolhido = wordSearch(db::sqlLines(uR"sql(
        SELECT E.ID_ENTIDADE "Código", E.NOME "Nome", E.FANTASIA "Nome Fantasia"
          FROM TALMO_VEN.ENTIDADE E
         WHERE (UPPER(E.NOME) LIKE :WORDSEARCH OR UPPER(E.FANTASIA) LIKE :WORDSEARCH)
         ORDER BY E.ID_ENTIDADE
        )sql"));
    if (db::isNull(escolhido))
        return;
    // Setting the field from code doesn't leave the box, so the exit handler is called by hand to
    // refresh the name.
    write(field("ID_RESPONSAVEL_PAGAMENTO"), escolhido);
    edtResponsavelExit();
}

void TF_PagamentoFreteCTe_Detalhe::B_BancoClick()
{
    if (!B_Banco->enabled())
        return;
    const QVariant escolhido = wordSearch(db::sqlLines(uR"sql(
        SELECT B.CODIGO_BANCO "Código", B.NOME "Nome"
          FROM TALMO_FIN.BANCO B
         WHERE UPPER(B.NOME) LIKE :WORDSEARCH
         ORDER BY B.CODIGO_BANCO
        )sql"));
    if (db::isNull(escolhido))
        return;
    // write puts a browsing row into edit first, so edtBancoExit finds the row editable and can
    // fill NOME_BANCO and clear the CNPJ.
    write(field("CODIGO_BANCO"), escolhido);
    edtBancoExit();
}

void TF_PagamentoFreteCTe_Detalhe::edtResponsavelExit()
{
    db::Field& responsavel = field("ID_RESPONSAVEL_PAGAMENTO");
    // Clears the label as well, so the name of an earlier entity doesn't stay beside an empty box.
    if (vazio(responsavel)) {
        lblNomeResponsavel->setCaption(QString());
        return;
    }
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT E.FANTASIA FROM TALMO_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = :ID_ENTIDADE
        )sql"));
    q.paramByName(QStringLiteral("ID_ENTIDADE")).setValue(responsavel.value());
    q.open();
    if (!q.isEmpty()) {
        lblNomeResponsavel->setCaption(q.fieldByName(QStringLiteral("FANTASIA")).asString());
        return;
    }
    // An unknown id is reported without an abort, unlike an unknown bank, so callers such as
    // FormShow carry on with their remaining steps.
    ui::messageDlg(QStringLiteral("Entidade não encontrada. Por favor, verifique!"), ui::mtError, ui::mbOK);
    if (edtResponsavel->canFocus())
        edtResponsavel->setFocus();
    // A row that is only browsed keeps its stored id; the name label is blanked either way.
    if (editing())
        responsavel.clear();
    lblNomeResponsavel->setCaption(QString());
}

// Checks the bank code, copies the bank's name into the payment and settles the choice between
// bank account and IPEF CNPJ. A filled bank code wins over a CNPJ entered earlier.
void TF_PagamentoFreteCTe_Detalhe::edtBancoExit()
{
    db::Field& banco = field("CODIGO_BANCO");
    db::Field& nome = field("NOME_BANCO");
    if (!banco.isNull()) {
        db::Query q;
        q.setSql(db::sqlLines(uR"sql(
            SELECT B.NOME FROM TALMO_FIN.BANCO B WHERE B.CODIGO_BANCO = :CODIGO_BANCO
            )sql"));
        q.paramByName(QStringLiteral("CODIGO_BANCO")).setValue(banco.value());
        q.open();
        if (q.isEmpty()) {
            ui::messageDlg(QStringLiteral("Banco não encontrado. Por favor, verifique!"), ui::mtError, ui::mbOK);
            if (edtBanco->canFocus())
                edtBanco->setFocus();
            if (editing()) {
                banco.clear();
                nome.clear();
            }
            // Stops the handler, so for an unknown bank the CNPJ is neither cleared nor enabled or
            // disabled below.
            ui::abort();
        }
        if (editing())
            nome.setValue(q.fieldByName(QStringLiteral("NOME")).value());
    } else if (editing() && !nome.isNull()) {
        // With no bank code a stored name would be stale. The null test avoids touching the field
        // when there is nothing to remove.
        nome.clear();
    }
    // Tests for digits and not for null, so a CNPJ field holding only separators isn't cleared for
    // nothing.
    if (editing() && !banco.isNull() && cnpjPreenchido(field("CNPJ_EPEF").asString()))
        field("CNPJ_EPEF").clear();
    // The CNPJ box is open only while there is no bank code.
    habilitaCNPJIPEF(banco.isNull());
}

// The counterpart of edtBancoExit: a CNPJ with at least one digit removes the bank data and locks
// its boxes. Between the two handlers, whichever box was filled and left last decides.
void TF_PagamentoFreteCTe_Detalhe::edtCnpjIpefExit()
{
    if (editing() && cnpjPreenchido(field("CNPJ_EPEF").asString())) {
        // Avoids writing to the row when there is no account data to remove. NOME_BANCO isn't
        // tested because it follows the bank code, but it is cleared with the other three.
        const bool contaVazia =
            field("CODIGO_BANCO").isNull() && vazio(field("AGENCIA")) && vazio(field("DIGITO_AGENCIA"));
        if (!contaVazia) {
            for (const char* c : {"CODIGO_BANCO", "NOME_BANCO", "AGENCIA", "DIGITO_AGENCIA"})
                field(c).clear();
        }
    }
    // Remembered so that the focus moves to edtBanco only when this exit has just unlocked it,
    // that is when the CNPJ was emptied. If the box was open already, the user's own move to
    // another control stands.
    const bool estava = edtBanco->enabled();
    habilitaDadosBancarios(!cnpjPreenchido(field("CNPJ_EPEF").asString()));
    if (!estava && edtBanco->enabled() && edtBanco->canFocus())
        edtBanco->setFocus();
}

void TF_PagamentoFreteCTe_Detalhe::edtDigitoExit()
{
    // A typed digit counts as account data and removes the CNPJ, as a bank code does in
    // edtBancoExit.
    if (editing() && !vazio(field("DIGITO_AGENCIA")) && cnpjPreenchido(field("CNPJ_EPEF").asString()))
        field("CNPJ_EPEF").clear();
    // All three account fields must be empty before the CNPJ box opens; an agency alone keeps it
    // locked.
    habilitaCNPJIPEF(field("CODIGO_BANCO").isNull() && vazio(field("AGENCIA")) && vazio(field("DIGITO_AGENCIA")));
}

void TF_PagamentoFreteCTe_Detalhe::edtValorAdiantamentoExit()
{
    // The tick box gets the focus only when the advance has just become positive. Going from 0 to
    // 200.00 moves there, while going from 200.00 to 300.00 leaves the focus alone.
    const bool estava = chkPermiteAnteciparAdiantamento->enabled();
    habilitaAntecipaAdiantamento(decimalOf(field("VALOR_ADIANTAMENTO")).sign() > 0);
    if (!estava && chkPermiteAnteciparAdiantamento->enabled() && chkPermiteAnteciparAdiantamento->canFocus())
        chkPermiteAnteciparAdiantamento->setFocus();
}

// Fits the window to the payment type. Type 1 shows the instalment tab and opens the advance; type
// 0, on a row being edited, also removes instalments and advance. A null type or another code
// hides the tab and locks the advance but deletes nothing.
void TF_PagamentoFreteCTe_Detalhe::lcbTipoPagamentoCloseUp()
{
    db::Field& tipo = field("TIPO_PAGAMENTO");
    // Reads the field at each call instead of keeping the answer, because the type can be set back
    // to 1 further down.
    const auto aPrazo = [&tipo] { return !tipo.isNull() && tipo.asInteger() == 1; };
    tbsPrazo->setTabVisible(aPrazo());
    frame::HabilitaEdicao(edtValorAdiantamento, aPrazo());
    if (!tipo.isNull() && tipo.asInteger() == 0 && editing()) {
        if (Q_InformacoesPagPrazo->active() && !Q_InformacoesPagPrazo->isEmpty()) {
            const int resposta = ui::messageDlg(
                QStringLiteral("Deseja realmente Mudar o Tipo Pagamento? Pois Existe Lançamentos de Parcela. Se "
                               "Continuar Será Apagada."),
                ui::mtConfirmation, ui::mbYesNo);
            // Take type 0 with three instalments and an advance of 200.00. Yes deletes the three
            // and sets the advance to 0 below; any other answer puts the type back to 1 and keeps
            // the 200.00.
            if (resposta == ui::mrYes) {
                Q_InformacoesPagPrazo->first();
                // Each del removes the current row and the loop ends on the empty list, so no
                // next() is needed.
                while (!Q_InformacoesPagPrazo->isEmpty())
                    Q_InformacoesPagPrazo->del();
                // Stored before the reopen, which reads the table again and would otherwise bring
                // the deleted rows back.
                applyAtOnce(*Q_InformacoesPagPrazo);
                reopenInstalments();
            } else {
                // The tab and the advance box were already switched for type 0 at the top, so both
                // are restored along with the type.
                tipo.setValue(1);
                tbsPrazo->setTabVisible(true);
                frame::HabilitaEdicao(edtValorAdiantamento, true);
            }
        }
        // aPrazo is asked again here: after a refused change it is true and the advance stays.
        if (!aPrazo() && decimalOf(field("VALOR_ADIANTAMENTO")).sign() > 0)
            field("VALOR_ADIANTAMENTO").setValue(0);
    }
    // Runs last because the advance may just have been set to 0, which must also lock and clear
    // its tick box.
    habilitaAntecipaAdiantamento(decimalOf(field("VALOR_ADIANTAMENTO")).sign() > 0);
}

// ---- enabling

void TF_PagamentoFreteCTe_Detalhe::habilitaCNPJIPEF(bool Habilitar)
{
    // The background colour changes along with the enabled state, so a locked box can be told from
    // an empty one.
    edtCnpjIpef->setEnabled(Habilitar);
    edtCnpjIpef->setColor(colour(Habilitar ? "clWindow" : "clMenu"));
}

void TF_PagamentoFreteCTe_Detalhe::habilitaDadosBancarios(bool Habilitar)
{
    for (ui::DBEdit* e : {edtBanco, edtAgencia, edtDigito}) {
        e->setEnabled(Habilitar);
        e->setColor(colour(Habilitar ? "clWindow" : "clMenu"));
    }
    // The search button follows the boxes; left enabled, it could write a bank code while a CNPJ
    // is in force.
    B_Banco->setEnabled(Habilitar);
}

void TF_PagamentoFreteCTe_Detalhe::habilitaAntecipaAdiantamento(bool Habilitar)
{
    // The permission to anticipate makes sense only with an advance, so callers pass whether the
    // advance is above zero. When it isn't, a tick still set is removed from the row as well.
    chkPermiteAnteciparAdiantamento->setEnabled(Habilitar);
    if (Habilitar || !chkPermiteAnteciparAdiantamento->checked())
        return;
    // a row shown without editing keeps its stored tick
    if (editing())
        field("PERMITE_ANTECIPAR_ADIANTAMENTO").setValue(0);
}

} // namespace cte
