#pragma once

class QKeyEvent;

namespace ui {

// Virtual key codes as the windows' handlers compare them (VK_RETURN, VK_F3, 'A'…).
enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
};

// Shift state flags of key and mouse events.
enum ShiftFlag : int { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using ShiftState = int;

// The virtual key of a Qt key event (0 when it has none) and its shift state.
int virtualKey(const QKeyEvent& event);
ShiftState shiftState(const QKeyEvent& event);
// The Qt key of a virtual key (for simulated key presses).
int qtKey(int virtualKey);

// A shortcut as the menus give it: virtual key plus shift state. Parsed from texts such as "Ins",
// "Ctrl+Del", "Alt+Enter", "Ctrl+S", "Esc", "Ctrl+F4"; an empty or unknown text gives the empty shortcut.
struct ShortCut {
    int key = 0;
    ShiftState shift = 0;
    bool empty() const { return key == 0; }
    bool operator==(const ShortCut&) const = default;
};
ShortCut textToShortCut(const char* text);
ShortCut shortCut(int virtualKey, ShiftState shift = 0);
// "Ctrl+Del" again, for menus.
const char* shortCutKeyName(int virtualKey);

} // namespace ui
