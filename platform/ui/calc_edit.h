/*
 * Makes CustomCalcEdit a concrete control that reports its kind as CalcEdit.
 */
#pragma once
#include "platform/ui/custom_calc_edit.h"

namespace ui {

class CalcEdit : public CustomCalcEdit {
public:
    using CustomCalcEdit::CustomCalcEdit;
    ControlKind kind() const override { return ControlKind::CalcEdit; }
};

} // namespace ui
