/*
 * Lays out a report by rendering each band into an Instance with band-relative coordinates and
 * placing it down the pages. Body bands pass through submit(), which holds them while a keep is
 * open, then place(), which holds headers until a band follows, then placeNow(), which breaks the
 * page and appends. Page headers, column headers and page footers skip that path: startPage() and
 * finishPage() append them directly. The position fields y_, freshTop_ and bodyBottom_ describe
 * the open page and are set anew by startPage().
 */
#include "platform/report/report_engine.h"
#include "platform/db/dataset.h"
#include "platform/report/aggregate_item.h"
#include "platform/report/band.h"
#include "platform/report/report.h"
#include <QStringList>

namespace report {

namespace {

constexpr double kEps = 1e-6;

void translate(Primitive& p, double dx, double dy)
{
    p.rect.translate(dx, dy);
    p.line.translate(dx, dy);
}

// Gives the outermost group whose key changed; that group and those inside it close and reopen.
// Keys (A, 1) and (A, 2) give 1, so only the inner group changes; equal keys give the size, so no
// group does.
size_t firstDifference(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!(a[i] == b[i]))
            return i;
    return a.size();
}

// Runs after layout: the text changes but its box keeps its size.
void replaceMark(Page& page, QChar mark, const QString& value)
{
    for (Primitive& p : page.primitives)
        if (p.kind == Primitive::Kind::Text && p.text.contains(mark))
            p.text.replace(mark, value);
}

// Fields pair up by position, and names without a partner are ignored: "A;B" against "X" compares
// only A with X. A field that is not found counts as no match.
bool keysMatch(db::Dataset& master, const QString& masterFields, db::Dataset& detail, const QString& detailFields)
{
    const QStringList m = masterFields.split(';', Qt::SkipEmptyParts);
    const QStringList d = detailFields.split(';', Qt::SkipEmptyParts);
    for (int i = 0; i < m.size() && i < d.size(); ++i) {
        db::Field* mf = master.findField(m[i].trimmed());
        db::Field* df = detail.findField(d[i].trimmed());
        if (!mf || !df || !(mf->value() == df->value()))
            return false;
    }
    return true;
}

} // namespace

ReportEngine::ReportEngine(Report& report)
    : r_(report)
{
}

Document ReportEngine::run()
{
    doc_ = Document();
    doc_.title = r_.title;
    // This flat list lets each record feed its aggregates without another walk over the bands.
    for (Band* b : r_.allBands())
        for (const auto& item : b->items())
            if (auto* agg = dynamic_cast<AggregateItem*>(item.get())) {
                agg->reset();
                aggregates_.push_back(agg);
            }
    base_.report = &r_;
    base_.printTime = r_.printDateTime.isValid() ? r_.printDateTime : QDateTime::currentDateTime();

    bool print = true;
    if (r_.beforePrint)
        r_.beforePrint(r_, print);
    // This return and the one for an empty dataset give a document without pages and skip
    // afterPrint.
    if (!print)
        return doc_;

    db::Dataset* ds = r_.dataset;
    const bool empty = ds && (!ds->active() || ds->isEmpty());
    if (empty && !r_.printIfEmpty)
        return doc_;

    startPage();
    if (Band* title = r_.band(BandKind::Title)) {
        Instance inst;
        if (renderBand(*title, ds, inst)) {
            // The title does not count as body, so a first group that asks for a new page stays
            // below it instead of leaving it alone on page one.
            inst.body = false;
            submit(std::move(inst));
        }
    }
    if (ds) {
        if (!empty)
            runMaster(ds);
    } else if (Band* detail = r_.band(BandKind::Detail)) {
        printRecord(*detail, nullptr);
    }
    if (Band* summary = r_.band(BandKind::Summary)) {
        Instance inst;
        if (renderBand(*summary, ds, inst))
            submit(std::move(inst));
    }
    // Headers that no band followed are still waiting here and would otherwise be lost.
    for (Instance& inst : linked_) {
        inst.keepWithNext = false;
        placeNow(inst);
    }
    linked_.clear();
    // A break still pending from newPageAfter is not carried out, so no blank page ends the
    // document.
    finishPage(true);

    // The count is known only now, so these marks stay in the text until every page is closed.
    const QString count = QString::number(doc_.pageCount());
    for (Page& p : doc_.pages)
        replaceMark(p, kPageCountMark, count);
    if (r_.afterPrint)
        r_.afterPrint(r_);
    return doc_;
}

