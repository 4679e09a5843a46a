/*
 * Converts a report definition to JSON and back. Saving writes the report's own bands and then its
 * groups, passing each band through saveBand, which calls itself for sub-details; loading follows
 * the same order and fills bands obtained from the report through loadBand. Most band settings are
 * written only when they differ from what loading assumes for a missing key, so the defaults on
 * the two sides must stay in step. Errors in the stored form surface as std::runtime_error.
 */
#include "platform/report/report_json.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace report {

namespace {

// Drives both save and load. The strings are part of the stored format: after renaming one, load
// would skip that band in reports stored earlier. A new kind needs a row here and also a case in
// load's switch, whose default goes to the page footer.
const std::pair<BandKind, const char*> kReportBands[] = {
    {BandKind::Title, "title"},   {BandKind::PageHeader, "pageHeader"}, {BandKind::ColumnHeader, "columnHeader"},
    {BandKind::Detail, "detail"}, {BandKind::Summary, "summary"},       {BandKind::PageFooter, "pageFooter"}};

// Writes the band with its items and, recursively, its sub-details. Header and footer are added by
// the caller, because they belong to a sub-detail or a group.
QJsonObject saveBand(const Band& b)
{
    QJsonObject o;
    o["name"] = b.name;
    o["height"] = b.height;
    // An unset colour gets no key, and loadBand turns the missing key back into an invalid QColor.
    if (b.color.isValid())
        o["color"] = b.color.name(QColor::HexArgb);
    if (!b.visible)
        o["visible"] = false;
    if (b.newPageBefore)
        o["newPageBefore"] = true;
    if (b.newPageAfter)
        o["newPageAfter"] = true;
    if (b.keepTogether)
        o["keepTogether"] = true;
    if (b.printAtBottom)
        o["printAtBottom"] = true;
    if (!b.printOnFirstPage)
        o["printOnFirstPage"] = false;
    if (!b.printOnLastPage)
        o["printOnLastPage"] = false;
    if (b.copies != 1)
        o["copies"] = b.copies;
    if (b.dataset)
        o["dataset"] = b.dataset->name;
    if (!b.masterFields.isEmpty())
        o["masterFields"] = b.masterFields;
    if (!b.detailFields.isEmpty())
        o["detailFields"] = b.detailFields;
    if (b.printHeaderWhenEmpty)
        o["printHeaderWhenEmpty"] = true;
    QJsonArray items;
    // The array keeps the order of the items, and loadBand adds them back in that order.
    for (const auto& i : b.items()) {
        QJsonObject io;
        i->save(io);
        items.append(io);
    }
    o["items"] = items;
    if (!b.subDetails().empty()) {
        QJsonArray subs;
        for (const auto& sd : b.subDetails()) {
            QJsonObject so = saveBand(*sd);
            // Nested in the sub-detail's own object, where loadBand looks for it beside the band
            // settings.
            if (sd->headerBand())
                so["header"] = saveBand(*sd->headerBand());
            if (sd->footerBand())
                so["footer"] = saveBand(*sd->footerBand());
            subs.append(so);
        }
        o["subDetails"] = subs;
    }
    return o;
}

// Fills a band that already exists. A missing name or height keeps the band's current value, while
// the other settings fall back to their defaults. Items and sub-details are added without clearing
// the band first, so b is expected to be new.
void loadBand(Band& b, const QJsonObject& o, const DatasetResolver& resolve)
{
    b.name = o.value("name").toString(b.name);
    b.height = o.value("height").toDouble(b.height);
    b.color = o.contains("color") ? QColor(o.value("color").toString()) : QColor();
    b.visible = o.value("visible").toBool(true);
    b.newPageBefore = o.value("newPageBefore").toBool();
    b.newPageAfter = o.value("newPageAfter").toBool();
    b.keepTogether = o.value("keepTogether").toBool();
    b.printAtBottom = o.value("printAtBottom").toBool();
    b.printOnFirstPage = o.value("printOnFirstPage").toBool(true);
    b.printOnLastPage = o.value("printOnLastPage").toBool(true);
    b.copies = o.value("copies").toInt(1);
    const QString ds = o.value("dataset").toString();
    // A name the resolver answers with null is not an error here; the band is then left without a
    // dataset.
    b.dataset = ds.isEmpty() || !resolve ? nullptr : resolve(ds);
    b.masterFields = o.value("masterFields").toString();
    b.detailFields = o.value("detailFields").toString();
    b.printHeaderWhenEmpty = o.value("printHeaderWhenEmpty").toBool();
    for (const auto& v : o.value("items").toArray()) {
        const QJsonObject io = v.toObject();
        std::unique_ptr<ReportItem> item = ReportItem::create(io.value("type").toString());
        // An unknown kind stops the whole load. Skipping the item would lose it without notice at
        // the next save.
        if (!item)
            throw std::runtime_error("unknown report item type: " + io.value("type").toString().toStdString());
        // Must come before the move, which leaves item null.
        item->load(io, resolve);
        b.addItem(std::move(item));
    }
    for (const auto& v : o.value("subDetails").toArray()) {
        const QJsonObject so = v.toObject();
        // The band is created first and then filled in place, so the recursion handles sub-details
        // at any depth.
        Band& sd = b.addSubDetail(so.value("name").toString());
        loadBand(sd, so, resolve);
        // header() is called only for a stored header, so a sub-detail saved without one is not
        // given one here.
        if (so.contains("header"))
            loadBand(sd.header(), so.value("header").toObject(), resolve);
        if (so.contains("footer"))
            loadBand(sd.footer(), so.value("footer").toObject(), resolve);
    }
}

} // namespace

