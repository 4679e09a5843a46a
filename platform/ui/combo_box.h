/*
 * A custom combo box that adds nothing but its own exact kind.
 */
#pragma once
#include "platform/ui/custom_combo_box.h"

namespace ui {

class ComboBox : public CustomComboBox {
public:
    using CustomComboBox::CustomComboBox;
    ControlKind kind() const override { return ControlKind::ComboBox; }
};

} // namespace ui
