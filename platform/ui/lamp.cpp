/*
 * Paints a circle whose colour follows a single flag; changing the flag schedules a repaint, and
 * setting the same value does nothing.
 */
#include "platform/ui/lamp.h"
#include <QPainter>

namespace ui {

Lamp::Lamp(Control* parent, const QString& name)
    : Control(parent, name)
{
    setFocusPolicy(Qt::NoFocus);
    setSize(18, 18);
}

void Lamp::setLit(bool on)
{
    if (lit_ == on)
        return;
    lit_ = on;
    update();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves two pixels around the circle: at 18 by 18 the side is 14 and the offset 2.
    const int side = qMin(width(), height()) - 4;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(lit_ ? QColor(0, 200, 0) : QColor(0, 70, 0));
    p.drawEllipse(r);
}

} // namespace ui
