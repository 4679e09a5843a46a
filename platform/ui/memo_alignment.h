#pragma once
#include "platform/ui/text_options.h"

namespace ui {

class CustomMemo;

// The horizontal alignment of every line of a memo.
void setMemoAlignment(CustomMemo* memo, TextAlign align);

} // namespace ui
