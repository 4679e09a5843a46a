#pragma once
#include <initializer_list>

namespace ui {

class Control;
class CustomLabel;

// The Tab key walks these controls of one window in this order.
void setTabOrder(std::initializer_list<Control*> controls);

// A left click on the label's text runs its onClick, through the dispatcher (the hand shows over it).
void makeClickable(CustomLabel* label);

} // namespace ui
