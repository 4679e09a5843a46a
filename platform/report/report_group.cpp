/*
 * Creates a group's header and footer bands when they are first asked for, and reads the key that
 * tells one group from the next.
 */
#include "platform/report/report_group.h"
#include "platform/db/dataset.h"
#include "platform/report/band.h"
#include "platform/report/report.h"

namespace report {

ReportGroup::ReportGroup(const QString& name, const QString& field)
    : name(name)
    , field(field)
{
}

ReportGroup::~ReportGroup() = default;

Band& ReportGroup::band(std::unique_ptr<Band>& slot, BandKind kind, const char* suffix)
{
    // Later calls return the same band. Without a report the new band stays unadopted here.
    if (!slot) {
        slot = std::make_unique<Band>(kind, name + suffix);
        if (report_)
            report_->adopt(*slot);
    }
    return *slot;
}

Band& ReportGroup::header() { return band(header_, BandKind::GroupHeader, "Header"); }

Band& ReportGroup::footer() { return band(footer_, BandKind::GroupFooter, "Footer"); }

QVariant ReportGroup::currentKey(db::Dataset* ds) const
{
    // A key function takes precedence over field and runs even when ds is null.
    if (key)
        return key();
    if (!ds || field.isEmpty())
        return {};
    db::Field* f = ds->findField(field);
    return f ? f->value() : QVariant();
}

} // namespace report
