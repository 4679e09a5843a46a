#pragma once
#include "platform/ui/component.h"
#include "platform/ui/keys.h"
#include <QObject>
#include <functional>
#include <vector>

class QMenu;
class QPoint;

namespace ui {

class MenuItem;

// A popup menu of a window; given to a control (Control::setPopupMenu) or to the window itself
// (Form::setFormPopupMenu), its items' shortcuts work from that control or from anywhere in the window.
class PopupMenu : public QObject, public Component {
public:
    PopupMenu(Form* form, const QString& name);
    ~PopupMenu() override;

    ControlKind kind() const override { return ControlKind::PopupMenu; }
    QString name() const override { return objectName(); }

    const std::vector<MenuItem*>& items() const { return items_; }
    MenuItem* findShortCut(const ShortCut& sc) const;
    void popup(const QPoint& globalPos);
    std::function<void()> onPopup;

private:
    friend class MenuItem;
    std::vector<MenuItem*> items_;
};

} // namespace ui
