/*
 * Sets up a grid with in-place editing off and movable columns.
 */
#include "platform/ui/grid_view.h"

namespace ui {

GridView::GridView(Control* parent, const QString& name)
    : CustomGrid(parent, name)
{
    setEditing(false);
    setColumnsMovable(true);
}

} // namespace ui
