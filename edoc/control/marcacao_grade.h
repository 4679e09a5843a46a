#pragma once
// The bulk ticks of a list shown in a grid.
#include <QString>

namespace db {
class Query;
}
namespace ui {
class CustomGrid;
}

namespace edoc {

// Each row of the grid, in the order shown (the first `limite` rows; every row when negative), is found in
// the list by its key and its SEL set to valor, or toggled when valor is negative; each change is posted to
// the list only. Found by the key, so two rows of one number are each set once. The list ends on its first
// row.
void marcarLinhasDaGrade(ui::CustomGrid* grid, db::Query* lista, const QString& chave, int valor, int limite = -1);

} // namespace edoc
