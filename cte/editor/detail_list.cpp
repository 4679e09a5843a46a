/*
 * Ties the buttons, popup menu and double click of a detail list to the same three actions. Each
 * path ends in run, which checks the button, stores the CTe if the action asks for it and then
 * calls the dialog's callback. The callbacks are read at the moment of the action, so they can be
 * set after construction.
 */
#include "cte/editor/detail_list.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"

namespace cte {

DetailList::DetailList(TF_CteDetalhe& editor, const Buttons& buttons, int savesCteFirst)
    : QObject(&editor)
    , editor_(editor)
    , buttons_(buttons)
    , savesFirst_(savesCteFirst)
{
    // A list may lack a button; run then ignores that action from the menu and the grid too.
    if (buttons_.insert)
        buttons_.insert->onClick = [this] { insert(); };
    if (buttons_.alter)
        buttons_.alter->onClick = [this] { alter(); };
    if (buttons_.remove)
        buttons_.remove->onClick = [this] { remove(); };
}

ui::PopupMenu* DetailList::attachGrid(ui::CustomGrid* grid, const QString& popupName)
{
    auto* menu = new ui::PopupMenu(&editor_, popupName);
    const struct {
        const char* name;
        const char* caption;
        const char* shortCut;
        void (DetailList::*action)();
    } items[] = {
        {"Adiciona", "&Adiciona", "Ins", &DetailList::insert},
        {"Modifica", "&Modifica", "Enter", &DetailList::alter},
        {"Exclui", "&Exclui", "Ctrl+Del", &DetailList::remove},
    };
    for (const auto& i : items) {
        auto* item = new ui::MenuItem(menu, popupName + QLatin1String(i.name), QString::fromUtf8(i.caption));
        item->setShortCut(i.shortCut);
        // The action is copied into the handler because the items table is gone once this method
        // returns.
        item->onClick = [this, action = i.action] { (this->*action)(); };
    }
    grid->setPopupMenu(menu);
    grid->onDblClick = [this] { alter(); };
    return menu;
}

void DetailList::insert() { run(buttons_.insert, Insert, onInsert); }

void DetailList::alter() { run(buttons_.alter, Alter, onAlter); }

void DetailList::remove() { run(buttons_.remove, Delete, onDelete); }

void DetailList::run(ui::SpeedButton* button, Action action, const std::function<void()>& dialog)
{
    if (!button || !button->enabled())
        return;
    // Saving comes before the dialog, and an exception from it keeps the dialog closed. With
    // Insert | Delete the mask is 5, so Alter (2) skips the save.
    if (savesCteFirst(action))
        editor_.saveCteFirst();
    if (dialog)
        dialog();
}

} // namespace cte
