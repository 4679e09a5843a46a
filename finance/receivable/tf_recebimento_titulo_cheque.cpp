/*
 * Settles the selected titles with cheques inside one database transaction that stays open from
 * the moment the dialog is shown until OK or Cancel. The upper grid shows the settlement window's
 * work rows and the lower one its cheques; both are changed through detail editors, after which
 * the totals and buttons are refreshed. B_OKClick requires equal totals, locks the titles, writes
 * a receipt per title, links each receipt to the cheques and commits. Cancelar_Operacao rolls
 * everything back and may be reached from Cancel, from closing and from destruction, so flags let
 * it act only once and never after a confirmation.
 */
#include "finance/receivable/tf_recebimento_titulo_cheque.h"
#include "finance/receivable/trava_liquidacao.h"
#include "finance/receivable/conta_recebimento.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_banco_detalhe.h"
#include "finance/receivable/tf_recebimento_titulo_cheque_detalhe.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

db::Database& chequeBase() { return db::Database::byName(QStringLiteral("Data_Base")); }

// Adds up the rows loaded in the query, nulls counting as nothing and a closed query as zero. The
// walk moves the query and leaves it on its first row, not on the row that was current before.
db::Decimal somaCheque(db::Query& q, const char* campo)
{
    db::Decimal total;
    if (!q.active())
        return total;
    for (q.first(); !q.eof(); q.next()) {
        const db::Field& f = q.fieldByName(QLatin1String(campo));
        if (!f.isNull())
            total += f.asDecimal();
    }
    q.first();
    return total;
}

} // namespace

