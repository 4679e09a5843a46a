/*
 * Gives CustomMemo its concrete kind, Memo, and inherits everything else.
 */
#pragma once
#include "platform/ui/custom_memo.h"

namespace ui {

class Memo : public CustomMemo {
public:
    using CustomMemo::CustomMemo;
    ControlKind kind() const override { return ControlKind::Memo; }
};

} // namespace ui
