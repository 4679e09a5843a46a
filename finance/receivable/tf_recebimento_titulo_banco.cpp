/*
 * Lets the user record one bank receipt for the titles chosen in the settlement window, working
 * directly on that window's queries. The constructor builds the controls and prefills them, then
 * FormShow loads the receipt type's default account and history and decides which fields may be
 * edited. The field exits check what was typed and keep the account's key and company in seq_conta
 * and empresaConta_, which B_OKClick later writes to the movement. B_OKClick repeats the account
 * and document checks, then writes the movement and its receipts in a nested transaction.
 * Cancelling drops the pending changes to the selected titles.
 */
#include "finance/receivable/tf_recebimento_titulo_banco.h"
#include "finance/receivable/trava_liquidacao.h"
#include "finance/receivable/conta_recebimento.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_banco_detalhe.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

// The lookups and the writes in B_OKClick both go through this one named database.
db::Database& bancoBase() { return db::Database::byName(QStringLiteral("Data_Base")); }

// Sets the read-only state and the colour together, so a locked field always looks locked. This is
// separate from setEnabled, which FormShow applies on its own.
void travaBanco(ui::Control* c, bool editavel)
{
    c->setReadOnly(!editavel);
    c->setColor(editavel ? corEditavel() : corMenu());
}

} // namespace

