/*
 * Draws a line or a rectangle from the item's box and stores the shape by name. The box is moved
 * by the band's origin, and each shape adds one primitive tagged with the item's name.
 */
#include "platform/report/shape_item.h"
#include <QJsonObject>

namespace report {

namespace {
// Indexed by the value of Shape, so both orders must match.
const char* const kShapeNames[] = {"hline", "vline", "diagonal", "rect"};
}

void ShapeItem::render(const RenderContext&, const QPointF& origin, std::vector<Primitive>& out) const
{
    // With origin (10, 50), left 5, top 2, width 20 and height 4, a horizontal line runs from x 15
    // to 35 at y 54.
    const QRectF r(origin.x() + left, origin.y() + top, width, height);
    switch (shape) {
    case Shape::HorizontalLine:
        out.push_back(
            tagged(Primitive::makeLine(QLineF(r.left(), r.center().y(), r.right(), r.center().y()), penWidth, color)));
        break;
    case Shape::VerticalLine:
        out.push_back(
            tagged(Primitive::makeLine(QLineF(r.center().x(), r.top(), r.center().x(), r.bottom()), penWidth, color)));
        break;
    case Shape::Diagonal:
        out.push_back(tagged(Primitive::makeLine(QLineF(r.topLeft(), r.bottomRight()), penWidth, color)));
        break;
    case Shape::Rectangle: out.push_back(tagged(Primitive::makeRect(r, fill, penWidth, color))); break;
    }
}

void ShapeItem::save(QJsonObject& o) const
{
    ReportItem::save(o);
    o["shape"] = kShapeNames[int(shape)];
    o["penWidth"] = penWidth;
    saveColor(o, "color", color, Qt::black);
    // The default is an invalid colour, so a shape without fill stores no key.
    saveColor(o, "fill", fill, QColor());
}

void ShapeItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    ReportItem::load(o, resolve);
    // A missing or unknown name gives a rectangle.
    shape =
        Shape(nameIndex(kShapeNames, int(std::size(kShapeNames)), o.value("shape").toString(), int(Shape::Rectangle)));
    penWidth = o.value("penWidth").toDouble(0.2);
    color = loadColor(o, "color", Qt::black);
    fill = loadColor(o, "fill", QColor());
}

} // namespace report
