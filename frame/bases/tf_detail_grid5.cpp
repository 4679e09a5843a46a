/*
 * Edits one row of a register's query, with entry operations for a new, changed, deleted or viewed
 * row that hand the query to EditorCore. Saving runs from the buttons or from the close question.
 * Grava does not run the focused control's exit handler itself, so its callers do that first.
 * Questions come from the language table: string 0 asks about deleting, string 1 about saving on
 * close.
 */
#include "frame/bases/tf_detail_grid5.h"
#include "frame/bases/editor_saving.h"
#include "frame/search/title_sort.h"
#include "platform/db/query.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_DetailGrid5::TF_DetailGrid5(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
    , EditorCore(static_cast<ui::Form&>(*this))
{
    buildToolBarFrame(this, QStringLiteral("<Inserir um Título>"), true);
    buildEditor(ToolBar1, {"Gravar e inserir um registro", "Gravar e fechar a tela", "Fechar a janela", "Enter"});

    siLang_F_DetailGrid5 = new ui::LangTable(this, QStringLiteral("siLang_F_DetailGrid5"));
    addEditorTexts(*siLang_F_DetailGrid5);
}

void TF_DetailGrid5::NovoRegistro(db::Query* MTable)
{
    enterNew(MTable, [this] { Novo(); });
}

void TF_DetailGrid5::AlteraRegistro(db::Query* MTable) { enterChange(MTable); }

void TF_DetailGrid5::ExcluiRegistro(db::Query* MTable, bool Pergunta, int Retorno)
{
    const int resposta =
        Pergunta ? ui::messageDlg(siLang_F_DetailGrid5->string(0), ui::mtConfirmation, ui::mbYesNo) : Retorno;
    // Anything but mrYes stops here, before MainTable is changed; with Pergunta false and Retorno
    // mrNo nothing is deleted and no question appears.
    if (resposta != ui::mrYes)
        return;
    MainTable = MTable;
    deleteRow(table(), OnCommit);
}

void TF_DetailGrid5::ConsultaRegistro(db::Query* MTable)
{
    // The four states are read before enterView so that its callback can put them back.
    // TF_DetailGrid2 enables the same controls whatever they were before.
    const bool grava = B_Grava->enabled(), novo = B_Novo->enabled();
    const bool grava1 = Grava1->enabled(), novo1 = Novo1->enabled();
    enterView(MTable, {B_Grava, B_Novo, Grava1, Novo1}, [&] {
        B_Grava->setEnabled(grava);
        B_Novo->setEnabled(novo);
        Grava1->setEnabled(grava1);
        Novo1->setEnabled(novo1);
    });
}

void TF_DetailGrid5::Novo() { table().insert(); }

void TF_DetailGrid5::Altera() { table().edit(); }

void TF_DetailGrid5::Grava() { saveRow(table(), OnCommit, AfterCommit); }

void TF_DetailGrid5::Cancela() { discardCache(table()); }

void TF_DetailGrid5::ExecutaOnExit() { runFocusedExit(*this, true); }

void TF_DetailGrid5::FormCreate()
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
    // With no active control, a FirstTabField set by the descendant's constructor is kept.
    if (ui::Control* c = activeControl())
        FirstTabField = c;
}

void TF_DetailGrid5::FormShow() { focusFirstField(); }

void TF_DetailGrid5::FormClose(ui::CloseAction& Action)
{
    // Without a table there is nothing to save, and without the update right nothing may be; the
    // window then closes with no question.
    if (!MainTable || NO_Update)
        return;
    // Run before the question, so a change made by the exit handler is already in the row when it
    // is asked.
    if (isEditing(MainTable))
        ExecutaOnExit();
    askSaveOnClose(siLang_F_DetailGrid5->string(1), Action, [this] { Grava(); });
}

void TF_DetailGrid5::B_NovoClick()
{
    // The focused control's exit handler comes first so its changes are saved with this row and
    // not carried into the next; an exception in either step keeps Novo from running.
    ExecutaOnExit();
    Grava();
    Novo();
    if (onShow)
        onShow();
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::CliqueTitulo(ui::GridColumn* Column) { sortByTitle(Column); }

} // namespace frame
