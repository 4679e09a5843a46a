/*
 * Sets up a CustomGrid with movable columns and cell editing on.
 */
#include "platform/ui/db_grid.h"

namespace ui {

DBGrid::DBGrid(Control* parent, const QString& name)
    : CustomGrid(parent, name)
{
    setColumnsMovable(true);
    setEditing(true);
}

} // namespace ui
