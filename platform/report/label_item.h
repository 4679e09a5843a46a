#pragma once
#include "platform/report/text_item.h"

namespace report {

// A fixed text (caption); before-print handlers may change it.
class LabelItem : public TextItem {
public:
    explicit LabelItem(const QString& name = {}, const QString& text = {})
        : TextItem(name)
        , text(text)
    {
    }
    QString type() const override { return "label"; }

    QString text;

    QString content(const RenderContext&) const override { return text; }
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;
};

} // namespace report