// liquidacao must not be null and must already have its DS_Recebimento_Titulo, because the grid is
// bound to it during construction.
TF_Recebimento_Titulo_Banco::TF_Recebimento_Titulo_Banco(TF_Recebimento_Titulo* liquidacao,
                                                         const PreparoRecebimentoBanco& preparo)
    : frame::TFilter(liquidacao, QStringLiteral("F_Recebimento_Titulo_Banco"))
    , F_Liquidacao(liquidacao)
{
    setCaption(QStringLiteral("Recebimento Título"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);

    Q_Work_Recebimento = add(new db::Query(QStringLiteral("Q_Work_Recebimento")));
    // There is no WHERE clause: each row found in WORK_RECEBIMENTO becomes a receipt when OK is
    // pressed. The table must therefore hold just the rows of the current settlement.
    Q_Work_Recebimento->setSql(QStringLiteral(
        "SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA,\n"
        "       VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2,\n"
        "       CONTA_DESCONTO1, CONTA_DESCONTO2\n"
        "  FROM TALMO_FIN.WORK_RECEBIMENTO"));

    auto* cabecalho = new ui::Panel(this, QStringLiteral("Panel1"));
    cabecalho->setAlign(ui::Align::Top);
    cabecalho->setBevelOuter(ui::Bevel::None);
    cabecalho->setMargins(6);
    // A width of 0 means that the label keeps its default width.
    const auto rotulo = [cabecalho](const char* nome, const QString& texto, int largura = 0) {
        auto* l = new ui::Label(cabecalho, QLatin1String(nome), texto);
        if (largura)
            l->setWidth(largura);
        return l;
    };
    const auto botao = [cabecalho](const char* nome) {
        return new ui::SpeedButton(cabecalho, QLatin1String(nome), QStringLiteral("..."));
    };
    rotulo("lblConta", QStringLiteral("Conta"), 80);
    Edit3 = new ui::Edit(cabecalho, QStringLiteral("Edit3"));
    Edit3->setWidth(110);
    Edit3->onExit = [this] { Edit3Exit(); };
    // The lambda captures this and reads b_conta when a key is pressed, so it does not matter that
    // the button is created on the next line. The history and species fields use the same pattern.
    Edit3->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b_conta); };
    b_conta = botao("b_conta");
    b_conta->onClick = [this] { b_contaClick(); };
    lblNomeConta = rotulo("lblNomeConta", QString(), 260);
    cabecalho->addSpace();
    cabecalho->newRow();
    rotulo("lblBancoTitulo", QStringLiteral("Banco"), 80);
    lblBanco = rotulo("lblBanco", QString(), 260);
    rotulo("lblAgenciaTitulo", QStringLiteral("Agência"));
    lblAgencia = rotulo("lblAgencia", QString(), 280);
    cabecalho->addSpace();
    cabecalho->newRow();
    rotulo("lblHistoricoTitulo", QStringLiteral("Histórico"), 80);
    Edit5 = new ui::Edit(cabecalho, QStringLiteral("Edit5"));
    Edit5->setKeyFilter(ui::KeyFilter::Integer);
    Edit5->setWidth(70);
    Edit5->onExit = [this] { historico(true); };
    Edit5->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b_historico); };
    b_historico = botao("b_historico");
    b_historico->onClick = [this] { b_historicoClick(); };
    lblHistorico = rotulo("lblHistorico", QString(), 300);
    cabecalho->addSpace();
    cabecalho->newRow();
    rotulo("lblEspecie", QStringLiteral("Espécie"), 80);
    Edit6 = new ui::Edit(cabecalho, QStringLiteral("Edit6"));
    Edit6->setWidth(70);
    Edit6->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b_especie); };
    b_especie = botao("b_especie");
    b_especie->onClick = [this] { b_especieClick(); };
    rotulo("lblDocumento", QStringLiteral("Documento"));
    Edit7 = new ui::Edit(cabecalho, QStringLiteral("Edit7"));
    Edit7->setMaxLength(30);
    Edit7->setWidth(150);
    Edit7->onExit = [this] { Edit7Exit(); };
    rotulo("lblData", QStringLiteral("Data"));
    Data = new ui::DateEdit(cabecalho, QStringLiteral("Data"));
    cabecalho->addSpace();
    cabecalho->newRow();
    rotulo("lblTotalTitulo", QStringLiteral("Total"), 80);
    lblTotal = rotulo("lblTotal", QString(), 140);
    lblTotal->setTextAlign(ui::TextAlign::Right);
    lblIndice = rotulo("lblIndice", QString(), 200);
    cabecalho->addSpace();

    auto* botoes = new ui::Panel(this, QStringLiteral("Panel2"));
    botoes->setAlign(ui::Align::Bottom);
    botoes->setBevelOuter(ui::Bevel::None);
    b_modifica = new ui::SpeedButton(botoes, QStringLiteral("b_modifica"), QStringLiteral("Modifica"));
    b_modifica->onClick = [this] { b_modificaClick(); };
    b_exclui = new ui::SpeedButton(botoes, QStringLiteral("b_exclui"), QStringLiteral("Exclui"));
    b_exclui->onClick = [this] { b_excluiClick(); };
    botoes->addSpace();

    auto* grupo = new ui::Label(this, QStringLiteral("lblSelecionados"), QStringLiteral("Títulos Selecionados"));
    grupo->setAlign(ui::Align::Top);
    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Client);
    // The grid shows the settlement window's own rows rather than a copy, so changes made from
    // this dialog are changes to that window's data.
    DBGrid1->setDataSource(liquidacao->DS_Recebimento_Titulo);
    DBGrid1->setEditing(false);
    const auto coluna = [this](const char* campo, const char* titulo, bool valor) {
        ui::GridColumn* c = DBGrid1->addColumn(QLatin1String(campo), QString::fromUtf8(titulo));
        c->setReadOnly(true);
        if (valor)
            c->setAlign(ui::TextAlign::Right);
    };
    coluna("CODIGO_ESPECIE", "Espécie", false);
    coluna("NUMERO_TITULO", "Título", false);
    coluna("VALOR_BRUTO", "Bruto", true);
    coluna("ACRESCIMOS", "Acréscimos", true);
    coluna("DESCONTOS", "Descontos", true);
    coluna("VALOR_LIQUIDO", "Líquido", true);
    DBGrid1->onCellDblClick = [this](int, ui::GridColumn&) { DBGrid1DblClick(); };

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Modifica1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
    Modifica1->setShortCut("Enter");
    Modifica1->onClick = [this] { Modifica1Click(); };
    Exclui1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
    Exclui1->setShortCut("Ctrl+Del");
    Exclui1->onClick = [this] { Exclui1Click(); };
    DBGrid1->setPopupMenu(PopupMenu1);

    // what the settlement window prefills
    Data->setDate(preparo.data);
    lblTotal->setCaption(preparo.total);
    Edit7->setText(preparo.documento);
    // A null history must become empty text, since historico treats an empty field as a case of
    // its own.
    Edit5->setText(db::isNull(preparo.historico) ? QString() : preparo.historico.toString());
    lblIndice->setCaption(preparo.indice);
    // Called without the warning: with an empty history, historico(true) would show an error and
    // abort while the window is still being built.
    historico(false);

    onCreate = [this] { FormCreate(); };
    onDestroy = [this] { FormDestroy(); };
    onShow = [this] { FormShow(); };
    setSize(720, 520);
}

