/*
 * Builds a fixed-border dialog with two buttons, each bound to a virtual handler that closes the
 * window.
 */
#include "frame/bases/tfilter.h"
#include "frame/bases/enter_as_tab.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TFilter::TFilter(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("Filter"), true);
    // Lets the form see keys typed in its controls, which FormKeyPress depends on.
    keyPreview = true;
    B_OK = new ui::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Cancela->onClick = [this] { B_CancelaClick(); };
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TFilter::B_OKClick() { close(); }

void TFilter::B_CancelaClick() { close(); }

void TFilter::FormKeyPress(QChar& Key)
{
    EnterRules rules;
    // Enter stays with a memo, where it starts a new line.
    rules.memos = true;
    enterAsTab(*this, Key, rules);
}

} // namespace frame