// The dialog stores callbacks in the settlement window and reads its queries throughout, so the
// window must outlive it. FormDestroy takes the callbacks back.
TF_Recebimento_Titulo_Cheque::TF_Recebimento_Titulo_Cheque(TF_Recebimento_Titulo* liquidacao)
    : frame::TFilter(liquidacao, QStringLiteral("F_Recebimento_Titulo_Cheque"))
    , F_Liquidacao(liquidacao)
{
    setCaption(QStringLiteral("Detalhes Recebimento"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setBorderIcons(false, false, false);
    setPosition(ui::Position::ScreenCenter);
    keyPreview = true;
    // F4 is swallowed for the whole form, which keeps Alt+F4 from closing it; keyPreview lets the
    // form see the key first. onCloseQuery refuses other ways of closing until saindo_ is set.
    onKeyDown = [](int& key, ui::ShiftState) {
        if (key == ui::VK_F4)
            key = 0;
    };

    Q_Total = add(new db::Query(QStringLiteral("Q_Total")));
    Q_Total->setSql(QStringLiteral("SELECT SUM(VALOR_LIQUIDO) TOTAL FROM TALMO_FIN.WORK_RECEBIMENTO"));
    // Each opening of this query draws one number, so it is closed and opened again for every
    // receipt.
    Q_Sequence = add(new db::Query(QStringLiteral("Q_Sequence")));
    Q_Sequence->setSql(QStringLiteral("SELECT NEXTVAL('TALMO_FIN.SQ_RECEBIMENTO_TITULO_CHEQUE') SEQUENCE FROM DUAL"));

    auto* cabecalho = new ui::Panel(this, QStringLiteral("Panel1"));
    cabecalho->setAlign(ui::Align::Top);
    cabecalho->setBevelOuter(ui::Bevel::None);
    cabecalho->setMargins(6);
    const auto rotulo = [cabecalho](const char* nome, const QString& texto, int largura = 0) {
        auto* l = new ui::Label(cabecalho, QLatin1String(nome), texto);
        if (largura)
            l->setWidth(largura);
        return l;
    };
    rotulo("lblConta", QStringLiteral("Conta Depósito"), 100);
    Edit3 = new ui::Edit(cabecalho, QStringLiteral("Edit3"));
    Edit3->setWidth(110);
    Edit3->onExit = [this] { Edit3Exit(); };
    Edit3->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b_conta); };
    b_conta = new ui::SpeedButton(cabecalho, QStringLiteral("b_conta"), QStringLiteral("..."));
    b_conta->onClick = [this] { b_contaClick(); };
    Label12 = rotulo("Label12", QString(), 300);
    cabecalho->addSpace();
    cabecalho->newRow();
    rotulo("lblBanco", QStringLiteral("Banco"), 100);
    Label6 = rotulo("Label6", QString(), 50);
    Label22 = rotulo("Label22", QString(), 220);
    rotulo("lblAgencia", QStringLiteral("Agência"));
    Label16 = rotulo("Label16", QString(), 70);
    Label11 = rotulo("Label11", QString(), 220);
    cabecalho->addSpace();

    auto* tituloRecebimentos = new ui::Label(this, QStringLiteral("lblTitulos"), QStringLiteral("Títulos Selecionados"));
    tituloRecebimentos->setAlign(ui::Align::Top);
    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Top);
    DBGrid1->setHeight(150);
    // The grid uses the settlement window's own data source, so a change made here is a change to
    // its work rows. The grid itself is read-only, and edits go through F_Detalhe.
    DBGrid1->setDataSource(liquidacao->DS_Recebimento_Titulo);
    DBGrid1->setEditing(false);
    const auto coluna = [](ui::DBGrid* g, const char* campo, const char* titulo, bool valor, int largura = 0) {
        ui::GridColumn* c = g->addColumn(QLatin1String(campo), QString::fromUtf8(titulo));
        c->setReadOnly(true);
        if (valor)
            c->setAlign(ui::TextAlign::Right);
        if (largura)
            c->setWidth(largura);
    };
    coluna(DBGrid1, "CODIGO_ESPECIE", "Espécie", false);
    coluna(DBGrid1, "NUMERO_TITULO", "Título", false);
    coluna(DBGrid1, "VALOR_BRUTO", "Valor", true, 100);
    coluna(DBGrid1, "ACRESCIMOS", "Acréscimos", true);
    coluna(DBGrid1, "DESCONTOS", "Descontos", true);
    coluna(DBGrid1, "VALOR_LIQUIDO", "Líquido", true);
    DBGrid1->onCellDblClick = [this](int, ui::GridColumn&) { b_modificaClick(); };

    auto* botoesRecebimentos = new ui::Panel(this, QStringLiteral("Panel2"));
    botoesRecebimentos->setAlign(ui::Align::Top);
    botoesRecebimentos->setBevelOuter(ui::Bevel::None);
    b_modifica = new ui::SpeedButton(botoesRecebimentos, QStringLiteral("b_modifica"), QStringLiteral("Modifica"));
    b_modifica->onClick = [this] { b_modificaClick(); };
    b_exclui = new ui::SpeedButton(botoesRecebimentos, QStringLiteral("b_exclui"), QStringLiteral("Exclui"));
    b_exclui->onClick = [this] { b_excluiClick(); };
    botoesRecebimentos->addSpace();
    new ui::Label(botoesRecebimentos, QStringLiteral("lblTotalTitulo"), QStringLiteral("Total"));
    lbTotal = new ui::Label(botoesRecebimentos, QStringLiteral("lbTotal"), QString());
    lbTotal->setWidth(120);
    lbTotal->setTextAlign(ui::TextAlign::Right);

    PopupMenu2 = new ui::PopupMenu(this, QStringLiteral("PopupMenu2"));
    Modifica2 = new ui::MenuItem(PopupMenu2, QStringLiteral("Modifica2"), QStringLiteral("&Modifica"));
    Modifica2->setShortCut("Enter");
    Modifica2->onClick = [this] { b_modificaClick(); };
    Exclui2 = new ui::MenuItem(PopupMenu2, QStringLiteral("Exclui2"), QStringLiteral("&Exclui"));
    Exclui2->setShortCut("Ctrl+Del");
    // The shortcut works apart from the button, so the handler checks the button's state itself.
    // Without this, Ctrl+Del would delete a title while the button is disabled.
    Exclui2->onClick = [this] {
        if (b_exclui->enabled())
            b_excluiClick();
    };
    DBGrid1->setPopupMenu(PopupMenu2);

    auto* tituloCheques = new ui::Label(this, QStringLiteral("lblCheques"), QStringLiteral("Cheques"));
    tituloCheques->setAlign(ui::Align::Top);
    auto* botoesCheques = new ui::Panel(this, QStringLiteral("Panel3"));
    botoesCheques->setAlign(ui::Align::Bottom);
    botoesCheques->setBevelOuter(ui::Bevel::None);
    SpeedButton1 = new ui::SpeedButton(botoesCheques, QStringLiteral("SpeedButton1"), QStringLiteral("Adiciona"));
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    SpeedButton2 = new ui::SpeedButton(botoesCheques, QStringLiteral("SpeedButton2"), QStringLiteral("Modifica"));
    SpeedButton2->onClick = [this] { SpeedButton2Click(); };
    SpeedButton3 = new ui::SpeedButton(botoesCheques, QStringLiteral("SpeedButton3"), QStringLiteral("Exclui"));
    SpeedButton3->onClick = [this] { SpeedButton3Click(); };
    botoesCheques->addSpace();
    new ui::Label(botoesCheques, QStringLiteral("lblTotalCheque"), QStringLiteral("Total Cheques"));
    lbTotalCheque = new ui::Label(botoesCheques, QStringLiteral("lbTotalCheque"), QString());
    lbTotalCheque->setWidth(120);
    lbTotalCheque->setTextAlign(ui::TextAlign::Right);

    DBGrid2 = new ui::DBGrid(this, QStringLiteral("DBGrid2"));
    DBGrid2->setAlign(ui::Align::Client);
    DBGrid2->setDataSource(liquidacao->DS_Cheque_Pre);
    DBGrid2->setEditing(false);
    coluna(DBGrid2, "CODIGO_BANCO", "Banco", false);
    coluna(DBGrid2, "CODIGO_AGENCIA", "Agência", false);
    coluna(DBGrid2, "NUMERO_CONTA", "Conta", false);
    coluna(DBGrid2, "NUMERO_CHEQUE", "Cheque", false);
    coluna(DBGrid2, "CLIENTE", "Sacado", false, 280);
    coluna(DBGrid2, "VALOR", "Valor", true, 110);
    DBGrid2->onCellDblClick = [this](int, ui::GridColumn&) { SpeedButton2Click(); };

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Adiciona1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"));
    Adiciona1->setShortCut("Ins");
    // Same check as for deleting: Ins must not add a cheque when habilitaAdiciona has closed the
    // button.
    Adiciona1->onClick = [this] {
        if (SpeedButton1->enabled())
            SpeedButton1Click();
    };
    Modifica1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
    Modifica1->setShortCut("Enter");
    Modifica1->onClick = [this] { SpeedButton2Click(); };
    Exclui1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
    Exclui1->setShortCut("Ctrl+Del");
    Exclui1->onClick = [this] {
        if (SpeedButton3->enabled())
            SpeedButton3Click();
    };
    DBGrid2->setPopupMenu(PopupMenu1);

    // the cheque list's insert reads the account typed here
    F_Liquidacao->contaChequeDialogo = [this] { return Edit3->text().trimmed(); };
    F_Liquidacao->focaContaChequeDialogo = [this] {
        if (Edit3->canFocus())
            Edit3->setFocus();
    };

    onCreate = [this] { FormCreate(); };
    onDestroy = [this] { FormDestroy(); };
    onShow = [this] { FormShow(); };
    onClose = [this](ui::CloseAction& a) { FormClose(a); };
    // left only through OK or Cancel
    onCloseQuery = [this](bool& pode) { pode = saindo_; };
    setSize(760, 600);
}

