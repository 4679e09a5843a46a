/*
 * Supplies the text of a multi-line item, from its fixed lines or from a dataset field, and stores
 * both sources with the TextItem settings.
 */
#include "platform/report/memo_item.h"
#include "platform/db/dataset.h"
#include "platform/report/render_context.h"
#include <QJsonArray>
#include <QJsonObject>

namespace report {

MemoItem::MemoItem(const QString& name)
    : TextItem(name)
{
    wordWrap = true;
    alignment = Qt::AlignLeft | Qt::AlignTop;
}

QString MemoItem::content(const RenderContext& ctx) const
{
    if (field.isEmpty())
        return lines.join('\n');
    // A set field hides the fixed lines, even when it is not found and the text is empty.
    db::Field* f = boundField(ctx, dataset, field);
    return f ? f->asString() : QString();
}

void MemoItem::save(QJsonObject& o) const
{
    TextItem::save(o);
    if (!lines.isEmpty())
        o["lines"] = QJsonArray::fromStringList(lines);
    if (!field.isEmpty())
        o["field"] = field;
    saveDataset(o, dataset);
    // Written even when true, unlike the optional keys above; load also takes true when it is
    // missing.
    o["wordWrap"] = wordWrap;
}

void MemoItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    TextItem::load(o, resolve);
    wordWrap = o.value("wordWrap").toBool(true);
    // load appends below, so old lines must go first.
    lines.clear();
    for (const auto& v : o.value("lines").toArray())
        lines << v.toString();
    field = o.value("field").toString();
    dataset = loadDataset(o, resolve);
}

} // namespace report
