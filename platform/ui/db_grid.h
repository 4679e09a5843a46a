#pragma once
#include "platform/ui/custom_grid.h"

namespace ui {

// The plain data grid: columns the user can move, cells editable unless read-only, title clicks.
class DBGrid : public CustomGrid {
public:
    DBGrid(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::DBGrid; }
};

} // namespace ui
