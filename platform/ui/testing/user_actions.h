#pragma once
#include <QImage>
#include <QString>

class QWidget;

namespace ui {
class Control;
class CustomGrid;
class GridColumn;
class Form;
class TabSheet;
} // namespace ui

// Acting on windows as a user does, offscreen: events go through the same Qt and kit paths as real
// input (focus changes run enter/exit through the dispatcher, clicks emit the widgets' signals, keys
// pass the window's key preview and menu shortcuts).
namespace ui::testing {

// Shows the window when hidden and makes it the active one.
void activate(Form& form);
// Gives the focus to a control as a click or Tab would (enter and exit events run).
void focus(Control* control);
// Focuses the control, replaces its text by typing the characters one by one.
void typeText(Control* control, const QString& text);
// Leaves the focused control with Tab (its exit runs).
void leave();
// Types the characters one by one where the focused widget's caret is (no select-all first).
void typeKeys(const QString& text);
// typeText, then leave.
void typeAndLeave(Control* control, const QString& text);
// Presses and releases a key (a virtual key: VK_RETURN, VK_ESCAPE, VK_F3, 'A'…) on the focused widget
// of the active window, or on the control given.
void pressKey(int virtualKey, int shift = 0, Control* target = nullptr);
// Alt+letter as the desktop delivers it: through the window's accelerators (captions with "&") first.
void pressAccelerator(QChar letter);
// A left click in the middle of a control (buttons, check boxes…).
void click(Control* control);
void doubleClick(Control* control);
// A left click at a fraction of the control's width (0 its left edge, 1 its right), half its height.
void clickAcross(Control* control, double fraction);
// Picks an entry of a combo box (plain, data-aware or look-up) as a user does with the keyboard: the box
// takes the focus, its list drops down, the entry is chosen and Enter closes the list (the pick's events
// run, as setItemIndex or setKeyValue from code do not); a disabled or read-only box takes no pick. By
// position or by the text the entry shows.
void pickEntry(Control* combo, int index);
void pickEntry(Control* combo, const QString& text);
// Clicks the tab of a page (its tab must be shown): the page control's change events run, as
// setActivePage from code does not.
void selectPage(TabSheet* page);
// A left click on a grid cell.
void clickCell(CustomGrid* grid, int row, GridColumn* column);
void doubleClickCell(CustomGrid* grid, int row, GridColumn* column);
// Lets posted events run.
void processEvents();

// The window as an image, also written as a PNG when a path is given.
QImage grab(QWidget* widget, const QString& pngPath = {});
// Whether an image is blank (one colour, or nothing but a couple of colours).
bool isBlank(const QImage& image);

} // namespace ui::testing
