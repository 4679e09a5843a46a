/*
 * Owns a report's bands and groups, finds them by kind or name, and leaves the layout to a
 * ReportEngine. The fixed bands sit in slots that ensure() fills on first use, while band() only
 * looks. Name searches walk allBands(), so its order decides which of several equal names is
 * found.
 */
#include "platform/report/report.h"
#include "platform/report/report_engine.h"
#include <stdexcept>

namespace report {

namespace {
// Index into bands_, so results must stay below its size of 6; -1 marks a kind the report holds no
// slot for.
int slot(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return 0;
    case BandKind::PageHeader: return 1;
    case BandKind::ColumnHeader: return 2;
    case BandKind::Detail: return 3;
    case BandKind::Summary: return 4;
    case BandKind::PageFooter: return 5;
    default: return -1;
    }
}

const char* defaultName(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return "Title";
    case BandKind::PageHeader: return "PageHeader";
    case BandKind::ColumnHeader: return "ColumnHeader";
    case BandKind::Detail: return "Detail";
    case BandKind::Summary: return "Summary";
    case BandKind::PageFooter: return "PageFooter";
    default: return "";
    }
}

// Accepts null so that allBands() can pass absent bands. A detail D with a sub-detail S that has
// header H and footer F gives D, H, S, F; sub-details nested in S come between S and F.
void collect(Band* b, std::vector<Band*>& out)
{
    if (!b)
        return;
    out.push_back(b);
    for (const auto& sd : b->subDetails()) {
        if (sd->headerBand())
            out.push_back(sd->headerBand());
        collect(sd.get(), out);
        if (sd->footerBand())
            out.push_back(sd->footerBand());
    }
}
} // namespace

Report::Report(const QString& name)
    : name(name)
{
}

Report::~Report() = default;

// Creates the band when it is missing, so even reading through pageHeader() adds one to the
// report. Use band() to test for presence.
Band& Report::ensure(BandKind kind)
{
    const int s = slot(kind);
    if (s < 0)
        throw std::logic_error("a report has no band of this kind of its own");
    auto& b = bands_[s];
    if (!b) {
        b = std::make_unique<Band>(kind, defaultName(kind));
        adopt(*b);
    }
    return *b;
}

// Goes down the tree so that bands attached below also point to this report.
void Report::adopt(Band& band)
{
    band.report_ = this;
    for (const auto& sd : band.subDetails_)
        adopt(*sd);
    if (band.header_)
        adopt(*band.header_);
    if (band.footer_)
        adopt(*band.footer_);
}

Band* Report::band(BandKind kind) const
{
    const int s = slot(kind);
    return s < 0 ? nullptr : bands_[s].get();
}

ReportGroup& Report::addGroup(const QString& name, const QString& field)
{
    // Groups are held by pointer, so the returned reference stays valid when the vector grows.
    groups_.push_back(std::make_unique<ReportGroup>(name, field));
    groups_.back()->report_ = this;
    return *groups_.back();
}

ReportGroup* Report::findGroup(const QString& name) const
{
    for (const auto& g : groups_)
        if (g->name.compare(name, Qt::CaseInsensitive) == 0)
            return g.get();
    return nullptr;
}

// Footers run in reverse because groups nest: groups A and B give header A, header B, detail,
// footer B, footer A.
std::vector<Band*> Report::allBands() const
{
    std::vector<Band*> out;
    collect(band(BandKind::PageHeader), out);
    collect(band(BandKind::Title), out);
    collect(band(BandKind::ColumnHeader), out);
    for (const auto& g : groups_)
        collect(g->headerBand(), out);
    collect(band(BandKind::Detail), out);
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        collect((*it)->footerBand(), out);
    collect(band(BandKind::Summary), out);
    collect(band(BandKind::PageFooter), out);
    return out;
}

Band* Report::findBand(const QString& name) const
{
    for (Band* b : allBands())
        if (b->name.compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

ReportItem* Report::findItem(const QString& name) const
{
    for (Band* b : allBands())
        if (ReportItem* i = b->findItem(name))
            return i;
    return nullptr;
}

// A new engine for each call keeps layout state from one rendering out of the next.
Document Report::render() { return ReportEngine(*this).run(); }

} // namespace report
