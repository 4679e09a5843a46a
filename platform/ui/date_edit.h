/*
 * A CustomDateEdit as it stands, adding only its own control kind.
 */
#pragma once
#include "platform/ui/custom_date_edit.h"

namespace ui {

class DateEdit : public CustomDateEdit {
public:
    using CustomDateEdit::CustomDateEdit;
    ControlKind kind() const override { return ControlKind::DateEdit; }
};

} // namespace ui
