/*
 * Translates between Qt keys, virtual key codes and shortcut texts. Function keys, letters and
 * digits are converted by arithmetic or passed through, and other keys are looked up in one shared
 * table that serves both directions as well as the names. Unknown keys give 0, an empty shortcut
 * or an empty name, depending on the function.
 */
#include "platform/ui/keys.h"
#include <QByteArray>
#include <QKeyEvent>
#include <QList>

namespace ui {

namespace {

// Searches take the first match, so row order matters: VK_RETURN has two rows, and the
// Qt::Key_Return one must stay first for qtKey to return it.
struct KeyName {
    int vk;
    int qt;
    const char* name;
};

// Named keys; letters and digits map to their upper-case ASCII codes.
const KeyName kKeys[] = {
    {VK_BACK, Qt::Key_Backspace, "BkSp"},  {VK_TAB, Qt::Key_Tab, "Tab"},        {VK_RETURN, Qt::Key_Return, "Enter"},
    {VK_RETURN, Qt::Key_Enter, "Enter"},   {VK_ESCAPE, Qt::Key_Escape, "Esc"},  {VK_SPACE, Qt::Key_Space, "Space"},
    {VK_PRIOR, Qt::Key_PageUp, "PgUp"},    {VK_NEXT, Qt::Key_PageDown, "PgDn"}, {VK_END, Qt::Key_End, "End"},
    {VK_HOME, Qt::Key_Home, "Home"},       {VK_LEFT, Qt::Key_Left, "Left"},     {VK_UP, Qt::Key_Up, "Up"},
    {VK_RIGHT, Qt::Key_Right, "Right"},    {VK_DOWN, Qt::Key_Down, "Down"},     {VK_INSERT, Qt::Key_Insert, "Ins"},
    {VK_DELETE, Qt::Key_Delete, "Del"},    {VK_PAUSE, Qt::Key_Pause, "Pause"},  {VK_SHIFT, Qt::Key_Shift, "Shift"},
    {VK_CONTROL, Qt::Key_Control, "Ctrl"}, {VK_MENU, Qt::Key_Alt, "Alt"},       {VK_MULTIPLY, Qt::Key_Asterisk, "*"},
    {VK_ADD, Qt::Key_Plus, "+"},           {VK_SUBTRACT, Qt::Key_Minus, "-"},   {VK_DIVIDE, Qt::Key_Slash, "/"},
};

} // namespace

int virtualKey(const QKeyEvent& event)
{
    const int k = event.key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return VK_F1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k; // Qt uses the upper-case ASCII codes as well
    // Only key() is compared, not the keypad modifier, so "+" gives VK_ADD from either part of the
    // keyboard.
    for (const auto& n : kKeys) {
        if (n.qt == k)
            return n.vk;
    }
    return 0;
}

ShiftState shiftState(const QKeyEvent& event)
{
    // The flags are combined as bits: Ctrl with Shift gives 4 + 1 = 5.
    ShiftState s = 0;
    const auto m = event.modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

int qtKey(int vk)
{
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    for (const auto& n : kKeys) {
        if (n.vk == vk)
            return n.qt;
    }
    return 0;
}

ShortCut shortCut(int vk, ShiftState shift) { return ShortCut{vk, shift}; }

// Every part before the last must be a modifier and the last one names the key. "Ctrl+Del" sets
// ssCtrl and then finds VK_DELETE, while an unknown modifier empties the whole shortcut.
ShortCut textToShortCut(const char* text)
{
    const QList<QByteArray> parts = QByteArray(text).trimmed().split('+');
    ShortCut sc;
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray p = parts.at(i).trimmed();
        const bool last = i == parts.size() - 1;
        if (!last) {
            if (p.compare("Ctrl", Qt::CaseInsensitive) == 0)
                sc.shift |= ssCtrl;
            else if (p.compare("Alt", Qt::CaseInsensitive) == 0)
                sc.shift |= ssAlt;
            else if (p.compare("Shift", Qt::CaseInsensitive) == 0)
                sc.shift |= ssShift;
            else
                return {};
            continue;
        }
        // A single character is tested first, so "F" alone is the letter and only longer texts are
        // tried as function keys.
        if (p.size() == 1
            && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z') || (p[0] >= '0' && p[0] <= '9'))) {
            sc.key = QChar(QLatin1Char(p[0])).toUpper().unicode();
        } else if (p.size() >= 2 && (p[0] == 'F' || p[0] == 'f') && p.mid(1).toInt() >= 1 && p.mid(1).toInt() <= 12) {
            // "F10" gives 0x70 + 10 - 1 = 0x79. "F13" fails the range test, and text that is not a
            // number converts to 0 and fails it too.
            sc.key = VK_F1 + p.mid(1).toInt() - 1;
        } else {
            for (const auto& n : kKeys) {
                if (p.compare(n.name, Qt::CaseInsensitive) == 0) {
                    sc.key = n.vk;
                    break;
                }
            }
            // Longer spellings accepted besides the table's short names; the table names remain
            // the ones shown.
            if (p.compare("Return", Qt::CaseInsensitive) == 0)
                sc.key = VK_RETURN;
            else if (p.compare("Escape", Qt::CaseInsensitive) == 0)
                sc.key = VK_ESCAPE;
            else if (p.compare("Delete", Qt::CaseInsensitive) == 0)
                sc.key = VK_DELETE;
            else if (p.compare("Insert", Qt::CaseInsensitive) == 0)
                sc.key = VK_INSERT;
        }
    }
    // Modifiers without a recognised key, as in "Ctrl+", are discarded so that no shortcut
    // consists of shift state alone.
    return sc.key ? sc : ShortCut{};
}

const char* shortCutKeyName(int vk)
{
    // Letters and digits share this per-thread buffer, so the next such call on the same thread
    // overwrites the result; copy it to keep it. Other names are constant strings.
    static thread_local char buf[4];
    if (vk >= VK_F1 && vk <= VK_F12) {
        static const char* f[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
        return f[vk - VK_F1];
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        buf[0] = char(vk);
        buf[1] = 0;
        return buf;
    }
    for (const auto& n : kKeys) {
        if (n.vk == vk)
            return n.name;
    }
    return "";
}

} // namespace ui
