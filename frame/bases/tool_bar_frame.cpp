/*
 * Builds the shared top of the base windows as nested panels and keeps pointers to the parts.
 * Those pointers are null until buildToolBarFrame has run, so a window must call it before adding
 * buttons to ToolBar1.
 */
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/bevel_line.h"
#include "platform/ui/form.h"
#include "platform/ui/panel.h"
#include "platform/ui/tool_bar.h"

namespace frame {

void ToolBarFrame::buildToolBarFrame(ui::Form* form, const QString& caption, bool fixedBorder)
{
    // Without fixedBorder the form keeps the border style it already has.
    if (fixedBorder)
        form->setBorderStyle(ui::BorderStyle::Single);
    form->setPosition(ui::Position::ScreenCenter);
    form->setCaption(caption);
    Panel_ToolBar = new ui::Panel(form, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAlign(ui::Align::Top);
    Panel_ToolBar->setBevelOuter(ui::Bevel::None);
    // The children stack in creation order: strip, tool bar, bevel line. With margins and spacing
    // at 0, the strip's height of 4 is the only gap above the bar.
    Panel_ToolBar->setFlow(ui::Flow::Vertical);
    Panel_ToolBar->setMargins(0);
    Panel_ToolBar->setSpacing(0);
    Panel_TopToolBar = new ui::Panel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setAlign(ui::Align::Top);
    Panel_TopToolBar->setBevelOuter(ui::Bevel::None);
    Panel_TopToolBar->setHeight(4);
    ToolBar1 = new ui::ToolBar(Panel_ToolBar, QStringLiteral("ToolBar1"));
    ToolBar1->setAlign(ui::Align::Top);
    Bevel_Panel = new ui::BevelLine(Panel_ToolBar, QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setAlign(ui::Align::Top);
    form->newRow();
}

} // namespace frame