void TF_Recebimento_Titulo_Banco::FormCreate()
{
    // The detail window exists from here until FormDestroy. The modify and delete actions use
    // F_Detalhe without a null check, so they depend on this having run.
    F_Detalhe = ui::createForm<TF_Recebimento_Titulo_Banco_Detalhe>(F_Liquidacao, this);
}

void TF_Recebimento_Titulo_Banco::FormDestroy()
{
    if (F_Detalhe) {
        // The pointer is cleared after the free, so a second call does nothing.
        F_Detalhe->free();
        F_Detalhe = nullptr;
    }
}

// This Edit3 belongs to the settlement window and holds the receipt type code. It is not this
// dialog's Edit3, which holds the account. The text is read on each call, so no copy can go stale.
QString TF_Recebimento_Titulo_Banco::codigoTipo() const { return F_Liquidacao->Edit3->text().trimmed(); }

bool TF_Recebimento_Titulo_Banco::documentoSequencial() const
{
    // Only the value 1 turns the numbering on. Text that is not a number converts to 0 and leaves
    // it off.
    return frame::ValorConfiguracao(QStringLiteral("GERA_DOC_SEQUENCIAL_BANCARIO")).toInt() == 1;
}

void TF_Recebimento_Titulo_Banco::FormShow()
{
    if (documentoSequencial()) {
        // The number is taken when the window is shown and replaces the prefilled document.
        // B_OKClick reuses it as the movement's key, so if 4711 is shown here, the movement is
        // saved under 4711 even if the user changes the document text.
        seq_movimento_bancario = frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_movimento_bancario"));
        Edit7->setText(QString::number(qint64(seq_movimento_bancario)));
    }
    const bool novo = operacao == QLatin1String("N");
    // This must come before the historico call below, which may disable b_especie again according
    // to the chosen history.
    for (ui::Control* c : std::initializer_list<ui::Control*>{Edit3, Edit6, Data, b_especie, b_exclui})
        c->setEnabled(novo);
    // The LEFT JOIN keeps the receipt type's row even when it has no account. The account text is
    // then empty, but the permission flags and the default history are still read.
    const db::Result t = bancoBase().connection().exec(
        QStringLiteral("SELECT CC.NUMERO_CONTA, TB.PERMITE_ALTERAR_CONTA, TB.CODIGO_HISTORICO_BANCARIO,\n"
                       "       TB.PERMITE_ALTERAR_HISTORICO\n"
                       "  FROM TALMO_FIN.TIPO_BAIXA TB\n"
                       "  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TB.SEQUENCIAL_CONTA_CORRENTE\n"
                       " WHERE TB.CODIGO_TIPO_BAIXA = $1"),
        {codigoTipo()});
    // An unknown receipt type yields no row, so both flags are false and the account and history
    // fields are locked.
    const bool alteraConta = t.rowCount() && t.value(0, 1).toInt() != 0;
    const bool alteraHistorico = t.rowCount() && t.value(0, 3).toInt() != 0;
    Edit3->setText(t.rowCount() ? t.value(0, 0).toString() : QString());
    travaBanco(Edit3, alteraConta);
    // The type's default history takes the place of the one prefilled by the constructor, even
    // when the type has none and the field ends up empty.
    Edit5->setText(t.rowCount() && !db::isNull(t.value(0, 2)) ? t.value(0, 2).toString() : QString());
    // Reloads the description and species for the code just set. It stays silent because the user
    // has not typed anything yet.
    historico(false);
    travaBanco(Edit5, alteraHistorico);
    b_historico->setEnabled(alteraHistorico);
    // The account search needs both a new movement and a type that allows another account, while
    // the history search above depends on the type's flag alone.
    b_conta->setEnabled(novo && alteraConta);
    mostraTotal();
}

