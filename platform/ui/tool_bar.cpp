/*
 * Gives tool bars and their dividers a fixed look in the constructors; dividers stay out of the
 * tab order.
 */
#include "platform/ui/tool_bar.h"

namespace ui {

ToolBar::ToolBar(Control* parent, const QString& name)
    : Container(parent, name)
{
    setFlow(Flow::Horizontal);
    setMargins(2);
    setSpacing(2);
    setColor(Qt::white);
    setAlign(Align::Top);
}

ToolDivider::ToolDivider(Control* parent, const QString& name)
    : BevelLine(parent, name, true)
{
    setTabStop(false);
    setWidth(8);
}

} // namespace ui
