#pragma once
#include <functional>
class QObject;
class QEvent;
class QWidget;

namespace ui {

class Form;

// While an InputLock lives, its window takes no input from the user: clicks, keys, wheel and the close
// box are dropped (painting and timers go on; other windows, such as the boxes a long operation shows,
// take input as usual). Locks of one window nest.
class InputLock {
public:
    explicit InputLock(Form* form);
    // The same, but the way out stays open: a click on the exit button, Esc or the window's close box runs
    // leave instead (once the press is released), and nothing else of the window takes input.
    InputLock(Form* form, QWidget* exitButton, std::function<void()> leave);
    ~InputLock();
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;

    // Whether the window is locked now.
    static bool locked(const Form* form);

private:
    Form* form_;
    bool way_ = false;
};

} // namespace ui