// ---- header fields

void TF_Recebimento_Titulo_Banco::Edit3Exit()
{
    // The account is checked against the receipt type and the local company, not just for its
    // existence.
    const ContaRecebimento c = LeContaRecebimento(codigoTipo(), Edit3->text(), F_Liquidacao->empresaLocal());
    if (!c.achou) {
        // The old key and company are cleared before the message, so a rejected account cannot
        // leave the previous one behind for a later save.
        seq_conta = 0;
        empresaConta_ = 0;
        lblNomeConta->setCaption(QString());
        lblBanco->setCaption(QString());
        lblAgencia->setCaption(QString());
        ui::messageDlg(kContaRecebimentoInvalida, ui::mtError, ui::mbOK);
        if (Edit3->canFocus())
            Edit3->setFocus();
        // B_OKClick calls this method and counts on the abort to end the whole confirmation, not
        // just this check.
        ui::abort();
    }
    // Kept as a double and cast back to qint64 wherever it is used. Whole numbers survive this
    // exactly up to 2^53.
    seq_conta = double(c.sequencial);
    empresaConta_ = c.empresa;
    lblNomeConta->setCaption(c.nome);
    lblBanco->setCaption(c.codigoBanco + QStringLiteral(" - ") + c.nomeBanco);
    lblAgencia->setCaption(c.agencia + QStringLiteral(" - ") + c.nomeAgencia);
}

void TF_Recebimento_Titulo_Banco::b_contaClick()
{
    // The chosen number goes through the same check as a typed one, which also fills in the bank
    // and branch labels.
    if (EscolheContaRecebimento(*Edit3, codigoTipo(), F_Liquidacao->empresaLocal(), false))
        Edit3Exit();
}

void TF_Recebimento_Titulo_Banco::Edit5Exit() { historico(true); }

// Handles three cases. An empty code shows "-" and leaves the species untouched, with an error and
// abort if avisa is set. An unknown code clears the description and species and locks the species,
// without a message. A known code loads its description and species, and unlocks the species only
// if the history allows it and operacao is "N".
void TF_Recebimento_Titulo_Banco::historico(bool avisa)
{
    const QString codigo = Edit5->text().trimmed();
    if (codigo.isEmpty()) {
        lblHistorico->setCaption(QStringLiteral("-"));
        if (avisa) {
            ui::messageDlg(QStringLiteral("Histórico Inexistente !"), ui::mtError, ui::mbOK);
            if (Edit5->canFocus())
                Edit5->setFocus();
            ui::abort();
        }
        return;
    }
    bool inteiro = false;
    const qint64 numero = codigo.toLongLong(&inteiro);
    // Text that is not a whole number, such as "12a", never reaches the database. The empty result
    // has no rows and is handled like an unknown code.
    const db::Result r = inteiro ? bancoBase().connection().exec(
                                       QStringLiteral("SELECT DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, PERMITE_ALTERAR_ESPECIE\n"
                                                      "  FROM TALMO_FIN.HISTORICO_BANCARIO\n"
                                                      " WHERE CODIGO_HISTORICO_BANCARIO = $1"),
                                       {numero})
                                 : db::Result();
    const bool achou = r.rowCount() > 0;
    lblHistorico->setCaption(achou ? r.value(0, 0).toString() : QString());
    // An unknown history leaves the species empty, and that is what later makes B_OKClick stop
    // with "Falta Dados !".
    Edit6->setText(achou && !db::isNull(r.value(0, 1)) ? r.value(0, 1).toString() : QString());
    const bool altera = achou && r.value(0, 2).toInt() != 0;
    travaBanco(Edit6, altera && operacao == QLatin1String("N"));
    b_especie->setEnabled(altera && operacao == QLatin1String("N"));
}

