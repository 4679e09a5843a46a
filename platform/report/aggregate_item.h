#pragma once
#include "platform/report/text_item.h"
#include <QVariant>

namespace report {

// A sum, count, average, minimum or maximum over the records of a dataset (the report's when dataset is
// null). Every record the report goes through is counted, before its detail band prints, so the item shows
// a running value in the detail band and the total in a group footer or the summary. With resetAfterPrint
// the value starts again after the item has printed (a group footer's total per group).
// Count without a field counts records; with a field, the records whose field is not null.
class AggregateItem : public TextItem {
public:
    enum class Function { Sum, Count, Average, Min, Max };

    explicit AggregateItem(const QString& name = {}, Function function = Function::Sum, const QString& field = {})
        : TextItem(name)
        , function(function)
        , field(field)
    {
    }
    QString type() const override { return "aggregate"; }

    Function function;
    QString field;
    QString displayFormat;
    db::Dataset* dataset = nullptr;
    bool resetAfterPrint = true;

    void reset();
    void accumulate(db::Dataset& ds);
    QVariant value() const; // null before the first value (0 for a count)

    QString content(const RenderContext& ctx) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;

private:
    qint64 count_ = 0;
    double sum_ = 0;
    QVariant min_, max_;
};

} // namespace report