// Returns false, leaving out untouched, when the band does not print. beforePrint may clear print
// or hide the band, so visible is read again after it; items are gathered later still, so the
// handler's changes to them take effect.
bool ReportEngine::renderBand(Band& band, db::Dataset* ds, Instance& out)
{
    bool print = band.visible && (!band.printWhen || band.printWhen());
    if (print && band.beforePrint)
        band.beforePrint(band, print);
    if (!print || !band.visible)
        return false;

    RenderContext ctx = base_;
    ctx.dataset = ds;
    ctx.recordNumber = currentRecord_;
    ctx.copy = band.copy();

    std::vector<ReportItem*> items;
    for (const auto& i : band.items())
        if (i->printable())
            items.push_back(i.get());

    // The band grows but never shrinks, and a stretching item keeps its distance to the bottom
    // edge: in a band of 10 mm, an item with top 2 and bottom 6 that needs 12 gives 2 + 12 + 4 =
    // 18.
    double height = band.height;
    for (ReportItem* i : items)
        if (i->stretches())
            height = std::max(height, i->top + i->neededHeight(ctx) + std::max(0.0, band.height - i->bottom()));

    out = Instance();
    out.height = height;
    out.newPageBefore = band.newPageBefore;
    out.newPageAfter = band.newPageAfter;
    out.atBottom = band.printAtBottom;
    // The fill comes first so that the items draw over it, and it covers the stretched height.
    if (band.color.isValid())
        out.primitives.push_back(Primitive::makeRect(QRectF(0, 0, r_.bandWidth(), height), band.color));
    for (ReportItem* i : items) {
        i->render(ctx, QPointF(0, 0), out.primitives);
        // The reset follows the rendering, so the value is printed before it is cleared.
        if (auto* agg = dynamic_cast<AggregateItem*>(i); agg && agg->resetAfterPrint)
            agg->reset();
    }
    if (band.afterPrint)
        band.afterPrint(band);
    return true;
}

void ReportEngine::submit(Instance inst)
{
    // The request goes to the next body band, so a group's page break survives even when its
    // header does not print.
    if (inst.body && newPageRequest_) {
        inst.newPageBefore = true;
        newPageRequest_ = false;
    }
    if (keepDepth_ > 0)
        kept_.push_back(std::move(inst));
    else
        place(std::move(inst));
}

// Waiting headers and the first band after them form one block: headers of 8 and 6 mm and a record
// of 5 mm move together as 19 mm.
void ReportEngine::place(Instance inst)
{
    if (inst.keepWithNext) {
        linked_.push_back(std::move(inst));
        return;
    }
    if (linked_.empty()) {
        placeNow(inst);
        return;
    }
    std::vector<Instance> block = std::move(linked_);
    linked_.clear();
    block.push_back(std::move(inst));
    placeBlock(block);
}

// Places bands that belong together: a block that does not fit the rest of the page but fits a page of its
// own starts a new page.
void ReportEngine::placeBlock(std::vector<Instance>& block)
{
    if (block.empty())
        return;
    // placeNow() still checks each band, so a block taller than a page breaks between its bands.
    breakBefore(block, 0);
    for (Instance& i : block)
        placeNow(i);
}

void ReportEngine::breakBefore(const std::vector<Instance>& block, double extra)
{
    ensurePage();
    // A break asked for by newPageAfter happens only when another band arrives, and not on a page
    // without body bands.
    if (breakPending_) {
        breakPending_ = false;
        if (bodyOnPage_ > 0)
            newPage();
    }
    double total = extra;
    for (const Instance& i : block)
        total += i.height;
    // With freshTop_ 30, bodyBottom_ 280 and y_ 250, a block of 40 starts a new page, while one of
    // 300 stays because no page could hold it. After a break bodyOnPage_ is 0, so placeNow() does
    // not break again for newPageBefore.
    if (block.front().newPageBefore && bodyOnPage_ > 0)
        newPage();
    else if (y_ + total > bodyBottom_ + kEps && y_ > freshTop_ + kEps && total <= bodyBottom_ - freshTop_ + kEps)
        newPage();
}

