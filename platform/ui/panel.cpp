/*
 * Paints a container's bevel and centred caption by hand. The setters store the new value and call
 * update(), so the change appears at the next paint event.
 */
#include "platform/ui/panel.h"
#include <QPainter>

namespace ui {

Panel::Panel(Control* parent, const QString& name)
    : Container(parent, name)
{
}

void Panel::setCaption(const QString& caption)
{
    Container::setCaption(caption);
    update();
}

void Panel::setBevelOuter(Bevel bevel)
{
    bevel_ = bevel;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (bevel_ != Bevel::None) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const bool raised = bevel_ == Bevel::Raised;
        // Raised puts the light colour on the top and left edges and the dark one on the others;
        // Lowered swaps them.
        p.setPen(raised ? light : dark);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(raised ? dark : light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (!caption().isEmpty()) {
        // A font colour that was not set is invalid, so the palette's text colour is used.
        p.setPen(fontColor().isValid() ? fontColor() : palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, caption());
    }
}

} // namespace ui
