/*
 * Prints a dataset field as text by looking it up and formatting it each time content is asked
 * for, so the item keeps no value of its own; save and load extend the TextItem data with the
 * binding and the format.
 */
#include "platform/report/data_text_item.h"
#include "platform/db/dataset.h"
#include "platform/report/render_context.h"
#include "platform/report/value_format.h"
#include <QJsonObject>

namespace report {

QString DataTextItem::content(const RenderContext& ctx) const
{
    db::Field* f = boundField(ctx, dataset, field);
    return f ? ValueFormat::fieldText(*f, displayFormat) : QString();
}

void DataTextItem::save(QJsonObject& o) const
{
    TextItem::save(o);
    o["field"] = field;
    if (!displayFormat.isEmpty())
        o["displayFormat"] = displayFormat;
    saveDataset(o, dataset);
}

void DataTextItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    TextItem::load(o, resolve);
    field = o.value("field").toString();
    displayFormat = o.value("displayFormat").toString();
    dataset = loadDataset(o, resolve);
}

} // namespace report