// Both editors belong to this dialog but work on the settlement window's queries.
// SaveInOpenTransaction is set because the receipt editor is used while operacao_ is already open,
// and its changes must remain undoable until OK.
void TF_Recebimento_Titulo_Cheque::FormCreate()
{
    F_Detalhe = ui::createForm<TF_Recebimento_Titulo_Banco_Detalhe>(F_Liquidacao, this);
    F_Detalhe->SaveInOpenTransaction = true;
    F_Cheque_Detalhe = ui::createForm<TF_Recebimento_Titulo_Cheque_Detalhe>(F_Liquidacao, this);
}

// The callbacks capture this dialog, so they are cleared before anything else to keep the
// settlement window from calling into a destroyed form. The final cancel covers a dialog destroyed
// without OK or Cancel and does nothing after either.
void TF_Recebimento_Titulo_Cheque::FormDestroy()
{
    F_Liquidacao->contaChequeDialogo = nullptr;
    F_Liquidacao->focaContaChequeDialogo = nullptr;
    for (ui::Form** f : {reinterpret_cast<ui::Form**>(&F_Detalhe), reinterpret_cast<ui::Form**>(&F_Cheque_Detalhe)}) {
        if (*f) {
            (*f)->free();
            *f = nullptr;
        }
    }
    Cancelar_Operacao();
}

