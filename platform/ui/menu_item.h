#pragma once
#include "platform/ui/component.h"
#include "platform/ui/keys.h"
#include <QObject>
#include <functional>

class QAction;
class QMenu;

namespace ui {

class PopupMenu;

// An item of a popup menu (or of another item, as a sub-menu). A caption of "-" makes a separator.
// The shortcut works while the menu's window is active, from any control that uses the menu.
class MenuItem : public QObject, public Component {
public:
    MenuItem(PopupMenu* menu, const QString& name, const QString& caption = {});
    MenuItem(MenuItem* parent, const QString& name, const QString& caption = {});
    ~MenuItem() override;

    ControlKind kind() const override { return ControlKind::MenuItem; }
    QString name() const override { return objectName(); }

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    ShortCut shortCut() const { return shortCut_; }
    void setShortCut(const ShortCut& sc);
    void setShortCut(const char* text) { setShortCut(textToShortCut(text)); }
    QString hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    bool checked() const { return checked_; }
    void setChecked(bool on) { checked_ = on; }
    bool isSeparator() const { return caption_ == QLatin1String("-"); }

    const std::vector<MenuItem*>& items() const { return items_; }
    PopupMenu* menu() const { return menu_; }
    MenuItem* parentItem() const { return parent_; }

    // Runs onClick when the item is enabled (as VCL); menus and shortcuts call it through the dispatcher.
    void click();
    std::function<void()> onClick;

    bool setTextProperty(const QString& property, const QString& value) override;
    QString textProperty(const QString& property) const override;

    // The item, or one of its sub-items, answering a shortcut (enabled and visible only).
    MenuItem* findShortCut(const ShortCut& sc);
    void addTo(QMenu* menu);

private:
    void init(Form* form);
    PopupMenu* menu_ = nullptr;
    MenuItem* parent_ = nullptr;
    std::vector<MenuItem*> items_;
    QString caption_, hint_;
    ShortCut shortCut_;
    bool enabled_ = true, visible_ = true, checked_ = false;
};

} // namespace ui
