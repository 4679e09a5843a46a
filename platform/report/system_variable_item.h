#pragma once
#include "platform/report/text_item.h"

namespace report {

// Page number and count, print date and time, report title, record number; text is printed before the value.
// format: for dates and times a date format ("dd/mm/yyyy", "hh:nn:ss"); for PageOfPages a pattern with %1
// (page) and %2 (count), "%1/%2" when empty.
class SystemVariableItem : public TextItem {
public:
    enum class Kind { PageNumber, PageCount, PageOfPages, Date, Time, DateTime, ReportTitle, RecordNumber };

    explicit SystemVariableItem(const QString& name = {}, Kind kind = Kind::PageNumber, const QString& text = {})
        : TextItem(name)
        , kind(kind)
        , text(text)
    {
    }
    QString type() const override { return "sysvar"; }

    Kind kind;
    QString text;
    QString format;

    QString content(const RenderContext& ctx) const override;
    void save(QJsonObject& o) const override;
    void load(const QJsonObject& o, const DatasetResolver& resolve) override;
};

} // namespace report
