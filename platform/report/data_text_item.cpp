#include "platform/report/data_text_item.h"
#include "platform/db/dataset.h"
#include "platform/report/render_context.h"
#include "platform/report/value_format.h"
#include <QJsonObject>

namespace report {

QString DataTextItem::content(const RenderContext& ctx) const
{
    db::Dataset* ds = dataset ? dataset : ctx.dataset;
    if (!ds || !ds->active() || ds->isEmpty())
        return QString();
    db::Field* f = ds->findField(field);
    return f ? ValueFormat::fieldText(*f, displayFormat) : QString();
}

void DataTextItem::save(QJsonObject& o) const
{
    TextItem::save(o);
    o["field"] = field;
    if (!displayFormat.isEmpty())
        o["displayFormat"] = displayFormat;
    if (dataset)
        o["dataset"] = dataset->name;
}

void DataTextItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    TextItem::load(o, resolve);
    field = o.value("field").toString();
    displayFormat = o.value("displayFormat").toString();
    const QString ds = o.value("dataset").toString();
    dataset = ds.isEmpty() || !resolve ? nullptr : resolve(ds);
}

} // namespace report
