/*
 * Gives an editor window its common commands and its three ways of opening: new, change and view.
 * buildEditor creates the buttons and menus and ties the form's events to the handlers; an enter
 * method then sets MainTable and shows the form modally. Read-only mode is requested by
 * enterChange through SaveObjectsNow, applied by FormActivate once the form is up, and undone by
 * restoreReadOnly at the next enterNew or enterChange.
 */
#include "frame/bases/editor_core.h"
#include "frame/bases/caption_texts.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/enter_as_tab.h"
#include "frame/bases/user_rights.h"
#include "frame/routines/control_routines.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QAbstractButton>
#include <QScopeGuard>

namespace frame {

void EditorCore::buildEditor(ui::ToolBar* bar, const Texts& texts)
{
    form_.setBorderIcons(true, true, false);
    form_.keyPreview = true;
    B_Novo = new ui::SpeedButton(bar, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
    B_Novo->setHint(QString::fromUtf8(texts.novoHint));
    B_Novo->onClick = [this] { B_NovoClick(); };
    B_Grava = new ui::SpeedButton(bar, QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
    B_Grava->setHint(QString::fromUtf8(texts.gravaHint));
    B_Grava->onClick = [this] { B_GravaClick(); };
    B_Sair = new ui::SpeedButton(bar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QString::fromUtf8(texts.sairHint));
    B_Sair->onClick = [this] { B_SairClick(); };

    PopupMenu1 = new ui::PopupMenu(&form_, QStringLiteral("PopupMenu1"));
    Novo1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"));
    Novo1->setShortCut("Ins");
    Novo1->onClick = [this] { Novo1Click(); };
    Grava1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"));
    Grava1->setShortCut("Ctrl+S");
    Grava1->onClick = [this] { Grava1Click(); };
    Sair1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"));
    Sair1->setShortCut("Esc");
    Sair1->onClick = [this] { Sair1Click(); };
    form_.setFormPopupMenu(PopupMenu1);

    // Ins is used here and in PopupMenu1; the two stay in separate menus, and only PopupMenu1
    // becomes the form's own menu.
    PopupMenu2 = new ui::PopupMenu(&form_, QStringLiteral("PopupMenu2"));
    Adiciona1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"));
    Adiciona1->setShortCut("Ins");
    Modifica1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
    Modifica1->setShortCut(texts.modificaShortCut);
    Exclui1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
    Exclui1->setShortCut("Ctrl+Del");

    // These handlers capture this, so the core must live as long as the form can raise events. A
    // window that wants its own handler must assign it after buildEditor, or it is replaced here.
    form_.onCreate = [this] { FormCreate(); };
    form_.onShow = [this] { FormShow(); };
    form_.onActivate = [this] { FormActivate(); };
    form_.onClose = [this](ui::CloseAction& action) { FormClose(action); };
    form_.onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void EditorCore::addEditorTexts(ui::LangTable& table)
{
    addCaptions(table, {
                           {"&Novo", "&Nuevo", "&New", {"B_Novo", "Novo1"}},
                           {"&Sair", "&Salir", "E&xit", {"B_Sair", "Sair1"}},
                           {"&Adiciona", "&Añade", "&Adds", {"Adiciona1"}},
                           {"&Exclui", "&Borra", "&Delete", {"Exclui1"}},
                       });
    table.addString(0, QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
                    QStringLiteral("Do you delete record?"));
    table.addString(1, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                    QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
}

void EditorCore::FormKeyPress(QChar& Key)
{
    EnterRules rules;
    rules.memos = true;
    enterAsTab(form_, Key, rules);
}

void EditorCore::B_SairClick() { form_.close(); }

// Goes through the button, so the menu command follows whatever action the button holds.
void EditorCore::Novo1Click() { B_Novo->click(); }

void EditorCore::Grava1Click() { B_Grava->click(); }

void EditorCore::Sair1Click() { B_Sair->click(); }

void EditorCore::readRights()
{
    const UserRights r = readUserRights();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

db::Query& EditorCore::table() const
{
    if (!MainTable)
        throw db::DatabaseError(QStringLiteral("%1: MainTable não definida").arg(form_.name()));
    return *MainTable;
}

void EditorCore::enterNew(db::Query* MTable, const std::function<void()>& novo)
{
    readRights();
    restoreReadOnly();
    MainTable = MTable;
    // Clears a request left by an earlier enterChange, so that FormActivate does not lock the form
    // for a new record.
    SaveObjectsNow = false;
    novo();
    showAndCancel();
}

void EditorCore::enterChange(db::Query* MTable)
{
    MainTable = MTable;
    readRights();
    // A former read-only mode is undone whole (restoring only the show handler is not enough), so that
    // the states saved by the next one are the real ones.
    restoreReadOnly();
    // Without the update right the record still opens, but locked: NO_Update true sets the flag,
    // and the first FormActivate locks the form and clears it.
    SaveObjectsNow = NO_Update;
    table().edit();
    showAndCancel();
}

void EditorCore::enterView(db::Query* MTable, const std::vector<ui::Component*>& commands,
                           const std::function<void()>& putBack)
{
    MainTable = MTable;
    // An entry that is neither a menu item nor a control is skipped, and so is a null one, since
    // dynamic_cast of null gives null.
    for (ui::Component* c : commands) {
        if (auto* item = dynamic_cast<ui::MenuItem*>(c))
            item->setEnabled(false);
        else if (auto* control = dynamic_cast<ui::Control*>(c))
            control->setEnabled(false);
    }
    // Runs putBack even when showModal throws. It is called from a noexcept destructor, so an
    // exception leaving putBack would end the program.
    const auto restore = qScopeGuard([&] { putBack(); });
    form_.showModal();
}

void EditorCore::restoreReadOnly()
{
    // showTaken_ is needed because the handler taken may itself have been empty, which
    // takenOnShow_ alone could not tell from none taken.
    if (showTaken_) {
        form_.onShow = std::move(takenOnShow_);
        // A moved-from std::function has an unspecified content, so it is emptied explicitly.
        takenOnShow_ = nullptr;
        showTaken_ = false;
    }
    restoreSaved(form_, SavedObjects, SavedObjectsCount);
}

// Activation can happen many times while the form is open; the flag makes the locking happen once
// per opening.
void EditorCore::FormActivate()
{
    if (!SaveObjectsNow)
        return;
    // States saved by a former read-only mode come back first, so that the list keeps the real ones.
    restoreSaved(form_, SavedObjects, SavedObjectsCount);
    // A second take would overwrite the saved handler with the empty one left in the form.
    if (!showTaken_) {
        takenOnShow_ = std::move(form_.onShow);
        form_.onShow = nullptr;
        showTaken_ = true;
    }
    SavedObjectsCount = lockForReading(form_, SavedObjects, B_Sair, Sair1);
    // Cleared last, so if the locking throws, the next activation tries again.
    SaveObjectsNow = false;
}

void EditorCore::showAndCancel()
{
    form_.showModal();
    // A record that was saved has left the edit state and is not touched; one still being edited
    // when the form closes is cancelled.
    if (isEditing(MainTable))
        MainTable->cancel();
}

void EditorCore::askSaveOnClose(const QString& question, ui::CloseAction& Action, const std::function<void()>& grava)
{
    // Returning here leaves Action as it came, so the close goes on without a question.
    if (!MainTable || NO_Update || !MainTable->cachedUpdates())
        return;
    // Asks when either test is true: a record changed but not yet posted to the cache counts as
    // much as updates already pending.
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return;
    switch (ui::messageDlg(question, ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes: try { grava();
        } catch (...) {
            // A save that failed keeps the window open; the error goes on.
            Action = ui::CloseAction::None;
            throw;
        }
        break;
    case ui::mrNo: discardCache(*MainTable); break;
    // Cancel keeps the window open with the changes intact, neither saved nor discarded.
    default: Action = ui::CloseAction::None; break;
    }
}

void EditorCore::focusFirstField()
{
    if (!FirstTabField || !FirstTabField->enabled())
        return;
    if (FirstTabField->canFocus()) {
        FirstTabField->setFocus();
        return;
    }
    // a radio group takes the focus on its checked item (otherwise the field focused last time would keep it)
    for (QAbstractButton* b : FirstTabField->findChildren<QAbstractButton*>())
        if (b->isChecked() && b->isEnabled() && b->isVisible()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
}

} // namespace frame
