#pragma once
#include "platform/report/font_definition.h"
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

namespace report {

// One drawing element of a rendered page. Coordinates are millimetres from the page's top-left corner.
struct Primitive {
    enum class Kind { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    QRectF rect;              // text box, rectangle, image box; bounding box of a line
    QLineF line;              // lines only
    QString text;             // text runs: one line of text
    FontSpec font;            // text runs
    QColor color = Qt::black; // text colour, pen colour of lines and rectangles
    QColor fill;              // rectangles: fill (invalid = none)
    double penWidth = 0;      // mm; 0 on a rectangle draws no outline
    int align = 0;            // Qt::Alignment of a text run inside its rect
    bool justify = false;     // text runs: spread the words over the whole width
    bool clip = false;        // text runs: clip to rect
    bool smooth = true;       // images: smooth scaling
    QImage image;             // images
    QString item;             // name of the report item that produced it (empty for band fills)

    bool operator==(const Primitive& o) const;

    static Primitive makeText(const QRectF& rect, const QString& text, const FontSpec& font, int align,
                              const QColor& color = Qt::black);
    static Primitive makeLine(const QLineF& line, double penWidth, const QColor& color = Qt::black);
    static Primitive makeRect(const QRectF& rect, const QColor& fill, double penWidth = 0,
                              const QColor& pen = Qt::black);
    static Primitive makeImage(const QRectF& rect, const QImage& image, bool smooth = true);
};

} // namespace report
