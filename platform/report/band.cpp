/*
 * Builds the tree of bands and holds the items placed on them. Sub-details, header and footer
 * receive their parent and report pointers when they are created, while an item's band pointer is
 * set on adding and cleared on taking it out. The band owns these objects through unique_ptr, so
 * the references it returns pass no ownership.
 */
#include "platform/report/band.h"
#include <algorithm>

namespace report {

Band::Band(BandKind kind, const QString& name)
    : kind(kind)
    , name(name)
{
}

Band::~Band() = default;

Band& Band::addSubDetail(const QString& name, db::Dataset* ds)
{
    auto b = std::make_unique<Band>(BandKind::SubDetail, name);
    b->dataset = ds;
    b->parent_ = this;
    b->report_ = report_;
    subDetails_.push_back(std::move(b));
    return *subDetails_.back();
}

// Creates the band in an empty slot and later returns that same band. For a band named Items the
// header is named ItemsHeader; an unnamed band leaves it unnamed.
Band& Band::child(std::unique_ptr<Band>& slot, BandKind kind, const char* suffix)
{
    if (!slot) {
        slot = std::make_unique<Band>(kind, name.isEmpty() ? QString() : name + suffix);
        slot->parent_ = this;
        slot->report_ = report_;
    }
    return *slot;
}

Band& Band::header() { return child(header_, BandKind::SubDetailHeader, "Header"); }

Band& Band::footer() { return child(footer_, BandKind::SubDetailFooter, "Footer"); }

ReportItem& Band::addItem(std::unique_ptr<ReportItem> item)
{
    item->band_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

std::unique_ptr<ReportItem> Band::takeItem(ReportItem* item)
{
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
    // An item that is not on this band stays untouched and the caller gets null.
    if (it == items_.end())
        return nullptr;
    std::unique_ptr<ReportItem> out = std::move(*it);
    items_.erase(it);
    out->band_ = nullptr;
    return out;
}

// Ignores case; with duplicate names the item added first wins.
ReportItem* Band::findItem(const QString& name) const
{
    for (const auto& i : items_)
        if (i->name.compare(name, Qt::CaseInsensitive) == 0)
            return i.get();
    return nullptr;
}

double Band::itemsRight() const
{
    double r = 0;
    for (const auto& i : items_)
        r = std::max(r, i->right());
    return r;
}

Report* Band::report() const { return report_; }

} // namespace report
