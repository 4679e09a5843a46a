/*
 * Draws the primitives of a page in their stored order, so later ones cover earlier ones. paint
 * scales the painter to millimetres, and text gets a second scale, inside its own save and
 * restore, down to the 1/720 inch units of the layout. The painter returns to its caller with the
 * state it came with.
 */
#include "platform/report/page_painter.h"
#include "platform/report/page.h"
#include <QFontMetricsF>
#include <QPainter>

namespace report {

namespace {

void drawText(QPainter& p, const Primitive& t)
{
    // About 28.35 layout units make a millimetre. Scaling by the inverse lets the font be built at
    // 10 pixels per point, so a 10-point font is 100 units high on any device.
    const double k = kLayoutDpi / kMmPerInch;
    p.save();
    p.scale(1.0 / k, 1.0 / k);
    const QFont font = t.font.toQFont(kLayoutDpi / 72.0);
    p.setFont(font);
    p.setPen(t.color);
    const QRectF r(t.rect.x() * k, t.rect.y() * k, t.rect.width() * k, t.rect.height() * k);
    // The half unit on each side spares glyph edges that touch the border. The clip is
    // intersected, so one set by the caller still holds.
    if (t.clip)
        p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), Qt::IntersectClip);
    const QStringList words = t.text.split(' ', Qt::SkipEmptyParts);
    if (t.justify && words.size() > 1) {
        const QFontMetricsF fm(font);
        double used = 0;
        for (const QString& w : words)
            used += fm.horizontalAdvance(w);
        // The space left over is shared between the words: three words of 700 units in a width of
        // 1000 get two gaps of 150. The spaces of the text itself are dropped.
        const double gap = (r.width() - used) / (words.size() - 1);
        double x = r.left();
        const double baseline = r.top() + fm.ascent();
        for (const QString& w : words) {
            p.drawText(QPointF(x, baseline), w);
            x += fm.horizontalAdvance(w) + gap;
        }
    } else {
        // The text may run past its rectangle here; it is cut only by the clip set above.
        p.drawText(r, t.align | Qt::TextSingleLine | Qt::TextDontClip, t.text);
    }
    p.restore();
}

} // namespace

void PagePainter::paint(QPainter& p, const Page& page, double unitsPerMm)
{
    p.save();
    p.scale(unitsPerMm, unitsPerMm);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Primitive& prim : page.primitives) {
        switch (prim.kind) {
        case Primitive::Kind::Text: drawText(p, prim); break;
        case Primitive::Kind::Line: {
            p.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(prim.color, prim.penWidth);
            pen.setCapStyle(Qt::FlatCap);
            // A cosmetic pen ignores the scale, so a line of width 0 is one device pixel wide
            // instead of vanishing.
            if (prim.penWidth <= 0)
                pen.setCosmetic(true);
            p.setPen(pen);
            p.drawLine(prim.line);
            break;
        }
        case Primitive::Kind::Rect:
            // Without a pen width there is no outline, and without a valid fill nothing is drawn.
            if (prim.penWidth <= 0) {
                // Filled areas (band colours, bars, QR modules) keep sharp edges.
                if (prim.fill.isValid()) {
                    p.setRenderHint(QPainter::Antialiasing, false);
                    p.fillRect(prim.rect, prim.fill);
                }
            } else {
                p.setRenderHint(QPainter::Antialiasing, true);
                QPen pen(prim.color, prim.penWidth);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                p.setBrush(prim.fill.isValid() ? QBrush(prim.fill) : QBrush(Qt::NoBrush));
                p.drawRect(prim.rect);
                p.setBrush(Qt::NoBrush);
            }
            break;
        case Primitive::Kind::Image:
            p.setRenderHint(QPainter::SmoothPixmapTransform, prim.smooth);
            p.drawImage(prim.rect, prim.image);
            break;
        }
    }
    p.restore();
}

} // namespace report