void ReportEngine::placeNow(Instance& inst)
{
    ensurePage();
    if (breakPending_) {
        breakPending_ = false;
        if (bodyOnPage_ > 0)
            newPage();
    }
    // The freshTop_ test keeps a band taller than the body from leaving an empty page before it;
    // it starts at the top and runs over. kEps lets a band that exactly fills the rest stay
    // despite rounding.
    if (inst.newPageBefore && bodyOnPage_ > 0)
        newPage();
    else if (y_ + inst.height > bodyBottom_ + kEps && y_ > freshTop_ + kEps)
        newPage();
    // With bodyBottom_ 280, a bottom band of 20 moves from 100 down to 260; when the body already
    // reaches lower, it simply follows.
    const double y = inst.atBottom ? std::max(y_, bodyBottom_ - inst.height) : y_;
    append(inst, y);
    y_ = y + inst.height;
    if (inst.body)
        ++bodyOnPage_;
    if (inst.newPageAfter)
        breakPending_ = true;
}

// y is a page coordinate that already includes the top margin; only the left margin is added. The
// primitives are moved out, so an instance can be appended once.
void ReportEngine::append(Instance& inst, double y)
{
    Page& page = doc_.pages.back();
    for (Primitive& p : inst.primitives) {
        translate(p, r_.page.leftMargin, y);
        page.primitives.push_back(std::move(p));
    }
    inst.primitives.clear();
}

// Only the outermost keep places its bands, so a kept group inside another one adds nothing. Every
// beginKeep() needs its endKeep(), or the bands stay in kept_.
void ReportEngine::endKeep()
{
    if (--keepDepth_ > 0)
        return;
    std::vector<Instance> block = std::move(kept_);
    kept_.clear();
    if (block.empty())
        return;
    // The whole kept block (with bands still waiting to be linked to it) moves to a new page when it does not
    // fit here but fits a page.
    double waiting = 0;
    for (const Instance& i : linked_)
        waiting += i.height;
    breakBefore(block, waiting);
    for (Instance& i : block)
        place(std::move(i));
}

void ReportEngine::ensurePage()
{
    if (!pageOpen_)
        startPage();
}

void ReportEngine::startPage()
{
    Page page;
    page.size = r_.page.size();
    doc_.pages.push_back(std::move(page));
    pageOpen_ = true;
    const int number = doc_.pageCount();
    y_ = r_.page.topMargin;
    bodyOnPage_ = 0;
    // The footer's design height is reserved on every page while it is visible, since a page does
    // not know at its start whether it will be the last. A 297 mm page with a 10 mm margin and a
    // 12 mm footer leaves bodyBottom_ at 275.
    double footer = 0;
    if (Band* f = r_.band(BandKind::PageFooter); f && f->visible)
        footer = f->height;
    bodyBottom_ = r_.page.height() - r_.page.bottomMargin - footer;

    db::Dataset* ds = r_.dataset;
    for (BandKind kind : {BandKind::PageHeader, BandKind::ColumnHeader}) {
        Band* b = r_.band(kind);
        if (!b || (kind == BandKind::PageHeader && number == 1 && !b->printOnFirstPage))
            continue;
        Instance inst;
        if (renderBand(*b, ds, inst)) {
            append(inst, y_);
            y_ += inst.height;
        }
    }
    // The body starts here; y_ still at this height means that nothing has been placed below the
    // headers.
    freshTop_ = y_;
}

void ReportEngine::finishPage(bool last)
{
    if (!pageOpen_)
        return;
    const int number = doc_.pageCount();
    Band* f = r_.band(BandKind::PageFooter);
    if (f && (number > 1 || f->printOnFirstPage) && (!last || f->printOnLastPage)) {
        Instance inst;
        if (renderBand(*f, r_.dataset, inst))
            append(inst, r_.page.height() - r_.page.bottomMargin - inst.height);
    }
    // Done after the footer is added, so marks in headers, body and footer are all replaced. The
    // open page is the last in the document, which makes the page count its number.
    replaceMark(doc_.pages.back(), kPageNumberMark, QString::number(number));
    pageOpen_ = false;
}

void ReportEngine::newPage()
{
    finishPage(false);
    startPage();
}

