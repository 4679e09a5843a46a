/*
 * Builds the text of a system variable from the render context and stores its kind by name. Page
 * number and page count go out as marks rather than figures.
 */
#include "platform/report/system_variable_item.h"
#include "platform/report/render_context.h"
#include "platform/report/report.h"
#include "platform/report/value_format.h"
#include <QJsonObject>

namespace report {

namespace {
// Indexed by the value of Kind, so a new kind needs its name at the same position.
const char* const kKindNames[] = {"page", "pages", "pageOfPages", "date", "time", "dateTime", "title", "record"};
}

QString SystemVariableItem::content(const RenderContext& ctx) const
{
    QString value;
    switch (kind) {
    case Kind::PageNumber: value = QString(kPageNumberMark); break;
    case Kind::PageCount: value = QString(kPageCountMark); break;
    case Kind::PageOfPages:
        // Each arg fills the lowest-numbered placeholder left, so the page mark goes to %1 and the
        // count mark to %2, wherever they stand in the pattern.
        value = (format.isEmpty() ? QStringLiteral("%1/%2") : format).arg(kPageNumberMark).arg(kPageCountMark);
        break;
    case Kind::Date:
        // Taken from the context, not the clock, so items rendered with the same printTime agree.
        value = ValueFormat::formatDateTime(ctx.printTime, format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format);
        break;
    case Kind::Time:
        value = ValueFormat::formatDateTime(ctx.printTime, format.isEmpty() ? QStringLiteral("hh:nn:ss") : format);
        break;
    case Kind::DateTime:
        value = ValueFormat::formatDateTime(ctx.printTime,
                                            format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : format);
        break;
    case Kind::ReportTitle: value = ctx.report ? ctx.report->title : QString(); break;
    case Kind::RecordNumber: value = QString::number(ctx.recordNumber); break;
    }
    // With text "No. " and record number 7 the result is "No. 7".
    return text + value;
}

void SystemVariableItem::save(QJsonObject& o) const
{
    TextItem::save(o);
    o["kind"] = kKindNames[int(kind)];
    if (!text.isEmpty())
        o["text"] = text;
    if (!format.isEmpty())
        o["format"] = format;
}

void SystemVariableItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    TextItem::load(o, resolve);
    // A missing or unknown name gives index 0, PageNumber.
    kind = Kind(nameIndex(kKindNames, int(std::size(kKindNames)), o.value("kind").toString()));
    text = o.value("text").toString();
    format = o.value("format").toString();
}

} // namespace report
