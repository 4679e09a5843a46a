#pragma once
#include "platform/ui/control.h"

namespace ui {

// A small round lamp, lit (green) or out (dark): the state of a connection. The hint says what it shows.
class Lamp : public Control {
public:
    Lamp(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::Other; }

    bool lit() const { return lit_; }
    void setLit(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit_ = false;
};

} // namespace ui
