/*
 * Keeps running figures over the records it is given and prints the one its function selects.
 * accumulate takes one record at a time, reset clears the figures, and value only reads them. Each
 * non-null field value updates count, sum, minimum and maximum whatever the function is, so the
 * choice is made on reading.
 */
#include "platform/report/aggregate_item.h"
#include "platform/db/dataset.h"
#include "platform/report/value_format.h"
#include <QJsonObject>

namespace report {

namespace {
// Indexed by Function, so the order has to follow the enum; save and load both depend on it.
const char* const kFunctionNames[] = {"sum", "count", "average", "min", "max"};

// Values that cannot be ordered count as not less, so they do not replace a minimum or maximum.
bool less(const QVariant& a, const QVariant& b) { return QVariant::compare(a, b) == QPartialOrdering::Less; }
} // namespace

void AggregateItem::reset()
{
    count_ = 0;
    sum_ = 0;
    min_ = max_ = QVariant();
}

void AggregateItem::accumulate(db::Dataset& ds)
{
    if (field.isEmpty()) {
        ++count_;
        return;
    }
    db::Field* f = ds.findField(field);
    // A null is left out of the average's divisor too: 10, null and 20 give 30 / 2 = 15.
    if (!f || f->isNull())
        return;
    ++count_;
    sum_ += f->asFloat();
    const QVariant v = f->value();
    if (!min_.isValid() || less(v, min_))
        min_ = v;
    if (!max_.isValid() || less(max_, v))
        max_ = v;
}

QVariant AggregateItem::value() const
{
    switch (function) {
    case Function::Count: return QVariant(count_);
    case Function::Sum: return count_ ? QVariant(sum_) : QVariant();
    case Function::Average: return count_ ? QVariant(sum_ / count_) : QVariant();
    case Function::Min: return min_;
    case Function::Max: return max_;
    }
    return {};
}

QString AggregateItem::content(const RenderContext&) const { return ValueFormat::format(value(), displayFormat); }

void AggregateItem::save(QJsonObject& o) const
{
    TextItem::save(o);
    o["function"] = kFunctionNames[int(function)];
    if (!field.isEmpty())
        o["field"] = field;
    if (!displayFormat.isEmpty())
        o["displayFormat"] = displayFormat;
    saveDataset(o, dataset);
    o["resetAfterPrint"] = resetAfterPrint;
}

void AggregateItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    TextItem::load(o, resolve);
    function = Function(nameIndex(kFunctionNames, int(std::size(kFunctionNames)), o.value("function").toString()));
    field = o.value("field").toString();
    displayFormat = o.value("displayFormat").toString();
    dataset = loadDataset(o, resolve);
    // A missing key means true, the member's default.
    resetAfterPrint = o.value("resetAfterPrint").toBool(true);
}

} // namespace report
