#pragma once
#include "platform/ui/container.h"

namespace ui {

// A white strip of speed buttons, one row, across the top of its container.
class ToolBar : public Container {
public:
    ToolBar(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::ToolBar; }
};

} // namespace ui