void TF_Recebimento_Titulo_Banco::b_historicoClick()
{
    const QVariant escolhido = frame::F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_HISTORICO_BANCARIO \"Código\"\n"
                       "  FROM TALMO_FIN.HISTORICO_BANCARIO"),
        2, 1, 3, frame::pgWordSearch);
    // Focus returns to the field whether or not something was picked, so this comes before the
    // null check.
    if (Edit5->canFocus())
        Edit5->setFocus();
    if (db::isNull(escolhido))
        return;
    Edit5->setText(escolhido.toString());
    historico(true);
}

void TF_Recebimento_Titulo_Banco::b_especieClick()
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The search window is shared, so its query is closed and given new SQL, and the result column
    // and search mode are set again, before it is opened.
    p.Query->close();
    p.Query->setSql(QStringLiteral("SELECT CODIGO_ESPECIE_MOVIMENTO \"Espécie\", TIPO \"Tipo\"\n"
                                   "  FROM TALMO_FIN.ESPECIE_MOVIMENTO\n"
                                   " WHERE TIPO = 'C'\n"
                                   " ORDER BY 1"));
    p.ResultField = 1;
    p.WordSearch = false;
    const QVariant escolhido = p.Open();
    if (Edit6->canFocus())
        Edit6->setFocus();
    if (!db::isNull(escolhido))
        Edit6->setText(escolhido.toString());
}

void TF_Recebimento_Titulo_Banco::Edit7Exit()
{
    // Duplicate documents are looked for only when sequential numbering is on. Otherwise a
    // repeated number is accepted.
    if (!documentoSequencial())
        return;
    // A document counts as repeated only within the same account and species. The species column
    // is cast to text so that whatever was typed can be compared without a conversion error.
    // seq_conta has to be current, so Edit3Exit must have succeeded first.
    const db::Result r = bancoBase().connection().exec(
        QStringLiteral("SELECT 1 FROM TALMO_FIN.MOVIMENTO_BANCARIO\n"
                       " WHERE SEQUENCIAL_CONTA_CORRENTE = $1\n"
                       "   AND DOCUMENTO = $2\n"
                       "   AND CODIGO_ESPECIE_MOVIMENTO::text = $3"),
        {qint64(seq_conta), Edit7->text().trimmed(), Edit6->text().trimmed()});
    if (r.rowCount()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: Já existe este nº de documento para esta espécie e conta bancária !"),
                       ui::mtError, ui::mbOK);
        if (Edit7->canFocus())
            Edit7->setFocus();
        ui::abort();
    }
}

// ---- the selected titles

db::Decimal TF_Recebimento_Titulo_Banco::totalLiquido() const
{
    // Adds up the net values and skips nulls: rows of 100.00, null and 50.50 give 150.50. A closed
    // query gives zero. The loop moves the query's current row and leaves it at the end.
    db::Decimal total;
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    if (!w.active())
        return total;
    for (w.first(); !w.eof(); w.next()) {
        const db::Field& f = w.fieldByName(QStringLiteral("VALOR_LIQUIDO"));
        if (!f.isNull())
            total += f.asDecimal();
    }
    return total;
}

