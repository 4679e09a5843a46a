#pragma once
class QObject;
class QEvent;

namespace ui {

class Form;

// While an InputLock lives, its window takes no input from the user: clicks, keys, wheel and the close
// box are dropped (painting and timers go on; other windows, such as the boxes a long operation shows,
// take input as usual). Locks of one window nest.
class InputLock {
public:
    explicit InputLock(Form* form);
    ~InputLock();
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;

    // Whether the window is locked now.
    static bool locked(const Form* form);

private:
    Form* form_;
};

} // namespace ui
