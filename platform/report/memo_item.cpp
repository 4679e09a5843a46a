#include "platform/report/memo_item.h"
#include "platform/db/dataset.h"
#include "platform/report/render_context.h"
#include <QJsonArray>
#include <QJsonObject>

namespace report {

MemoItem::MemoItem(const QString& name) : TextItem(name)
{
    wordWrap = true;
    alignment = Qt::AlignLeft | Qt::AlignTop;
}

QString MemoItem::content(const RenderContext& ctx) const
{
    if (field.isEmpty())
        return lines.join('\n');
    db::Dataset* ds = dataset ? dataset : ctx.dataset;
    if (!ds || !ds->active() || ds->isEmpty())
        return QString();
    db::Field* f = ds->findField(field);
    return f ? f->asString() : QString();
}

void MemoItem::save(QJsonObject& o) const
{
    TextItem::save(o);
    if (!lines.isEmpty())
        o["lines"] = QJsonArray::fromStringList(lines);
    if (!field.isEmpty())
        o["field"] = field;
    if (dataset)
        o["dataset"] = dataset->name;
    o["wordWrap"] = wordWrap;
}

void MemoItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    TextItem::load(o, resolve);
    wordWrap = o.value("wordWrap").toBool(true);
    lines.clear();
    for (const auto& v : o.value("lines").toArray())
        lines << v.toString();
    field = o.value("field").toString();
    const QString ds = o.value("dataset").toString();
    dataset = ds.isEmpty() || !resolve ? nullptr : resolve(ds);
}

} // namespace report
