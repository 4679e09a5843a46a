/*
 * Builds drawing elements and compares them. Each factory sets the fields its kind needs and
 * leaves the rest at their defaults; equality still tests every field, so two lines that differ
 * only in their text are unequal.
 */
#include "platform/report/primitive.h"
#include <cmath>

namespace report {

namespace {
// The tolerance is absolute, in the unit of the values: 10 and 10.0000005 are equal, 10 and
// 10.00001 are not.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }
bool near(const QRectF& a, const QRectF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}
// End points are compared in order, so a line and the same line drawn backwards differ.
bool near(const QLineF& a, const QLineF& b)
{
    return near(a.x1(), b.x1()) && near(a.y1(), b.y1()) && near(a.x2(), b.x2()) && near(a.y2(), b.y2());
}
} // namespace

bool Primitive::operator==(const Primitive& o) const
{
    return kind == o.kind && near(rect, o.rect) && near(line, o.line) && text == o.text && font == o.font
           && color == o.color && fill == o.fill && near(penWidth, o.penWidth) && align == o.align
           && justify == o.justify && clip == o.clip && smooth == o.smooth && image == o.image && item == o.item;
}

Primitive Primitive::makeText(const QRectF& rect, const QString& text, const FontSpec& font, int align,
                              const QColor& color)
{
    Primitive p;
    p.kind = Kind::Text;
    p.rect = rect;
    p.text = text;
    p.font = font;
    p.align = align;
    p.color = color;
    return p;
}

Primitive Primitive::makeLine(const QLineF& line, double penWidth, const QColor& color)
{
    Primitive p;
    p.kind = Kind::Line;
    p.line = line;
    // normalized() turns negative extents round: a line from (10, 5) to (2, 5) gives x 2, width 8,
    // height 0.
    p.rect = QRectF(line.p1(), line.p2()).normalized();
    p.penWidth = penWidth;
    p.color = color;
    return p;
}

Primitive Primitive::makeRect(const QRectF& rect, const QColor& fill, double penWidth, const QColor& pen)
{
    Primitive p;
    p.kind = Kind::Rect;
    p.rect = rect;
    p.fill = fill;
    p.penWidth = penWidth;
    p.color = pen;
    return p;
}

Primitive Primitive::makeImage(const QRectF& rect, const QImage& image, bool smooth)
{
    Primitive p;
    p.kind = Kind::Image;
    p.rect = rect;
    p.image = image;
    p.smooth = smooth;
    return p;
}

} // namespace report
