/*
 * Holds the paper table and converts the page settings to and from JSON. Paper measures are kept
 * in portrait form, and size() swaps them for landscape, so the width, height and printable area
 * derived from it follow the orientation without changing the stored values.
 */
#include "platform/report/page_setup.h"
#include <QJsonObject>

namespace report {

namespace {
struct Paper {
    const char* name;
    double w, h;
};
const Paper kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};
} // namespace

bool PageSetup::setPaper(const QString& name)
{
    for (const Paper& p : kPapers) {
        if (name.compare(p.name, Qt::CaseInsensitive) == 0) {
            // Stores the table's spelling, so "a4" becomes "A4".
            paper = p.name;
            paperWidth = p.w;
            paperHeight = p.h;
            return true;
        }
    }
    return false;
}

void PageSetup::setCustomSize(double w, double h)
{
    paper = QStringLiteral("Custom");
    paperWidth = w;
    paperHeight = h;
}

void PageSetup::setMargins(double l, double t, double r, double b)
{
    leftMargin = l;
    topMargin = t;
    rightMargin = r;
    bottomMargin = b;
}

QSizeF PageSetup::size() const
{
    // A4 in landscape gives 297 x 210 mm while paperWidth stays 210.
    return orientation == Orientation::Portrait ? QSizeF(paperWidth, paperHeight) : QSizeF(paperHeight, paperWidth);
}

QJsonObject PageSetup::toJson() const
{
    QJsonObject o;
    o["paper"] = paper;
    o["width"] = paperWidth;
    o["height"] = paperHeight;
    o["orientation"] = orientation == Orientation::Portrait ? "portrait" : "landscape";
    o["margins"] =
        QJsonObject{{"left", leftMargin}, {"top", topMargin}, {"right", rightMargin}, {"bottom", bottomMargin}};
    return o;
}

PageSetup PageSetup::fromJson(const QJsonObject& o)
{
    PageSetup p;
    // A missing name means A4. A name outside the table, such as "Custom", is kept as it is, with
    // the default A4 measures until the next lines read its own.
    if (!p.setPaper(o.value("paper").toString("A4")))
        p.paper = o.value("paper").toString();
    // Must follow setPaper, which would overwrite the stored measures. A missing one keeps the
    // size of the named paper.
    p.paperWidth = o.value("width").toDouble(p.paperWidth);
    p.paperHeight = o.value("height").toDouble(p.paperHeight);
    // Anything but "landscape" loads as portrait.
    p.orientation = o.value("orientation").toString() == "landscape" ? Orientation::Landscape : Orientation::Portrait;
    const QJsonObject m = o.value("margins").toObject();
    // A missing margin keeps its default of 10 mm.
    p.leftMargin = m.value("left").toDouble(p.leftMargin);
    p.topMargin = m.value("top").toDouble(p.topMargin);
    p.rightMargin = m.value("right").toDouble(p.rightMargin);
    p.bottomMargin = m.value("bottom").toDouble(p.bottomMargin);
    return p;
}

} // namespace report
