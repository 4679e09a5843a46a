#include "platform/report/shape_item.h"
#include <QJsonObject>

namespace report {

namespace {
const char* const kShapeNames[] = {"hline", "vline", "diagonal", "rect"};
}

void ShapeItem::render(const RenderContext&, const QPointF& origin, std::vector<Primitive>& out) const
{
    const QRectF r(origin.x() + left, origin.y() + top, width, height);
    switch (shape) {
    case Shape::HorizontalLine:
        out.push_back(tagged(Primitive::makeLine(QLineF(r.left(), r.center().y(), r.right(), r.center().y()),
                                                 penWidth, color)));
        break;
    case Shape::VerticalLine:
        out.push_back(tagged(Primitive::makeLine(QLineF(r.center().x(), r.top(), r.center().x(), r.bottom()),
                                                 penWidth, color)));
        break;
    case Shape::Diagonal:
        out.push_back(tagged(Primitive::makeLine(QLineF(r.topLeft(), r.bottomRight()), penWidth, color)));
        break;
    case Shape::Rectangle:
        out.push_back(tagged(Primitive::makeRect(r, fill, penWidth, color)));
        break;
    }
}

void ShapeItem::save(QJsonObject& o) const
{
    ReportItem::save(o);
    o["shape"] = kShapeNames[int(shape)];
    o["penWidth"] = penWidth;
    if (color != Qt::black)
        o["color"] = color.name(QColor::HexArgb);
    if (fill.isValid())
        o["fill"] = fill.name(QColor::HexArgb);
}

void ShapeItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    ReportItem::load(o, resolve);
    const QString s = o.value("shape").toString();
    shape = Shape::Rectangle;
    for (int i = 0; i < int(std::size(kShapeNames)); ++i)
        if (s == kShapeNames[i])
            shape = Shape(i);
    penWidth = o.value("penWidth").toDouble(0.2);
    color = o.contains("color") ? QColor(o.value("color").toString()) : QColor(Qt::black);
    fill = o.contains("fill") ? QColor(o.value("fill").toString()) : QColor();
}

} // namespace report
