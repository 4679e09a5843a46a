#pragma once
// The read-only mode of the editor bases: the controls it changed, kept to be restored.
#include "platform/ui/keys.h"
#include <QString>
#include <array>
#include <functional>

namespace ui {
class Component;
class Form;
} // namespace ui

namespace frame {

struct TSavedObject {
    ui::Component* SavedObject = nullptr;
    QString SavedClass;    // "TSpeedButton", "TMenuItem", "TDBGrid"
    bool Enabled = false;  // former enabled state (buttons, menu items)
    bool ReadOnly = false; // former read-only state (grids)
    std::function<void()> OnShow, OnEnter, OnExit;
    std::function<void(int& key, ui::ShiftState shift)> OnKeyDown;
};

// Positions 1 to 512 are used.
using TSavedObjects = std::array<TSavedObject, 513>;
inline constexpr int kMaxSavedObjects = 512;

// Read-only mode over the window's components in order: every speed button but keepButton and every menu
// item but keepItem is disabled, every data grid made read-only, each kept in the list from position 1
// with its former state (at most 512; further components are left alone). Returns the count.
int lockForReading(ui::Form& form, TSavedObjects& saved, const ui::Component* keepButton,
                   const ui::Component* keepItem);

// Gives each saved component its former state; the list is emptied (count 0).
void restoreSaved(ui::Form& form, TSavedObjects& saved, int& count);

} // namespace frame
