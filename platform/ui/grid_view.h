#pragma once
#include "platform/ui/custom_grid.h"

namespace ui {

// The table view of the registers (DevExpress style): columns with captions, hidden columns, check-box
// columns, custom cell colours, multi-row selection, footer sums and counts, title-click sorting by the
// window, and banded headers. Text cells are not edited in place unless setEditing(true).
class GridView : public CustomGrid {
public:
    GridView(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::GridView; }
};

} // namespace ui
