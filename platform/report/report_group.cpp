#include "platform/report/report_group.h"
#include "platform/db/dataset.h"
#include "platform/report/band.h"
#include "platform/report/report.h"

namespace report {

ReportGroup::ReportGroup(const QString& name, const QString& field) : name(name), field(field) {}

ReportGroup::~ReportGroup() = default;

Band& ReportGroup::header()
{
    if (!header_) {
        header_ = std::make_unique<Band>(BandKind::GroupHeader, name + "Header");
        if (report_)
            report_->adopt(*header_);
    }
    return *header_;
}

Band& ReportGroup::footer()
{
    if (!footer_) {
        footer_ = std::make_unique<Band>(BandKind::GroupFooter, name + "Footer");
        if (report_)
            report_->adopt(*footer_);
    }
    return *footer_;
}

QVariant ReportGroup::currentKey(db::Dataset* ds) const
{
    if (key)
        return key();
    if (!ds || field.isEmpty())
        return {};
    db::Field* f = ds->findField(field);
    return f ? f->value() : QVariant();
}

} // namespace report
