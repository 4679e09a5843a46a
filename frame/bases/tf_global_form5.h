#pragma once
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"

namespace frame {

// Base of the "5" family of single windows: fixed border, centred, the tool-bar frame (empty tool bar).
class TF_Global_Form5 : public ui::Form, public ToolBarFrame {
public:
    explicit TF_Global_Form5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Global_Form5"));
};

} // namespace frame
