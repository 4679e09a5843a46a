// The "Anexos" tab: the title's attachments with their dialog, the opening of a stored file, and the
// attachment window of a purchase invoice.
#include "finance/payable/anexo_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_detalhe_anexos.h"
#include "finance/payable/tf_titulo_pagar_detalhe_anexos_nota_entrada.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Keeps a button and its popup item in the same state. The click handlers of this tab test the
// button's enabled flag alone, also when they are reached through the menu's shortcut, so an item
// switched on its own would offer an action that then does nothing.
void habilitaPar(ui::SpeedButton* botao, ui::MenuItem* item, bool on)
{
    botao->setEnabled(on);
    item->setEnabled(on);
}

} // namespace

// Builds the tab in the order its parts need: the query and its update statements first, then the
// data source over the query, then the buttons and the grid that show it. The tab sheet tsAnexos
// must exist already, since it is the parent of the panel and the grid.
void TF_Titulo_Pagar_Detalhe::criaAnexos()
{
    Q_TituloPagarAnexos = add(new db::Query(QStringLiteral("Q_TituloPagarAnexos")));
    // the content is never part of the list: it is written and read by its own statements
    Q_TituloPagarAnexos->setSql(db::sqlLines(uR"SQL(
SELECT TPA.ID_TITULO_PAGAR_ANEXOS, TPA.SEQUENCIAL_TITULO_PAGAR, TPA.DESCRICAO, TPA.NOME_ARQUIVO
  FROM TALMO_FIN.TITULO_PAGAR_ANEXOS TPA
 WHERE TPA.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY TPA.ID_TITULO_PAGAR_ANEXOS
)SQL"));
    // Posted rows are held in the dataset and reach the database through the three statements set
    // below, so a field added to the SELECT must be added there as well if it is to be stored.
    Q_TituloPagarAnexos->setCachedUpdates(true);
    Upd_TituloPagarAnexos = add(new db::UpdateSql(QStringLiteral("Upd_TituloPagarAnexos")));
    // ARQUIVO is left out, so a row is inserted without content until the separate update writes
    // the bytes; dbgAnexosArquivoClick has a message for a row found in that condition.
    Upd_TituloPagarAnexos->insertSql = db::sqlLines(uR"SQL(
INSERT INTO TALMO_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)
VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)
)SQL");
    // The OLD_ parameter holds the key as it was read, which finds the row even though the key
    // column is itself in the SET list. ARQUIVO is not in that list, so changing a description
    // leaves the stored bytes alone.
    Upd_TituloPagarAnexos->modifySql = db::sqlLines(uR"SQL(
UPDATE TALMO_FIN.TITULO_PAGAR_ANEXOS
   SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,
       DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO
 WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS
)SQL");
    Upd_TituloPagarAnexos->deleteSql = db::sqlLines(uR"SQL(
DELETE FROM TALMO_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS
)SQL");
    Q_TituloPagarAnexos->updateObject = Upd_TituloPagarAnexos;
    // The three hooks divide the work: after opening, the buttons follow the row count; after an
    // insert, the keys are filled; before a post, incomplete rows are refused. The dialog works on
    // this same query, so the hooks apply to its rows too.
    Q_TituloPagarAnexos->afterOpen = [this](db::Dataset&) { Q_TituloPagarAnexosAfterOpen(); };
    Q_TituloPagarAnexos->afterInsert = [this](db::Dataset&) { Q_TituloPagarAnexosAfterInsert(); };
    Q_TituloPagarAnexos->beforePost = [this](db::Dataset&) { Q_TituloPagarAnexosBeforePost(); };
    DS_TituloPagarAnexos = add(new db::DataSource(QStringLiteral("DS_TituloPagarAnexos"), Q_TituloPagarAnexos));

    auto* botoes = new ui::Panel(tsAnexos, QStringLiteral("pnlBotoesAnexos"));
    botoes->setAlign(ui::Align::Top);
    botoes->setFlow(ui::Flow::Horizontal);
    botoes->setBevelOuter(ui::Bevel::None);
    B_AdicionaAnexos = new ui::SpeedButton(botoes, QStringLiteral("B_AdicionaAnexos"), QStringLiteral("&Adiciona"));
    B_AdicionaAnexos->onClick = [this] { B_AdicionaAnexosClick(); };
    B_ModificaAnexos = new ui::SpeedButton(botoes, QStringLiteral("B_ModificaAnexos"), QStringLiteral("&Modifica"));
    B_ModificaAnexos->onClick = [this] { B_ModificaAnexosClick(); };
    B_ExcluiAnexos = new ui::SpeedButton(botoes, QStringLiteral("B_ExcluiAnexos"), QStringLiteral("E&xclui"));
    B_ExcluiAnexos->onClick = [this] { B_ExcluiAnexosClick(); };
    botoes->addSpace();
    dbgAnexos = new ui::DBGrid(tsAnexos, QStringLiteral("dbgAnexos"));
    dbgAnexos->setAlign(ui::Align::Client);
    dbgAnexos->setDataSource(DS_TituloPagarAnexos);
    // Cells are not typed into; rows change through the attachment dialog, which the buttons, the
    // menu and a double click lead to.
    dbgAnexos->setEditing(false);
    ui::GridColumn* descricao = dbgAnexos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    descricao->setReadOnly(true);
    descricao->setWidth(480);
    ui::GridColumn* arquivo = dbgAnexos->addColumn(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"));
    arquivo->setReadOnly(true);
    arquivo->setWidth(300);
    // The file name column gets its own action, opening the stored file, while a double click on
    // the grid goes to the modify handler.
    ColunaArquivoLink(*dbgAnexos, arquivo, [this] { dbgAnexosArquivoClick(); });
    dbgAnexos->onDblClick = [this] { B_ModificaAnexosClick(); };
    pmAnexos = new ui::PopupMenu(this, QStringLiteral("pmAnexos"));
    AdicionaAnexos1 = new ui::MenuItem(pmAnexos, QStringLiteral("AdicionaAnexos1"), QStringLiteral("&Adiciona"));
    AdicionaAnexos1->setShortCut("Ins");
    AdicionaAnexos1->onClick = [this] { B_AdicionaAnexosClick(); };
    ModificaAnexos1 = new ui::MenuItem(pmAnexos, QStringLiteral("ModificaAnexos1"), QStringLiteral("&Modifica"));
    ModificaAnexos1->setShortCut("Alt+Enter");
    ModificaAnexos1->onClick = [this] { B_ModificaAnexosClick(); };
    ExcluiAnexos1 = new ui::MenuItem(pmAnexos, QStringLiteral("ExcluiAnexos1"), QStringLiteral("&Exclui"));
    ExcluiAnexos1->setShortCut("Ctrl+Del");
    ExcluiAnexos1->onClick = [this] { B_ExcluiAnexosClick(); };
    dbgAnexos->setPopupMenu(pmAnexos);
    // The opening is registered for later instead of being run here, because AbreAnexos needs the
    // key of the title that is current when the lists are loaded.
    listasAbertura.push_back([this] { AbreAnexos(); });
}

