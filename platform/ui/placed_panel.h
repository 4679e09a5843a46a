#pragma once
#include "platform/ui/panel.h"
#include <QPointer>
#include <functional>
#include <vector>

namespace ui {

// A panel whose children stand where the window puts them (place, setLeft), as on a designed form,
// instead of in rows.
class PlacedPanel : public Panel {
public:
    using Panel::Panel;
    void childAdded(Control*) override { }
    void childAlignChanged(Control*) override { }
    // A placed child that keeps at least its placed height and grows to what its own rows need (a box
    // shown in it); the panel grows with it, its height at this call being its least.
    void growWith(Control* child);

protected:
    bool event(QEvent* event) override;

private:
    void fit();
    struct Growing {
        QPointer<Control> child;
        int least;
    };
    std::vector<Growing> growing_;
    int least_ = 0;
};

// Geometry of a control in a placed panel.
void place(Control* control, int left, int top, int width, int height);
int leftOf(const Control* control);
void setLeftOf(Control* control, int left);

// A left click on a control that has no click of its own (a label) runs the handler through the
// application's dispatcher.
void onMouseClick(Control* control, std::function<void()> handler);

} // namespace ui
