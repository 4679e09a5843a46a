/*
 * Turns the steps of a test into Qt events sent synchronously to widgets. The public functions
 * choose the widget and the key or point, then hand over to sendKey or mouse, which produce the
 * sequence of events one keystroke or click consists of. What the steps share is Qt's own focus
 * and active window, so a step depends on where the one before left them. Handlers run inside the
 * calls and may move the focus or delete a widget, hence the repeated lookups and the QPointer
 * guards.
 */
#include "platform/ui/testing/user_actions.h"
#include "platform/ui/control.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <stdexcept>

// Qt's own way of offering a key to the shortcuts (what QTest uses; exported by QtGui).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace ui::testing {

namespace {

// Follows the proxies to the last one, because a key event sent directly to a widget is not passed
// on to its focus proxy.
QWidget* focusTarget(Control* c)
{
    QWidget* w = c;
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// The text a key event carries, which is what edits insert. 'A' gives "a", with ssShift "A", and
// with ssCtrl or ssAlt nothing, so that a shortcut types no letter. Digits ignore ssShift, and
// keys not listed, such as VK_F3, have no text.
QString keyText(int vk, int shift)
{
    switch (vk) {
    case VK_RETURN: return QStringLiteral("\r");
    case VK_ESCAPE: return QString(QChar(0x1B));
    case VK_BACK: return QString(QChar(0x08));
    case VK_TAB: return QStringLiteral("\t");
    case VK_SPACE: return QStringLiteral(" ");
    default: break;
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        if (shift & (ssCtrl | ssAlt))
            return {};
        const QChar c(vk);
        return QString((shift & ssShift) ? c : c.toLower());
    }
    return {};
}

Qt::KeyboardModifiers modifiers(int shift)
{
    Qt::KeyboardModifiers m;
    if (shift & ssShift)
        m |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        m |= Qt::ControlModifier;
    if (shift & ssAlt)
        m |= Qt::AltModifier;
    return m;
}

// One keystroke: the shortcut override, the press, then the release. The override's answer is not
// looked at, so the press follows either way.
void sendKey(QWidget* target, int qtKey, Qt::KeyboardModifiers mods, const QString& text)
{
    QPointer<QWidget> t(target);
    QKeyEvent over(QEvent::ShortcutOverride, qtKey, mods, text);
    over.ignore();
    QCoreApplication::sendEvent(target, &over);
    // A handler of the override may have deleted the widget, and the press below uses the raw
    // pointer.
    if (!t)
        return;
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have moved the focus: the release goes where the focus is now.
    QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : t.data();
    if (now) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
        QCoreApplication::sendEvent(now, &release);
    }
}

// Falls back to the active window, so that a key such as Escape reaches a window where nothing has
// the focus. Null when no window is active; callers check for it.
QWidget* focusedWidget()
{
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

// Clicks at pos, given in widget's coordinates, on the innermost child there. With a direct child
// at (10, 5), pos (15, 9) reaches it as (5, 4).
void mouse(QWidget* widget, QPoint pos, bool twice)
{
    QWidget* target = widget->childAt(pos) ? widget->childAt(pos) : widget;
    const QPoint local = target->mapFrom(widget, pos);
    const QPoint global = target->mapToGlobal(local);
    QPointer<QWidget> t(target);
    // Each event can run handlers that delete the target; the remaining ones are then dropped.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        if (!t)
            return;
        QMouseEvent e(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(t, &e);
    };
    // The focus moves before the press, so the exit of the control being left runs before the
    // click acts.
    if (t && t->focusPolicy() & Qt::ClickFocus && !t->hasFocus())
        t->setFocus(Qt::MouseFocusReason);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // The second press arrives as a double-click event, so the widget has already handled a full
    // single click by then.
    if (twice) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

} // namespace

void processEvents() { QCoreApplication::processEvents(); }

void activate(Form& form)
{
    if (!form.isVisible())
        form.show();
    // what a window that closed just now left pending goes first, so that it does not take over after
    processEvents();
    // Sets the active window inside Qt, with the deprecation warning silenced for this call alone.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&form);
    QT_WARNING_POP
    processEvents();
}

void focus(Control* control)
{
    // Activation comes first: in an inactive window setFocus only notes which widget gets the
    // focus later.
    if (Form* f = control->form(); f && !f->isActiveWindow())
        activate(*f);
    focusTarget(control)->setFocus(Qt::TabFocusReason);
}

// An empty text just clears the control. Nothing is typed when no widget has the focus after the
// call to focus.
void typeText(Control* control, const QString& text)
{
    focus(control);
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    // Replace what the control shows, as a user selecting all and typing over it.
    sendKey(w, Qt::Key_A, Qt::ControlModifier, {});
    sendKey(w, Qt::Key_Delete, Qt::NoModifier, {});
    for (QChar c : text) {
        // Looked up for every character, since the previous one may have moved the focus; the rest
        // then goes to the new widget.
        w = QApplication::focusWidget();
        if (!w)
            return;
        // Qt numbers letter keys by their capital: 'a' is sent as key 0x41 with the text "a", and
        // 'A' as the same key with Shift.
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        sendKey(w, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

// Neither activates a window nor sets the focus; once no widget has it, the remaining characters
// are dropped.
void typeKeys(const QString& text)
{
    for (QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return;
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        sendKey(w, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
}

void leave()
{
    if (QWidget* w = focusedWidget())
        sendKey(w, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
}

void typeAndLeave(Control* control, const QString& text)
{
    typeText(control, text);
    leave();
}

// A given target receives the press without being focused first, while the release goes to
// whichever widget has the focus.
void pressKey(int virtualKey, int shift, Control* target)
{
    QWidget* w = target ? focusTarget(target) : focusedWidget();
    if (w)
        sendKey(w, qtKey(virtualKey), modifiers(shift), keyText(virtualKey, shift));
}

void pressAccelerator(QChar letter)
{
    QWidget* w = focusedWidget();
    if (!w)
        return;
    const int key = letter.toUpper().unicode();
    // True means a shortcut took the key, so no key press may follow or the letter would act
    // twice. Otherwise it goes on as an ordinary Alt key press.
    if (qt_sendShortcutOverrideEvent(w, 0, key, Qt::AltModifier, QString(letter), false, 1)) {
        QCoreApplication::processEvents();
        return;
    }
    sendKey(w, key, Qt::AltModifier, QString(letter));
}

void click(Control* control)
{
    // Aims at the inner Qt widget when there is one, since its middle can differ from the
    // control's.
    QWidget* w = control->qtWidget() ? control->qtWidget() : control;
    mouse(w, w->rect().center(), false);
}

// In a widget 200 wide and 40 high, a fraction of 0.25 clicks at (50, 20).
void clickAcross(Control* control, double fraction)
{
    QWidget* w = control->qtWidget() ? control->qtWidget() : control;
    mouse(w, QPoint(int(w->width() * fraction), w->height() / 2), false);
}

void doubleClick(Control* control)
{
    QWidget* w = control->qtWidget() ? control->qtWidget() : control;
    mouse(w, w->rect().center(), true);
}

// A wrong control or index throws, even when the box is disabled; a valid pick on a disabled or
// read-only box silently does nothing.
void pickEntry(Control* combo, int index)
{
    auto* box = combo->findChild<QComboBox*>();
    if (!box)
        throw std::invalid_argument("pickEntry: not a combo box");
    if (index < 0 || index >= box->count())
        throw std::out_of_range("pickEntry: no such entry");
    // a user cannot open the list of a box that is disabled or read-only
    if (!combo->isEnabled() || combo->readOnly())
        return;
    focus(combo);
    box->showPopup();
    QAbstractItemView* list = box->view();
    // This only moves the highlight in the list; the Enter below makes the pick.
    list->setCurrentIndex(box->model()->index(index, box->modelColumn(), box->rootModelIndex()));
    // Enter in the list: it closes and the box announces the pick (the key goes no further).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(list, &press);
    processEvents();
    // The focus comes back from the closed list to the box, unless a handler moved it elsewhere.
    QWidget* now = QApplication::focusWidget();
    // The list is a window of its own, so a focus left there is brought back, while one moved to
    // another control of the combo's window stays.
    if (!now || now->window() != combo->window())
        focus(combo);
}

// The match is exact and case-sensitive, and the first of several equal entries is taken.
void pickEntry(Control* combo, const QString& text)
{
    auto* box = combo->findChild<QComboBox*>();
    const int index = box ? box->findText(text) : -1;
    if (index < 0)
        throw std::invalid_argument("pickEntry: no entry " + text.toStdString());
    pickEntry(combo, index);
}

void selectPage(TabSheet* page)
{
    QTabWidget* tabs = page->pageControl()->findChild<QTabWidget*>();
    const int index = tabs ? tabs->indexOf(page) : -1;
    if (index < 0)
        throw std::invalid_argument("selectPage: the page's tab is not shown");
    QTabBar* bar = tabs->tabBar();
    // A tab out of sight in a bar too narrow for its tabs: the user scrolls to it with the bar's arrows.
    const auto inSight = [&] {
        // The tab's centre must lie within the bar and not be covered by a child such as a scroll
        // arrow.
        const QPoint centre = bar->tabRect(index).center();
        return bar->rect().contains(centre) && !bar->childAt(centre);
    };
    // The limit of 100 clicks keeps the loop finite. Direction and arrow are worked out anew each
    // time, as the tabs shift: in a bar 300 wide, a centre at 420 calls for the right arrow, one
    // at -40 for the left.
    for (int guard = 0; guard < 100 && !inSight(); ++guard) {
        const Qt::ArrowType way = bar->tabRect(index).center().x() > bar->width() / 2 ? Qt::RightArrow : Qt::LeftArrow;
        QToolButton* arrow = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            if (b->isVisible() && b->isEnabled() && b->arrowType() == way)
                arrow = b;
        if (!arrow)
            break;
        mouse(arrow, arrow->rect().center(), false);
    }
    mouse(bar, bar->tabRect(index).center(), false);
    processEvents();
}

// The cell's centre is used as a viewport point; aimed at the table itself, it would be off by the
// headers.
void clickCell(CustomGrid* grid, int row, GridColumn* column)
{
    QWidget* vp = grid->table()->viewport();
    mouse(vp, grid->cellRect(row, column).center(), false);
}

void doubleClickCell(CustomGrid* grid, int row, GridColumn* column)
{
    QWidget* vp = grid->table()->viewport();
    mouse(vp, grid->cellRect(row, column).center(), true);
}

QImage grab(QWidget* widget, const QString& pngPath)
{
    const QImage image = widget->grab().toImage();
    if (!pngPath.isEmpty())
        image.save(pngPath, "PNG");
    return image;
}

// Samples a grid of pixels instead of reading them all: an 800 by 600 image is read every 4 pixels
// across and 3 down. A fourth distinct colour ends the scan; null images and those under 2 pixels
// either way count as blank.
bool isBlank(const QImage& image)
{
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return true;
    QSet<QRgb> colours;
    const int stepX = std::max(1, image.width() / 200), stepY = std::max(1, image.height() / 200);
    for (int y = 0; y < image.height(); y += stepY) {
        for (int x = 0; x < image.width(); x += stepX) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 3)
                return false;
        }
    }
    return true;
}

} // namespace ui::testing
