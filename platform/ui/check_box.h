/*
 * Makes CustomCheckBox a concrete control that reports its kind as CheckBox.
 */
#pragma once
#include "platform/ui/custom_check_box.h"

namespace ui {

class CheckBox : public CustomCheckBox {
public:
    using CustomCheckBox::CustomCheckBox;
    ControlKind kind() const override { return ControlKind::CheckBox; }
};

} // namespace ui
