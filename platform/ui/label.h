#pragma once
#include "platform/ui/custom_label.h"

namespace ui {

class Label : public CustomLabel {
public:
    using CustomLabel::CustomLabel;
    ControlKind kind() const override { return ControlKind::Label; }

protected:
    // A caption is never cut: a fixed width narrower than the caption gives way to it.
    bool fitsCaption() const override { return true; }
};

} // namespace ui
