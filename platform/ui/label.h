#pragma once
#include "platform/ui/custom_label.h"

namespace ui {

class Label : public CustomLabel {
public:
    using CustomLabel::CustomLabel;
    ControlKind kind() const override { return ControlKind::Label; }
};

} // namespace ui