QString TF_Recebimento_Titulo_Cheque::codigoTipo() const { return F_Liquidacao->Edit3->text().trimmed(); }

// The caller sets operacao_cheque before showing the dialog. With "N" cheques can be added and
// rows deleted; with any other value those buttons are off and existing rows can only be modified.
void TF_Recebimento_Titulo_Cheque::FormShow()
{
    const bool novo = operacao_cheque == QLatin1String("N");
    for (ui::Control* c : std::initializer_list<ui::Control*>{SpeedButton1, SpeedButton3, b_exclui})
        c->setEnabled(novo);
    db::Database& base = chequeBase();
    // The transaction starts before any editor can be opened, so that every change made from here
    // on can be rolled back together.
    if (!operacao_)
        operacao_.emplace(base.connection(), "recebimento_cheque_operacao");
    mostraTotal();
    Valor_Total_Cheque();
    // The settlement type supplies the default deposit account and says whether it may be changed.
    // The LEFT JOIN keeps the type's row when it has no account, so that permission is still read.
    const db::Result t = base.connection().exec(
        QStringLiteral("SELECT CC.NUMERO_CONTA, TB.PERMITE_ALTERAR_CONTA\n"
                       "  FROM TALMO_FIN.TIPO_BAIXA TB\n"
                       "  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TB.SEQUENCIAL_CONTA_CORRENTE\n"
                       " WHERE TB.CODIGO_TIPO_BAIXA = $1"),
        {codigoTipo()});
    Edit3->setText(t.rowCount() && !t.isNull(0, 0) ? t.value(0, 0).toString() : QString());
    const bool altera = t.rowCount() && t.value(0, 1).toInt() != 0;
    // Edit3Exit ends in an abort when the account is not found; catching it lets the dialog open
    // anyway. The lock below is then skipped, so a type without a valid account leaves the field
    // as it was instead of closing it.
    try {
        Edit3Exit(false);
    } catch (const ui::Abort&) {
        return;
    }
    travaCampoCheque(Edit3, altera);
    b_conta->setEnabled(altera);
}

// Closing without a confirmation counts as a cancel.
void TF_Recebimento_Titulo_Cheque::FormClose(ui::CloseAction&)
{
    if (!confirmado)
        Cancelar_Operacao();
}

// ---- deposit account

void TF_Recebimento_Titulo_Cheque::Edit3Exit(bool avisa)
{
    // The labels are filled before the result is tested, so they do not go on showing the bank and
    // branch of the previous account when the new one is not found.
    const ContaRecebimento c = LeContaRecebimento(codigoTipo(), Edit3->text(), F_Liquidacao->empresaLocal());
    Label12->setCaption(c.nome);
    Label6->setCaption(c.codigoBanco);
    Label22->setCaption(c.nomeBanco);
    Label16->setCaption(c.agencia);
    Label11->setCaption(c.nomeAgencia);
    if (c.achou)
        return;
    if (avisa)
        ui::messageDlg(kContaRecebimentoInvalida, ui::mtError, ui::mbOK);
    if (Edit3->canFocus())
        Edit3->setFocus();
    // The abort stops whatever action led here, not just this method. FormShow is the one caller
    // that catches it, and it also passes false so that no message appears while the dialog opens.
    ui::abort();
}