void TF_Recebimento_Titulo_Banco::mostraTotal()
{
    lblTotal->setCaption(totalLiquido().format(QStringLiteral("#,###,###,##0.00")));
}

void TF_Recebimento_Titulo_Banco::b_modificaClick()
{
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    if (!w.active() || w.isEmpty())
        return;
    // The detail window works on the settlement window's query itself, so the total is computed
    // again afterwards.
    F_Detalhe->AlteraRegistro(&w);
    mostraTotal();
}

void TF_Recebimento_Titulo_Banco::b_excluiClick()
{
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    if (!w.active() || w.isEmpty())
        return;
    F_Detalhe->ExcluiRegistro(&w);
    mostraTotal();
}

void TF_Recebimento_Titulo_Banco::Modifica1Click() { b_modificaClick(); }

void TF_Recebimento_Titulo_Banco::Exclui1Click()
{
    // The menu item has its own shortcut, so it checks the button's state. Otherwise Ctrl+Del
    // would delete rows when operacao is not "N" and the button is disabled.
    if (b_exclui->enabled())
        b_excluiClick();
}

void TF_Recebimento_Titulo_Banco::DBGrid1DblClick() { b_modificaClick(); }

// ---- confirming

void TF_Recebimento_Titulo_Banco::B_OKClick()
{
    setActiveControl(nullptr);
    // The checks are repeated here so that saving does not depend on the exit handlers having run.
    // The account comes first because the document check uses seq_conta.
    Edit3Exit();
    Edit7Exit();
    // The document is not among the required fields, so an empty one passes this test.
    if (Edit3->text().trimmed().isEmpty() || Edit6->text().trimmed().isEmpty() || Data->isEmpty()
        || Edit5->text().trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("Falta Dados !"), ui::mtError, ui::mbOK);
        ui::abort();
    }
    // This sum becomes the movement's value. It is taken from the selected titles rather than from
    // the label's text.
    const db::Decimal total = totalLiquido();
    bool inteiro = false;
    const qint64 codigoHistorico = Edit5->text().trimmed().toLongLong(&inteiro);
    // historico does not report a code that is not a number, so this is where it stops, before the
    // transaction is opened.
    if (!inteiro)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(Edit5->text()).toStdString());

    db::Database& base = bancoBase();
    db::Connection& con = base.connection();
    // inside the caller's transaction (the merchandise return) the receipt is a part of it
    db::NestedTransaction gravacao(con, "recebimento_banco");
    // Runs before the first write, so a refusal leaves nothing to undo in the movement query.
    // Non-empty text is the reason for the refusal and is shown to the user.
    const QString recusa = travaTitulosReceber(con, F_Liquidacao->titulosDaBaixa(con));
    if (!recusa.isEmpty()) {
        // Rolled back before the message box, so the transaction step does not stay open while the
        // user reads it.
        gravacao.rollback();
        ui::messageDlg(recusa, ui::mtError, ui::mbOK);
        ui::abort();
    }
    db::Query& m = *F_Liquidacao->Q_Movimento;
    qint64 chave = 0;
    const QDateTime dia(Data->date(), QTime(0, 0));
    try {
        m.append();
        // the movement belongs to the company of its account (tied to the local company by the account check)
        m.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresaConta_);
        // Uses the number taken by FormShow if there is one, and otherwise draws a new one now.
        // With sequential numbering off, seq_movimento_bancario is still 0 on the first save, so
        // the key comes from the sequence here.
        chave = documentoSequencial() && seq_movimento_bancario > 0
            ? qint64(seq_movimento_bancario)
            : qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_movimento_bancario")));
        m.fieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")).setValue(chave);
        m.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setValue(qint64(seq_conta));
        m.fieldByName(QStringLiteral("DATA")).setValue(dia);
        m.fieldByName(QStringLiteral("CODIGO_HISTORICO")).setValue(codigoHistorico);
        m.fieldByName(QStringLiteral("CODIGO_ESPECIE_MOVIMENTO")).setValue(Edit6->text().trimmed().toLongLong());
        m.fieldByName(QStringLiteral("DOCUMENTO")).setValue(Edit7->text());
        m.fieldByName(QStringLiteral("ORIGEM")).setValue(QStringLiteral("R"));
        // Set as a decimal so that the amount does not pass through a double and pick up rounding
        // errors.
        m.fieldByName(QStringLiteral("VALOR")).setAsDecimal(total);
        m.post();
        // The movement is sent to the database before the receipts, which refer to its key.
        m.applyUpdates();
        m.commitUpdates();

        // Stamps each work row with the new key and date. It must run before the query below is
        // opened, because the receipts copy both values from those rows.
        con.exec(QStringLiteral("UPDATE TALMO_FIN.WORK_RECEBIMENTO SET SEQUENCIAL_MOVIMENTO_BANCARIO = $1, DATA = $2"),
                 {chave, dia});
        db::Query& w = *Q_Work_Recebimento;
        // Closed and reopened so that the rows read include the key and date just written, not
        // those of an earlier run.
        w.close();
        w.open();
        // A missing key or account number is stored as 0 in the receipt, not as null. The lambda
        // below does the same for amounts.
        const auto numero = [&w](const char* c) {
            const db::Field& f = w.fieldByName(QLatin1String(c));
            return f.isNull() ? QVariant(qint64(0)) : f.value();
        };
        const auto valor = [&w](const char* c) {
            const db::Field& f = w.fieldByName(QLatin1String(c));
            return f.isNull() ? QVariant(qint64(0)) : QVariant::fromValue(f.asDecimal());
        };
        // Writes one receipt per work row. $11 is used twice, so DATA and DATA_RECEBIMENTO get the
        // same date. The user is the database login and the creation time is the server's, in
        // whole seconds.
        for (w.first(); !w.eof(); w.next())
            con.exec(QStringLiteral(
                         "INSERT INTO TALMO_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER,\n"
                         "  CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2,\n"
                         "  DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2,\n"
                         "  DATA_RECEBIMENTO, USUARIO, DATA_CRIACAO)\n"
                         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $11, session_user,\n"
                         "  localtimestamp(0))"),
                     {numero("SEQUENCIAL_MOVIMENTO_BANCARIO"), numero("SEQUENCIAL_TITULO_RECEBER"),
                      numero("CONTA_ACRESCIMO1"), w.fieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).value(),
                      valor("VALOR_BRUTO"), valor("VALOR_LIQUIDO"), valor("ACRESCIMO1"), valor("ACRESCIMO2"),
                      valor("DESCONTO1"), valor("DESCONTO2"), w.fieldByName(QStringLiteral("DATA")).value(),
                      numero("CONTA_ACRESCIMO2"), numero("CONTA_DESCONTO1"), numero("CONTA_DESCONTO2")});
        w.close();
        // The commit is inside the try block, so if it fails the movement query is cleaned up as
        // well.
        gravacao.commit();
    } catch (...) {
        // Drops the unsaved movement from the settlement window's query, which outlives this
        // dialog, so a new attempt does not start with a leftover row. The rethrow then leaves the
        // method without a commit.
        m.cancelUpdates();
        throw;
    }
    seq_movimento_bancario = double(chave);
    // Set only after the commit, so the caller can take it as proof that the receipt was saved.
    // Any earlier abort or exception leaves it false.
    confirmado = true;
    F_Liquidacao->Reativa_Sql();
    setModalResult(ui::mrOk);
}

void TF_Recebimento_Titulo_Banco::B_CancelaClick()
{
    // Changes made through the detail window are still pending in the settlement window's query,
    // so they are discarded here before the base class handles the cancel.
    if (F_Liquidacao->Q_Recebimento_Titulo->active())
        F_Liquidacao->Q_Recebimento_Titulo->cancelUpdates();
    TFilter::B_CancelaClick();
}

} // namespace finance
