#pragma once
#include "platform/ui/mask_edit.h"

namespace ui {

// A plain edit.
class Edit : public MaskEdit {
public:
    using MaskEdit::MaskEdit;
    ControlKind kind() const override { return ControlKind::Edit; }
};

} // namespace ui
