/*
 * Stores the caption next to the TextItem settings; a missing "text" loads as an empty caption.
 */
#include "platform/report/label_item.h"
#include <QJsonObject>

namespace report {

void LabelItem::save(QJsonObject& o) const
{
    TextItem::save(o);
    o["text"] = text;
}

void LabelItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    TextItem::load(o, resolve);
    text = o.value("text").toString();
}

} // namespace report