void ReportEngine::runMaster(db::Dataset* ds)
{
    const auto& groups = r_.groups();
    std::vector<std::vector<QVariant>> keys;
    // Closing a group needs the key of the next record, so a first pass stores the keys of all
    // records. The second pass matches them by position and relies on the same record order.
    if (!groups.empty()) {
        for (ds->first(); !ds->eof(); ds->next()) {
            std::vector<QVariant> k;
            for (const auto& g : groups)
                k.push_back(g->currentKey(ds));
            keys.push_back(std::move(k));
        }
    }
    Band* detail = r_.band(BandKind::Detail);
    size_t i = 0;
    for (ds->first(); !ds->eof(); ds->next(), ++i) {
        if (!groups.empty() && i < keys.size()) {
            const size_t open = i == 0 ? 0 : firstDifference(keys[i - 1], keys[i]);
            for (size_t g = open; g < groups.size(); ++g)
                openGroup(g);
        }
        // Without a detail band the records still have to reach the aggregates, for footers and
        // summary.
        if (detail)
            printRecord(*detail, ds);
        else
            for (AggregateItem* agg : aggregates_)
                if ((agg->dataset ? agg->dataset : r_.dataset) == ds)
                    agg->accumulate(*ds);
        if (!groups.empty() && i < keys.size()) {
            // The last record closes every group. The loop runs from the innermost outwards: three
            // groups with close 1 give 2, then 1. The dataset still stands on the group's last
            // record, so footers show its fields.
            const size_t close = i + 1 >= keys.size() ? 0 : firstDifference(keys[i], keys[i + 1]);
            for (size_t g = groups.size(); g-- > close;)
                closeGroup(g);
        }
    }
}

void ReportEngine::openGroup(size_t index)
{
    ReportGroup& g = *r_.groups()[index];
    // The keep opens before the header is rendered, so that the header belongs to the kept block.
    if (g.keepTogether)
        beginKeep();
    if (g.newPage)
        newPageRequest_ = true;
    if (Band* h = g.headerBand()) {
        Instance inst;
        if (renderBand(*h, r_.dataset, inst)) {
            inst.keepWithNext = true;
            submit(std::move(inst));
        }
    }
}

void ReportEngine::closeGroup(size_t index)
{
    ReportGroup& g = *r_.groups()[index];
    if (Band* f = g.footerBand()) {
        Instance inst;
        if (renderBand(*f, r_.dataset, inst))
            submit(std::move(inst));
    }
    if (g.keepTogether)
        endKeep();
}

void ReportEngine::printRecord(Band& band, db::Dataset* ds)
{
    // Accumulating before rendering lets a total in the band include the current record, once
    // however many copies print, and even when the band is suppressed.
    if (ds)
        for (AggregateItem* agg : aggregates_)
            if ((agg->dataset ? agg->dataset : r_.dataset) == ds)
                agg->accumulate(*ds);
    const int saved = currentRecord_;
    // Numbers run on per dataset for the whole rendering: three sub-records under one parent make
    // the next parent's first number 4. The saved value returns afterwards, so bands that follow
    // do not see a sub-detail's number.
    currentRecord_ = ++recordNumbers_[ds];
    if (band.keepTogether)
        beginKeep();
    // A count of 0 or less still prints once, and each copy is followed by its own run of the
    // sub-details.
    for (int c = 0; c < std::max(1, band.copies); ++c) {
        band.copy_ = c;
        Instance inst;
        if (renderBand(band, ds, inst))
            submit(std::move(inst));
        for (const auto& sub : band.subDetails())
            runSubDetail(*sub, ds);
    }
    band.copy_ = 0;
    if (band.keepTogether)
        endKeep();
    currentRecord_ = saved;
}

// Scans the whole dataset for each parent record and prints the matches; without master fields
// every record prints under every parent. The scan leaves the dataset at its end.
void ReportEngine::runSubDetail(Band& sub, db::Dataset* parentDs)
{
    db::Dataset* ds = sub.dataset;
    auto printHeader = [&] {
        if (Band* h = sub.headerBand()) {
            Instance inst;
            if (renderBand(*h, ds, inst)) {
                inst.keepWithNext = true;
                submit(std::move(inst));
            }
        }
    };
    auto printFooter = [&] {
        if (Band* f = sub.footerBand()) {
            Instance inst;
            if (renderBand(*f, ds, inst))
                submit(std::move(inst));
        }
    };
    if (!ds) {
        printHeader();
        printRecord(sub, nullptr);
        printFooter();
        return;
    }
    bool any = false;
    if (ds->active()) {
        const bool keyed = !sub.masterFields.isEmpty() && parentDs;
        for (ds->first(); !ds->eof(); ds->next()) {
            if (keyed && !keysMatch(*parentDs, sub.masterFields, *ds, sub.detailFields))
                continue;
            // Waiting for the first match avoids a header over nothing and renders it with the
            // dataset on that record.
            if (!any)
                printHeader();
            any = true;
            printRecord(sub, ds);
        }
    }
    // For an empty set, printHeaderWhenEmpty brings both header and footer.
    if (!any && sub.printHeaderWhenEmpty)
        printHeader();
    if (any || sub.printHeaderWhenEmpty)
        printFooter();
}

} // namespace report
