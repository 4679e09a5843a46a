#pragma once
#include "platform/ui/panel.h"
#include <functional>

namespace ui {

// A panel whose children stand where the window puts them (place, setLeft), as on a designed form,
// instead of in rows.
class PlacedPanel : public Panel {
public:
    using Panel::Panel;
    void childAdded(Control*) override { }
    void childAlignChanged(Control*) override { }
};

// Geometry of a control in a placed panel.
void place(Control* control, int left, int top, int width, int height);
int leftOf(const Control* control);
void setLeftOf(Control* control, int left);

// A left click on a control that has no click of its own (a label) runs the handler through the
// application's dispatcher.
void onMouseClick(Control* control, std::function<void()> handler);

} // namespace ui
