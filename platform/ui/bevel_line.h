#pragma once
#include "platform/ui/control.h"

namespace ui {

// A horizontal bevel line (the line under the tool bars), or a vertical one.
class BevelLine : public Control {
public:
    BevelLine(Control* parent, const QString& name, bool vertical = false);
    ControlKind kind() const override { return ControlKind::Bevel; }
};

} // namespace ui
