#pragma once
#include "platform/ui/control.h"

namespace ui {

// A horizontal bevel line (the line under the tool bars).
class BevelLine : public Control {
public:
    BevelLine(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::Bevel; }
};

} // namespace ui
