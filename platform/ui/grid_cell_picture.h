#pragma once
// A picture a grid draws over some of its cells (after their text), and a handler of the mouse-ups over its
// cells and titles. Both are set per grid and go with it.
#include <QPoint>
#include <functional>

class QImage;

namespace ui {

class CustomGrid;
class GridColumn;

struct CellPicture {
    const QImage* image = nullptr; // kept by whoever answers; none: nothing drawn
    QPoint at;                     // from the cell's top left
};

// picture answers for a cell (row, column); an empty function removes it.
void setCellPicture(CustomGrid& grid, std::function<CellPicture(int row, GridColumn* column)> picture);
CellPicture cellPicture(const CustomGrid& grid, int row, GridColumn* column);

void setMouseUp(CustomGrid& grid, std::function<void()> handler);

} // namespace ui
