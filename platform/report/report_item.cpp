/*
 * Holds what the item kinds share: the common part of their stored form, the lookup of a bound
 * field, and the factory for stored kinds. Loading takes two steps: create picks the class from
 * the type name, then the virtual load fills the new item.
 */
#include "platform/report/report_item.h"
#include "platform/db/dataset.h"
#include "platform/report/aggregate_item.h"
#include "platform/report/barcode_item.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/render_context.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include <QJsonObject>

namespace report {

ReportItem::ReportItem(const QString& name)
    : name(name)
{
}

ReportItem::~ReportItem() = default;

void ReportItem::save(QJsonObject& o) const
{
    // Virtual, so the derived kind is written. create must know the same string, or the stored
    // item cannot be loaded again.
    o["type"] = type();
    if (!name.isEmpty())
        o["name"] = name;
    o["left"] = left;
    o["top"] = top;
    o["width"] = width;
    o["height"] = height;
    if (!visible)
        o["visible"] = false;
}

void ReportItem::load(const QJsonObject& o, const DatasetResolver&)
{
    name = o.value("name").toString();
    left = o.value("left").toDouble();
    top = o.value("top").toDouble();
    // A missing size keeps what the item already has, while a missing left or top becomes 0.
    width = o.value("width").toDouble(width);
    height = o.value("height").toDouble(height);
    visible = o.value("visible").toBool(true);
}

db::Field* ReportItem::boundField(const RenderContext& ctx, db::Dataset* own, const QString& field)
{
    db::Dataset* ds = own ? own : ctx.dataset;
    // Checked before the lookup, so a caller never gets a field that has no current record behind
    // it.
    if (!ds || !ds->active() || ds->isEmpty())
        return nullptr;
    return ds->findField(field);
}

void ReportItem::saveDataset(QJsonObject& o, const db::Dataset* ds)
{
    if (ds)
        o["dataset"] = ds->name;
}

db::Dataset* ReportItem::loadDataset(const QJsonObject& o, const DatasetResolver& resolve)
{
    const QString name = o.value("dataset").toString();
    // The resolver may be empty, and calling an empty std::function would throw.
    return name.isEmpty() || !resolve ? nullptr : resolve(name);
}

void ReportItem::saveColor(QJsonObject& o, const char* key, const QColor& c, const QColor& byDefault)
{
    // A colour equal to the default is left out, so save and load must pass the same byDefault.
    // HexArgb keeps the alpha channel.
    if (c != byDefault && c.isValid())
        o[key] = c.name(QColor::HexArgb);
}

QColor ReportItem::loadColor(const QJsonObject& o, const char* key, const QColor& byDefault)
{
    return o.contains(key) ? QColor(o.value(key).toString()) : byDefault;
}

int ReportItem::nameIndex(const char* const* names, int count, const QString& text, int byDefault)
{
    // Callers cast the index to an enum, so the names must stand in the order of its values.
    for (int i = 0; i < count; ++i)
        if (text == names[i])
            return i;
    return byDefault;
}

std::unique_ptr<ReportItem> ReportItem::create(const QString& type)
{
    if (type == "label")
        return std::make_unique<LabelItem>();
    if (type == "text")
        return std::make_unique<DataTextItem>();
    if (type == "memo")
        return std::make_unique<MemoItem>();
    if (type == "sysvar")
        return std::make_unique<SystemVariableItem>();
    if (type == "aggregate")
        return std::make_unique<AggregateItem>();
    if (type == "image")
        return std::make_unique<ImageItem>();
    if (type == "shape")
        return std::make_unique<ShapeItem>();
    if (type == "barcode")
        return std::make_unique<BarcodeItem>();
    // Null leaves the reaction to the caller; loadBand throws on it.
    return nullptr;
}

} // namespace report
