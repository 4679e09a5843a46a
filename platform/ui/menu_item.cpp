/*
 * Keeps a tree of menu items and turns it into Qt menus on request. Each item enters itself in its
 * parent's or menu's list on construction and leaves it on destruction. addTo walks the tree to
 * fill a QMenu, and findShortCut walks it to find the item for a key. A chosen action reaches
 * onClick through the application's dispatcher and click().
 */
#include "platform/ui/menu_item.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/popup_menu.h"
#include <QAction>
#include <QMenu>

namespace ui {

MenuItem::MenuItem(PopupMenu* menu, const QString& name, const QString& caption)
    : QObject(menu)
    , menu_(menu)
    , caption_(caption)
{
    setObjectName(name);
    menu->items_.push_back(this);
    init(menu->owner());
}

MenuItem::MenuItem(MenuItem* parent, const QString& name, const QString& caption)
    : QObject(parent)
    , menu_(parent->menu_)
    , parent_(parent)
    , caption_(caption)
{
    setObjectName(name);
    parent->items_.push_back(this);
    init(parent->owner());
}

void MenuItem::init(Form* form)
{
    if (form)
        form->addComponent(this);
}

MenuItem::~MenuItem()
{
    // A copy is walked because each child's destructor erases itself from items_.
    const auto items = items_;
    for (MenuItem* i : items)
        delete i;
    // A sub-item has menu_ set as well but is listed only with its parent, so parent_ is tested
    // first.
    if (parent_)
        std::erase(parent_->items_, this);
    else if (menu_)
        std::erase(menu_->items_, this);
}

void MenuItem::setCaption(const QString& caption) { caption_ = caption; }

void MenuItem::setShortCut(const ShortCut& sc) { shortCut_ = sc; }

void MenuItem::click()
{
    if (enabled_ && onClick)
        onClick();
}

bool MenuItem::setTextProperty(const QString& property, const QString& value)
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        setCaption(value);
        return true;
    }
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        setHint(value);
        return true;
    }
    return false;
}

QString MenuItem::textProperty(const QString& property) const
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
        return caption_;
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
        return hint_;
    return {};
}

MenuItem* MenuItem::findShortCut(const ShortCut& sc)
{
    // A hidden or disabled item also shuts off the shortcuts of everything below it.
    if (!visible_ || !enabled_)
        return nullptr;
    // An item with sub-items does not answer its own shortcut, but its children are still
    // searched; the first match in order wins.
    if (!shortCut_.empty() && shortCut_ == sc && items_.empty())
        return this;
    for (MenuItem* i : items_) {
        if (MenuItem* hit = i->findShortCut(sc))
            return hit;
    }
    return nullptr;
}

void MenuItem::addTo(QMenu* menu)
{
    if (!visible_)
        return;
    if (isSeparator()) {
        menu->addSeparator();
        return;
    }
    if (!items_.empty()) {
        QMenu* sub = menu->addMenu(caption_);
        sub->setEnabled(enabled_);
        for (MenuItem* i : items_)
            i->addTo(sub);
        return;
    }
    QString text = caption_;
    // The keys are added as text after a tab, which Qt shows as the shortcut column: "Copy" with
    // Ctrl and C becomes "Copy", tab, "Ctrl+C". No shortcut is set on the QAction itself.
    if (!shortCut_.empty()) {
        QString keys;
        if (shortCut_.shift & ssCtrl)
            keys += QLatin1String("Ctrl+");
        if (shortCut_.shift & ssAlt)
            keys += QLatin1String("Alt+");
        if (shortCut_.shift & ssShift)
            keys += QLatin1String("Shift+");
        keys += QLatin1String(shortCutKeyName(shortCut_.key));
        text += QLatin1Char('\t') + keys;
    }
    QAction* a = menu->addAction(text);
    a->setEnabled(enabled_);
    // Only a checked item is made checkable, so others show no empty check mark.
    a->setCheckable(checked_);
    a->setChecked(checked_);
    a->setToolTip(hint_);
    QObject::connect(a, &QAction::triggered, a, [this] { Application::instance().dispatch([this] { click(); }); });
}

} // namespace ui
