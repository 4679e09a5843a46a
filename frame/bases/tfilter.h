#pragma once
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"

namespace ui {
class SpeedButton;
}

namespace frame {

// OK/Cancel dialog base (older): both buttons only close the window, so a modal show ends with the
// cancel result either way; a descendant that must know which was pressed records it before calling
// the base. Enter as Tab except in memos (a data grid moves to its next column).
class TFilter : public ui::Form, public ToolBarFrame {
public:
    explicit TFilter(ui::Form* owner = nullptr, const QString& name = QStringLiteral("Filter"));

    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void FormKeyPress(QChar& Key);
};

} // namespace frame
