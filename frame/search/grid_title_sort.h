#pragma once

namespace ui {
class CustomGrid;
class GridColumn;
} // namespace ui

namespace frame {

// Title-click sort of a grid whose dataset is a query: rewrites the query's order clause to the clicked
// column, ascending, or descending when the list is already in ascending order by it; the condition and
// the parameter values stay. When the new SQL fails, "Erro no filtro!" is shown, the old SQL is put back
// and the action ends with the silent abort. A grid on another kind of dataset is left alone.
void OrdenaDBGridPorTitulo(ui::CustomGrid& Grid, const ui::GridColumn& Column);

} // namespace frame