void TF_Recebimento_Titulo_Cheque::b_contaClick()
{
    // An account picked in the search goes through the same check as a typed one, which also
    // refreshes the bank and branch labels.
    if (EscolheContaRecebimento(*Edit3, codigoTipo(), F_Liquidacao->empresaLocal(), true))
        Edit3Exit();
}

// ---- cheques

void TF_Recebimento_Titulo_Cheque::habilitaAdiciona()
{
    // Several titles can share one cheque, or one title can take several cheques, but not both.
    // With 3 titles and 1 cheque the button closes; with 1 title and 4 cheques it stays open. It
    // has to be called again after either list gains or loses a row.
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    const bool umCheque = w.active() && w.recordCount() > 1 && c.active() && c.recordCount() >= 1;
    SpeedButton1->setEnabled(!umCheque && operacao_cheque == QLatin1String("N"));
}

db::Decimal TF_Recebimento_Titulo_Cheque::totalCheques() const { return somaCheque(*F_Liquidacao->Q_Cheque_Pre, "VALOR"); }

// Sums the loaded rows, while mostraTotal asks the database. B_OKClick compares this sum with the
// cheques, which are summed in the same way.
db::Decimal TF_Recebimento_Titulo_Cheque::totalRecebimentos() const
{
    return somaCheque(*F_Liquidacao->Q_Recebimento_Titulo, "VALOR_LIQUIDO");
}

void TF_Recebimento_Titulo_Cheque::Valor_Total_Cheque()
{
    lbTotalCheque->setCaption(totalCheques().format(QStringLiteral(",0.00")));
}

void TF_Recebimento_Titulo_Cheque::mostraTotal()
{
    // The query is reopened because an open one would keep showing the old sum. SUM over no rows
    // still returns one row holding null, which is shown as 0.00.
    Q_Total->close();
    Q_Total->open();
    const db::Field& f = Q_Total->fieldByName(QStringLiteral("TOTAL"));
    lbTotal->setCaption((f.isNull() ? db::Decimal() : f.asDecimal()).format(QStringLiteral(",0.00")));
}

// Returns false when there is no row to modify or delete, and the callers then stop. Inserting
// passes nullptr, since an empty list is no obstacle to a first cheque. On success a transaction
// is certain to be open.
bool TF_Recebimento_Titulo_Cheque::emOperacao(const db::Query* lista)
{
    if (lista && (!lista->active() || lista->isEmpty()))
        return false;
    if (!operacao_)
        operacao_.emplace(chequeBase().connection(), "recebimento_cheque_operacao");
    return true;
}

void TF_Recebimento_Titulo_Cheque::SpeedButton1Click()
{
    emOperacao(nullptr);
    // operacao describes the single cheque being edited, whereas operacao_cheque describes the
    // whole dialog; modifying a cheque within a new receipt gives "A" and "N".
    operacao = QStringLiteral("N");
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    // True only while the list has no cheque yet, and set before NovoRegistro because the editor
    // opens there.
    F_Cheque_Detalhe->mostra_valor = !c.active() || c.isEmpty();
    F_Cheque_Detalhe->NovoRegistro(&c);
    habilitaAdiciona();
    Valor_Total_Cheque();
}

void TF_Recebimento_Titulo_Cheque::SpeedButton2Click()
{
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    if (!emOperacao(&c))
        return;
    operacao = QStringLiteral("A");
    // The editor has its own button for a new record, so the rule that cheques are added only
    // under "N" has to be applied there too.
    F_Cheque_Detalhe->B_Novo->setEnabled(operacao_cheque == QLatin1String("N"));
    F_Cheque_Detalhe->AlteraRegistro(&c);
    Valor_Total_Cheque();
}

void TF_Recebimento_Titulo_Cheque::SpeedButton3Click()
{
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    if (!emOperacao(&c))
        return;
    // Deleting changes the number of cheques, so both the Adiciona button and the total are worked
    // out again.
    F_Cheque_Detalhe->ExcluiRegistro(&c);
    habilitaAdiciona();
    Valor_Total_Cheque();
}

