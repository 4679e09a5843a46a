/*
 * Turns a plain grid's visible columns into report columns, in the order the grid returns them;
 * CriaRelatorio has to run before Preview, or the listing has no columns.
 */
#include "frame/print/tf_listagem.h"
#include "platform/report/band.h"
#include "platform/report/label_item.h"
#include "platform/ui/db_grid.h"

namespace frame {

namespace {

int qtAlign(ui::TextAlign a)
{
    switch (a) {
    case ui::TextAlign::Right: return Qt::AlignRight;
    case ui::TextAlign::Center: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

} // namespace

TF_Listagem::TF_Listagem()
{
    name = QStringLiteral("F_Listagem");
    addListingBands(18, 14, ColumnHeaderBand1, DetailBand1);
}

void TF_Listagem::setTitulo(const QString& caption) { QRLabel1->text = caption; }

void TF_Listagem::CriaRelatorio(ui::DBGrid* Grid)
{
    dataset = Grid ? Grid->dataSet() : nullptr;
    if (!dataset)
        return;
    for (ui::GridColumn* c : Grid->visibleColumns()) {
        // The grid keeps one alignment per column, for its title and its cells alike.
        const int a = qtAlign(c->align());
        // The result is ignored, so a column too wide even for landscape is dropped without
        // notice. Columns add up: a second CriaRelatorio would append to the first.
        CriaColuna(*ColumnHeaderBand1, *DetailBand1, columnCaption(*c), c->fieldName(), columnWidth(*c), a, a);
    }
}

} // namespace frame
