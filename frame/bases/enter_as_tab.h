#pragma once
// Enter as Tab, the keyboard habit of the base windows (their key-preview handlers call this).
#include <QChar>

namespace ui {
class Form;
}

namespace frame {

// Where Enter keeps its own meaning in a base window.
struct EnterRules {
    bool gridColumns = true;      // in a data grid Enter moves to the next column (wrapping, the columns' exit and
                                  // enter run) and is delivered
    bool memos = false;           // Enter is delivered to memos
    bool tableViews = false;      // Enter is delivered to table views (grid cells)
    bool noActiveControl = false; // Enter is delivered when no control has the focus
    bool ignoreFocusFailure = false;
};

// For Enter (#13): applies the rules; otherwise swallows the key and moves the focus to the next control
// in tab order. Other keys are left alone.
void enterAsTab(ui::Form& form, QChar& key, const EnterRules& rules);

} // namespace frame