// ---- work rows

void TF_Recebimento_Titulo_Cheque::b_modificaClick()
{
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    if (!emOperacao(&w))
        return;
    // The number of titles does not change here, so refreshing the total is enough.
    F_Detalhe->AlteraRegistro(&w);
    mostraTotal();
}

void TF_Recebimento_Titulo_Cheque::b_excluiClick()
{
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    if (!emOperacao(&w))
        return;
    // Removing a title can reopen Adiciona: with 2 titles and 1 cheque it is closed, and once a
    // single title is left more cheques are allowed.
    F_Detalhe->ExcluiRegistro(&w);
    mostraTotal();
    habilitaAdiciona();
}

// ---- confirming and cancelling

void TF_Recebimento_Titulo_Cheque::B_OKClick()
{
    // Focus is released first, so that a field still being edited is left before the totals are
    // read.
    setActiveControl(nullptr);
    const db::Decimal recebimentos = totalRecebimentos();
    const db::Decimal cheques = totalCheques();
    // Both sums are rounded to cents before the comparison, so finer fractions do not block the
    // receipt: 150.004 matches 150.00, but 150.005 becomes 150.01 and does not. A mismatch aborts
    // with the transaction still open, and the user can correct the rows.
    if (recebimentos.rounded(2, db::Decimal::Rounding::HalfAwayFromZero) != cheques.rounded(2, db::Decimal::Rounding::HalfAwayFromZero)) {
        ui::messageDlg(QStringLiteral("Valores do(s) Recebimento(s) e do(s) Cheque(s) não podem ser diferentes !\r"
                                      "Processamento Cancelado."),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    db::Database& base = chequeBase();
    db::Connection& con = base.connection();
    if (!operacao_)
        operacao_.emplace(con, "recebimento_cheque_operacao");
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    // Receipts and links are created only for a new operation. When existing cheques are modified,
    // OK just commits what the editors have saved.
    if (operacao_cheque == QLatin1String("N") && w.active() && !w.isEmpty()) {
        // The savepoint lets this block be undone alone. If the titles are refused, the cheques
        // already entered remain in the outer transaction and the dialog stays usable.
        db::Savepoint gravacao(con, "recebimento_cheque");
        // The pending work rows must reach the table first, because the loop below reads each
        // receipt from WORK_RECEBIMENTO and not from the query.
        w.applyUpdates();
        std::vector<qint64> titulos;
        for (w.first(); !w.eof(); w.next())
            titulos.push_back(w.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong());
        w.first();
        // another station may have settled one of the titles, or a part of it, meanwhile: the titles wait here for it
        const QString recusa = travaTitulosReceber(con, F_Liquidacao->titulosDaBaixa(con));
        // A non-empty text is the reason for the refusal. The rollback comes before the message,
        // so the work done since the savepoint is not held while the message waits for an answer.
        if (!recusa.isEmpty()) {
            gravacao.rollback();
            ui::messageDlg(recusa, ui::mtError, ui::mbOK);
            ui::abort();
        }
        // The cheque keys are collected once, since the same full list is linked to every receipt.
        std::vector<qint64> chequesRecebimento;
        for (c.first(); !c.eof(); c.next())
            chequesRecebimento.push_back(c.fieldByName(QStringLiteral("SEQUENCIAL_CHEQUE_PRE")).value().toLongLong());
        c.first();
        for (qint64 titulo : titulos) {
            const db::Result r = con.exec(
                QStringLiteral("SELECT CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2,\n"
                               "       DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2\n"
                               "  FROM TALMO_FIN.WORK_RECEBIMENTO\n"
                               " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1 AND SEQUENCIAL_CHEQUE_PRE = 1\n"
                               "   AND SEQUENCIAL_TITULO_RECEBER = $1"),
                {titulo});
            // A title whose work row does not match the filter gets neither a receipt nor links,
            // and takes no number from the sequence.
            if (r.rowCount() == 0)
                continue;
            // Yields zero when the column has no decimal value, so the receipt is stored without
            // nulls in these columns and the sums $7 + $8 and $9 + $10 cannot turn null. The
            // account columns pass through it as well.
            const auto numero = [&r](int col) -> QVariant {
                db::Decimal d;
                return r.decimalValue(0, col, d) ? QVariant::fromValue(d) : QVariant::fromValue(db::Decimal());
            };
            Q_Sequence->close();
            Q_Sequence->open();
            const qint64 id = Q_Sequence->fieldByName(QStringLiteral("SEQUENCE")).value().toLongLong();
            // The totals are calculated by the database from the parameters already sent: with
            // ACRESCIMO1 = 5.00 and ACRESCIMO2 = 2.50, ACRESCIMOS is stored as 7.50. The values
            // follow the parameter order, not the column order of the SELECT above.
            con.exec(QStringLiteral(
                         "INSERT INTO TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE (SEQUENCIAL_RECEBIMENTO_CHEQUE,\n"
                         "  SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO,\n"
                         "  ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA_RECEBIMENTO, CONTA_ACRESCIMO2,\n"
                         "  CONTA_DESCONTO1, CONTA_DESCONTO2, ACRESCIMOS, DESCONTOS, USUARIO, DATA_CRIACAO)\n"
                         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $7 + $8, $9 + $10,\n"
                         "  session_user, localtimestamp(0))"),
                     {id, titulo, numero(0), r.value(0, 1), numero(2), numero(3), numero(4), numero(5), numero(6),
                      numero(7), r.value(0, 8), numero(9), numero(10), numero(11)});
            // Each receipt is linked to every cheque. One title paid with 3 cheques gives 1
            // receipt and 3 links; 3 titles paid with 1 cheque give 3 receipts with 1 link each.
            for (qint64 cheque : chequesRecebimento)
                con.exec(QStringLiteral("INSERT INTO TALMO_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE,\n"
                                        "  SEQUENCIAL_RECEBIMENTO_CHEQUE, SEQUENCIAL_CHEQUE_PRE)\n"
                                        "VALUES (NEXTVAL('TALMO_FIN.SQ_LINK_RECEBIMENTO_CHEQUE'), $1, $2)"),
                         {id, cheque});
        }
        gravacao.release();
    }
    // The pending updates are marked as done only after the commit has succeeded. confirmado then
    // turns the later calls to Cancelar_Operacao into no-ops, and saindo_ lets the dialog close;
    // both come after the commit, so a failed one leaves the operation open to cancelling.
    operacao_->commit();
    operacao_.reset();
    w.commitUpdates();
    confirmado = true;
    saindo_ = true;
    F_Liquidacao->Reativa_Sql();
    setModalResult(ui::mrOk);
}

// Cancel, FormClose and FormDestroy can all lead here for the same dialog; desfeito_ makes the
// second and third calls return at once.
void TF_Recebimento_Titulo_Cheque::Cancelar_Operacao()
{
    if (desfeito_ || confirmado)
        return;
    desfeito_ = true;
    db::Database& base = chequeBase();
    // The rollback comes before the DELETE below; in the other order the deletion would be part of
    // the transaction and be undone with it.
    if (operacao_) {
        operacao_->rollback();
        operacao_.reset();
    }
    // the cheques went with the receipt's transaction; the work rows go now
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    if (w.active())
        w.cancelUpdates();
    base.connection().exec(QStringLiteral("DELETE FROM TALMO_FIN.WORK_RECEBIMENTO"));
    db::Query& c = *F_Liquidacao->Q_Cheque_Pre;
    // Closing and opening runs the query again, so the settlement window's list no longer shows
    // cheques that the rollback removed.
    if (c.active()) {
        c.cancelUpdates();
        c.close();
        c.open();
    }
}

void TF_Recebimento_Titulo_Cheque::B_CancelaClick()
{
    // saindo_ must be set before the base handler closes the dialog, because onCloseQuery would
    // otherwise refuse. The data is undone first, so the dialog is already clear of its
    // transaction when it closes.
    saindo_ = true;
    Cancelar_Operacao();
    TFilter::B_CancelaClick();
}

} // namespace finance
