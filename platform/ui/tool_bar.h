#pragma once
#include "platform/ui/bevel_line.h"
#include "platform/ui/container.h"

namespace ui {

// A white strip of speed buttons, one row, across the top of its container.
class ToolBar : public Container {
public:
    ToolBar(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::ToolBar; }
};

// The vertical line between groups of a tool bar's buttons.
class ToolDivider : public BevelLine {
public:
    ToolDivider(Control* parent, const QString& name);
};

} // namespace ui