QJsonObject ReportJson::save(const Report& r)
{
    QJsonObject o;
    o["format"] = "report";
    o["version"] = 1;
    o["name"] = r.name;
    o["title"] = r.title;
    o["printIfEmpty"] = r.printIfEmpty;
    if (r.dataset)
        o["dataset"] = r.dataset->name;
    o["page"] = r.page.toJson();
    QJsonObject bands;
    // A band the report does not have gets no key, and load then skips it.
    for (const auto& [kind, key] : kReportBands)
        if (Band* b = r.band(kind))
            bands[key] = saveBand(*b);
    o["bands"] = bands;
    QJsonArray groups;
    // The order is significant: the first group is the outermost, and load adds the groups in
    // array order.
    for (const auto& g : r.groups()) {
        QJsonObject go;
        go["name"] = g->name;
        go["field"] = g->field;
        if (g->newPage)
            go["newPage"] = true;
        if (g->keepTogether)
            go["keepTogether"] = true;
        // headerBand() only looks, whereas header() would create the band, and saving must not
        // change the report.
        if (g->headerBand())
            go["header"] = saveBand(*g->headerBand());
        if (g->footerBand())
            go["footer"] = saveBand(*g->footerBand());
        groups.append(go);
    }
    o["groups"] = groups;
    return o;
}

QByteArray ReportJson::toBytes(const Report& r) { return QJsonDocument(save(r)).toJson(QJsonDocument::Indented); }

std::unique_ptr<Report> ReportJson::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    // A missing format key reads as an empty string and is rejected too, before any part of the
    // report is built.
    if (o.value("format").toString() != "report")
        throw std::runtime_error("not a stored report");
    // Owned from the start, so a half-loaded report is freed when loadBand throws.
    auto r = std::make_unique<Report>(o.value("name").toString());
    r->title = o.value("title").toString();
    r->printIfEmpty = o.value("printIfEmpty").toBool(true);
    const QString ds = o.value("dataset").toString();
    r->dataset = ds.isEmpty() || !resolve ? nullptr : resolve(ds);
    r->page = PageSetup::fromJson(o.value("page").toObject());
    const QJsonObject bands = o.value("bands").toObject();
    for (const auto& [kind, key] : kReportBands) {
        // Tested before the switch, so the accessors are called only for bands that were stored.
        if (!bands.contains(key))
            continue;
        Band* b = nullptr;
        switch (kind) {
        case BandKind::Title: b = &r->titleBand(); break;
        case BandKind::PageHeader: b = &r->pageHeader(); break;
        case BandKind::ColumnHeader: b = &r->columnHeader(); break;
        case BandKind::Detail: b = &r->detail(); break;
        case BandKind::Summary: b = &r->summary(); break;
        // PageFooter is the one kind in the table without a case of its own.
        default: b = &r->pageFooter(); break;
        }
        loadBand(*b, bands.value(key).toObject(), resolve);
    }
    for (const auto& v : o.value("groups").toArray()) {
        const QJsonObject go = v.toObject();
        // The group comes from the report, not from a local object, so its bands are created
        // through the group the report holds.
        ReportGroup& g = r->addGroup(go.value("name").toString(), go.value("field").toString());
        g.newPage = go.value("newPage").toBool();
        g.keepTogether = go.value("keepTogether").toBool();
        if (go.contains("header"))
            loadBand(g.header(), go.value("header").toObject(), resolve);
        if (go.contains("footer"))
            loadBand(g.footer(), go.value("footer").toObject(), resolve);
    }
    return r;
}

std::unique_ptr<Report> ReportJson::fromBytes(const QByteArray& bytes, const DatasetResolver& resolve)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // A top-level array parses without an error, so the document must also be checked for being an
    // object.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("stored report is not valid JSON: " + err.errorString().toStdString());
    return load(doc.object(), resolve);
}

} // namespace report