// Serves both as the first opening and as the refresh after an add, change or delete. The title's
// key is read again on each call, and the reopening fires the afterOpen hook, which sets the
// buttons anew. A null key matches no row, so the list is then empty.
void TF_Titulo_Pagar_Detalhe::AbreAnexos()
{
    Q_TituloPagarAnexos->close();
    Q_TituloPagarAnexos->paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    Q_TituloPagarAnexos->open();
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterOpen()
{
    const bool temLinhas = !Q_TituloPagarAnexos->isEmpty();
    habilitaPar(B_ModificaAnexos, ModificaAnexos1, temLinhas);
    habilitaPar(B_ExcluiAnexos, ExcluiAnexos1, temLinhas);
}

// Asks the database how many attachments are stored instead of looking at the list, so the answer
// does not depend on Q_TituloPagarAnexos being open. With a count of 0 Modifica and Exclui go off,
// with 3 they go on; their handlers still check the list itself before acting.
void TF_Titulo_Pagar_Detalhe::tabAnexosShow()
{
    habilitaPar(B_AdicionaAnexos, AdicionaAnexos1, true);
    const db::Result r = frame::ConexaoPrincipal().exec(
        QStringLiteral("SELECT COUNT(*) FROM TALMO_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = $1"),
        {campoTitulo("SEQUENCIAL_TITULO_PAGAR").value()});
    const bool tem = r.rowCount() > 0 && r.value(0, 0).toLongLong() > 0;
    habilitaPar(B_ModificaAnexos, ModificaAnexos1, tem);
    habilitaPar(B_ExcluiAnexos, ExcluiAnexos1, tem);
}

// The key is drawn from the sequence as soon as the row is inserted, so it is known before the
// save; an insert given up afterwards leaves a gap in the numbering. The title's key is copied
// from the current title, which is why a new title is stored before the dialog opens.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterInsert()
{
    db::Query& q = *Q_TituloPagarAnexos;
    q.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_PAGAR_ANEXOS"))));
    q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
}

// Refuses a row without a file name or description, blanks counting as empty. The abort after the
// message stops the post, so a row lacking both is told about the file first and about the
// description on the next attempt.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosBeforePost()
{
    const db::Query& q = *Q_TituloPagarAnexos;
    const auto recusa = [](const QString& texto) {
        ui::messageDlg(texto, ui::mtError, ui::mbOK);
        ui::abort();
    };
    if (q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().trimmed().isEmpty())
        recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."));
    if (q.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty())
        recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."));
}

void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick()
{
    if (!B_AdicionaAnexos->enabled())
        return;
    db::Query& t = *MainTable;
    // Remembered before anything is stored, because the title's state may be different once the
    // title and the attachment have been saved. Outside an edit no dialog opens and the list is
    // merely reloaded.
    const bool editando = editandoTitulo();
    if (editando) {
        // a title being typed is stored first: the attachment names its key
        if (t.state() == db::DatasetState::Insert)
            gravaTituloEMantemEdicao();
        F_Anexos->NovoRegistro(Q_TituloPagarAnexos);
    }
    // If the title was being edited on entry and has since left that state, it is put back into
    // edit so that the user can go on typing.
    if (editando && t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    AbreAnexos();
}

// The shortcut and the double click also arrive here, so the button's state, an open list and a
// current row are checked first. A title still in insert is stored beforehand, as when adding.
void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick()
{
    if (!B_ModificaAnexos->enabled() || !Q_TituloPagarAnexos->active() || Q_TituloPagarAnexos->isEmpty())
        return;
    db::Query& t = *MainTable;
    if (t.state() == db::DatasetState::Insert)
        gravaTituloEMantemEdicao();
    F_Anexos->AlteraRegistro(Q_TituloPagarAnexos);
    AbreAnexos();
}

void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick()
{
    if (!B_ExcluiAnexos->enabled() || !Q_TituloPagarAnexos->active() || Q_TituloPagarAnexos->isEmpty())
        return;
    // In refund mode the row is deleted through excluiJa, otherwise through the dialog's own
    // deletion; either way the list is reloaded afterwards.
    if (refundMode())
        excluiJa(*Q_TituloPagarAnexos);
    else
        F_Anexos->ExcluiRegistro(Q_TituloPagarAnexos, true, 0);
    AbreAnexos();
}

void TF_Titulo_Pagar_Detalhe::dbgAnexosArquivoClick()
{
    const db::Query& q = *Q_TituloPagarAnexos;
    if (!q.active() || q.isEmpty())
        return;
    // The list carries no content, so the bytes are fetched by key at the moment of the click. The
    // name is read in the same statement, so name and bytes belong to the same stored row. A row
    // that is not in the table ends the click silently.
    const db::Result r = frame::ConexaoPrincipal().exec(
        QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM TALMO_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = $1"),
        {q.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).value()});
    if (r.rowCount() == 0)
        return;
    // A null ARQUIVO means the row exists but its bytes were not written; the user is told so
    // instead of being shown an empty file.
    if (db::isNull(r.value(0, 1))) {
        ui::messageDlg(QStringLiteral("O anexo não possui arquivo gravado."), ui::mtWarning, ui::mbOK);
        return;
    }
    AbreArquivoAnexo(r.value(0, 0).toString(), r.value(0, 1).toByteArray());
}

void TF_Titulo_Pagar_Detalhe::AbreAnexosNotaEntrada(const QVariant& sequencialNotaEntrada)
{
    // released afterwards, also on failure
    const ui::FormPtr<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada> janela =
        ui::makeForm<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada>();
    // The list is opened before the window is shown, so an invoice without attachments gets a
    // message and no empty window appears.
    if (janela->abre(sequencialNotaEntrada))
        janela->showModal();
    else
        ui::messageDlg(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."), ui::mtWarning, ui::mbOK);
}

} // namespace finance
