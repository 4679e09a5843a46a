/*
 * Edits one row of a register's query in a window, with most of the work done by EditorCore and
 * the saving functions. The entry operations take the query and pass it on; the buttons then save,
 * start another row or close. SaveInOpenTransaction picks which pair of functions saves and
 * deletes.
 */
#include "frame/bases/tf_detail_grid2.h"
#include "frame/bases/editor_saving.h"
#include "platform/db/query.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_DetailGrid2::TF_DetailGrid2(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
    , EditorCore(static_cast<ui::Form&>(*this))
{
    // Comes before buildEditor, which is handed the ToolBar1 of this frame.
    buildToolBarFrame(this, QStringLiteral("<Inserir um Título>"), true);
    buildEditor(ToolBar1, {"Grava e insere um novo registro", "Grava e fecha a tela", "Fechar a tela", "Alt+Enter"});
    siLang_F_DetailGrid2 = new ui::LangTable(this, QStringLiteral("siLang_F_DetailGrid2"));
    addEditorTexts(*siLang_F_DetailGrid2);
}

void TF_DetailGrid2::NovoRegistro(db::Query* MTable)
{
    // The lambda calls the virtual Novo, so a descendant's override decides how the new row
    // starts.
    enterNew(MTable, [this] { Novo(); });
}

void TF_DetailGrid2::AlteraRegistro(db::Query* MTable) { enterChange(MTable); }

void TF_DetailGrid2::ExcluiRegistro(db::Query* MTable)
{
    if (ui::messageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Set only after a yes, so a refused delete leaves the window's current table as it was.
    MainTable = MTable;
    if (SaveInOpenTransaction)
        deleteRowInOpenTransaction(table(), OnCommit);
    else
        deleteRow(table(), OnCommit);
}

void TF_DetailGrid2::ConsultaRegistro(db::Query* MTable)
{
    enterView(MTable, {B_Grava, B_Novo, Grava1, Novo1}, [this] {
        B_Grava->setEnabled(true);
        B_Novo->setEnabled(true);
        Grava1->setEnabled(true);
        Novo1->setEnabled(true);
    });
}

void TF_DetailGrid2::Novo() { table().insert(); }

void TF_DetailGrid2::Grava()
{
    // Runs before the save so that what the exit handler changes in the row is still part of it.
    ExecutaOnExit();
    if (SaveInOpenTransaction)
        saveRowInOpenTransaction(table(), OnCommit, AfterCommit);
    else
        saveRow(table(), OnCommit, AfterCommit);
}

void TF_DetailGrid2::Altera() { table().edit(); }

void TF_DetailGrid2::Cancela() { discardCache(table()); }

void TF_DetailGrid2::ExecutaOnExit() { runFocusedExit(*this, false); }

void TF_DetailGrid2::FormCreate()
{
    // Hooks that do nothing stand in for empty functions, which would throw when called; a
    // descendant that sets its own must do so after this runs.
    OnCommit = [](bool) {};
    OnCancel = [] {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::FormShow()
{
    try {
        focusFirstField();
    } catch (...) {
    }
}

void TF_DetailGrid2::FormClose(ui::CloseAction& Action)
{
    askSaveOnClose(QStringLiteral("Dados alterados. Deseja gravar o registro?"), Action, [this] { Grava(); });
}

void TF_DetailGrid2::B_NovoClick()
{
    // The order matters: the current row is saved before a new one is inserted, and an exception
    // from Grava skips both Novo and the show handler.
    Grava();
    Novo();
    if (onShow)
        onShow();
}

void TF_DetailGrid2::B_GravaClick()
{
    // An exception from Grava skips close, so the window stays open.
    Grava();
    close();
}

} // namespace frame
