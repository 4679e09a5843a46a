#include "platform/report/report_item.h"
#include "platform/report/aggregate_item.h"
#include "platform/report/barcode_item.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include <QJsonObject>

namespace report {

ReportItem::ReportItem(const QString& name) : name(name) {}

ReportItem::~ReportItem() = default;

void ReportItem::save(QJsonObject& o) const
{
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
    width = o.value("width").toDouble(width);
    height = o.value("height").toDouble(height);
    visible = o.value("visible").toBool(true);
}

std::unique_ptr<ReportItem> ReportItem::create(const QString& type)
{
    if (type == "label") return std::make_unique<LabelItem>();
    if (type == "text") return std::make_unique<DataTextItem>();
    if (type == "memo") return std::make_unique<MemoItem>();
    if (type == "sysvar") return std::make_unique<SystemVariableItem>();
    if (type == "aggregate") return std::make_unique<AggregateItem>();
    if (type == "image") return std::make_unique<ImageItem>();
    if (type == "shape") return std::make_unique<ShapeItem>();
    if (type == "barcode") return std::make_unique<BarcodeItem>();
    return nullptr;
}

} // namespace report
