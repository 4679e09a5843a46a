/*
 * Builds a listing from either a plain grid or a grid view, through two CriaRelatorio overloads
 * that differ in which columns they take and in what order. Both end in addViewColumn, which
 * aligns title and cells by the field's data type instead of the grid's own alignment.
 */
#include "frame/print/tf_listagem5.h"
#include "platform/db/field.h"
#include "platform/report/band.h"
#include "platform/report/label_item.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_view.h"

namespace frame {

namespace {

bool rightAlignedInGrid(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float
           || t == db::FieldType::Numeric;
}

// Views also push text and dates to the right, so the same string field prints left from a plain
// grid and right from a view.
bool rightAlignedInView(db::FieldType t)
{
    return rightAlignedInGrid(t) || t == db::FieldType::String || t == db::FieldType::DateTime;
}

} // namespace

TF_Listagem5::TF_Listagem5()
{
    name = QStringLiteral("F_Listagem5");
    addListingBands(20, 17, ColumnHeaderBand1, DetailBand1);
}

void TF_Listagem5::addViewColumn(ui::GridColumn* coluna, bool visao)
{
    const db::Field* f = coluna->field();
    // A column without a field counts as Unknown and goes left in both cases.
    const db::FieldType t = f ? f->dataType() : db::FieldType::Unknown;
    const int alinhamento = (visao ? rightAlignedInView(t) : rightAlignedInGrid(t)) ? Qt::AlignRight : Qt::AlignLeft;
    CriaColuna(*ColumnHeaderBand1, *DetailBand1, columnCaption(*coluna), coluna->fieldName(), columnWidth(*coluna),
               alinhamento, alinhamento);
}

void TF_Listagem5::CriaRelatorio(ui::DBGrid* Grid)
{
    dataset = Grid ? Grid->dataSet() : nullptr;
    if (!dataset)
        return;
    // The columns as shown, hidden ones where they stand.
    const std::vector<ui::GridColumn*> shown = Grid->visibleColumns();
    // Hidden columns keep their slot while visible slots are filled in display order. With A, B
    // (hidden), C stored and C, A shown, the listing prints C, B, A.
    std::size_t next = 0;
    for (int i = 0; i < Grid->columnCount(); ++i) {
        ui::GridColumn* c = Grid->column(i);
        if (c->visible() && next < shown.size())
            c = shown[next++];
        addViewColumn(c, false);
    }
}

void TF_Listagem5::setTitulo(const QString& caption) { QRLabel1->text = caption; }

void TF_Listagem5::CriaRelatorio(ui::GridView* cxGridTV, bool banded)
{
    dataset = cxGridTV ? cxGridTV->dataSet() : nullptr;
    if (!dataset)
        return;
    if (banded) {
        for (ui::GridColumn* c : cxGridTV->visibleColumns())
            addViewColumn(c, true);
        return;
    }
    for (int i = 0; i < cxGridTV->columnCount(); ++i)
        addViewColumn(cxGridTV->column(i), true);
}

} // namespace frame
