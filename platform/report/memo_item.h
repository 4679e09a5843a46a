#pragma once
#include "platform/report/text_item.h"
#include <QStringList>

namespace report {

// Text of several lines that wraps at the item's width: fixed lines, or the text of a field when field is
// set. Wraps by default; maxLines and stretch as in TextItem.
class MemoItem : public TextItem {
public:
    explicit MemoItem(const QString& name = {});
    QString type() const override { return "memo"; }

    QStringList lines;
    QString field;
    db::Dataset* dataset = nullptr;

    QString content(const RenderContext& ctx) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;
};

} // namespace report
