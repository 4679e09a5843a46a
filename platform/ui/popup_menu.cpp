/*
 * Keeps a window's menu items, answers shortcut lookups with the first item that matches, and
 * builds a fresh QMenu from them at each popup.
 */
#include "platform/ui/popup_menu.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/menu_item.h"
#include <QMenu>

namespace ui {

PopupMenu::PopupMenu(Form* form, const QString& name)
    : QObject(form)
{
    setObjectName(name);
    if (form)
        form->addComponent(this);
}

PopupMenu::~PopupMenu()
{
    // Loops over a copy, so an item that edits items_ while it is deleted cannot upset the loop.
    const auto items = items_;
    for (MenuItem* i : items)
        delete i;
}

MenuItem* PopupMenu::findShortCut(const ShortCut& sc) const
{
    if (sc.empty())
        return nullptr;
    for (MenuItem* i : items_) {
        if (MenuItem* hit = i->findShortCut(sc))
            return hit;
    }
    return nullptr;
}

void PopupMenu::popup(const QPoint& globalPos)
{
    Application::instance().dispatch(onPopup);
    QMenu menu;
    for (MenuItem* i : items_)
        i->addTo(&menu);
    if (!menu.isEmpty())
        menu.exec(globalPos);
}

} // namespace ui
