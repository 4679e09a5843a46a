/*
 * Takes over CustomRadioGroup whole, constructors included, and reports its own control kind.
 */
#pragma once
#include "platform/ui/custom_radio_group.h"

namespace ui {

class RadioGroup : public CustomRadioGroup {
public:
    using CustomRadioGroup::CustomRadioGroup;
    ControlKind kind() const override { return ControlKind::RadioGroup; }
};

} // namespace ui
