/*
 * Wraps a sunken QFrame line as a control that never takes the focus. A horizontal line docks
 * itself to the top; a vertical one keeps its default alignment.
 */
#include "platform/ui/bevel_line.h"
#include <QFrame>

namespace ui {

BevelLine::BevelLine(Control* parent, const QString& name, bool vertical)
    : Control(parent, name)
{
    auto* line = new QFrame(this);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    setInner(line);
    line->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
    if (!vertical)
        setAlign(Align::Top);
}

} // namespace ui
