#pragma once
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"

namespace ui {
class SpeedButton;
}

namespace frame {

// OK/Cancel dialog base ("5"): OK and Cancel first take the focus away from the active control (its exit
// writes a pending edit) and then end the modal show with the OK or the cancel result. Enter as Tab (a
// data grid moves to its next column); with no active control Enter is left alone.
class TFilter5 : public ui::Form, public ToolBarFrame {
public:
    explicit TFilter5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("Filter5"));

    ui::SpeedButton* SpeedButton2; // "&OK"
    ui::SpeedButton* SpeedButton1; // "&Cancela"

    virtual void SpeedButton2Click();
    virtual void SpeedButton1Click();
    virtual void FormKeyPress(QChar& Key);
};

} // namespace frame
