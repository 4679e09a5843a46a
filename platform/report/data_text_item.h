#pragma once
#include "platform/report/text_item.h"

namespace report {

// The value of a field of a dataset (the band's own when dataset is null), shown with displayFormat or,
// without one, with the field's display text. A field the dataset lacks prints nothing.
class DataTextItem : public TextItem {
public:
    explicit DataTextItem(const QString& name = {}, const QString& field = {})
        : TextItem(name)
        , field(field)
    {
    }
    QString type() const override { return "text"; }

    QString field;
    QString displayFormat;
    db::Dataset* dataset = nullptr;

    QString content(const RenderContext& ctx) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;
};

} // namespace report
