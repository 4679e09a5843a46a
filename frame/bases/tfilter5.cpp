/*
 * Builds a dialog whose two buttons end the modal show with different results, so the caller can
 * tell them apart.
 */
#include "frame/bases/tfilter5.h"
#include "frame/bases/enter_as_tab.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TFilter5::TFilter5(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("Filter5"), false);
    keyPreview = true;
    SpeedButton2 = new ui::SpeedButton(ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
    SpeedButton2->onClick = [this] { SpeedButton2Click(); };
    SpeedButton1 = new ui::SpeedButton(ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TFilter5::SpeedButton2Click()
{
    // The focus must go before the result is set, so that a pending edit is written while the
    // dialog is still running.
    setActiveControl(nullptr);
    setModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click()
{
    setActiveControl(nullptr);
    setModalResult(ui::mrCancel);
}

void TFilter5::FormKeyPress(QChar& Key)
{
    EnterRules rules;
    // Both button handlers clear the active control, so a key press can arrive while there is
    // none.
    rules.noActiveControl = true;
    rules.ignoreFocusFailure = true;
    enterAsTab(*this, Key, rules);
}

} // namespace frame
