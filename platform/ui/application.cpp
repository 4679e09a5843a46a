/*
 * Sends Qt's key presses and focus changes to the handlers of kit controls, and holds the
 * process-wide Application they run through. ensureRouter installs one EventRouter as a filter on
 * qApp; the filter finds the kit control behind a Qt widget with controlOf, and keyPress tries
 * menus, key events and the default or cancel button in turn. Handlers run inside dispatch, which
 * turns exceptions into a false result after handleException has reported them. Forms are
 * registered in forms_, and those the application must free also in owned_; formDestroyed takes a
 * form out of both.
 */
#include "platform/ui/application.h"
#include "platform/db/errors.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/desktop_dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/modal_driver.h"
#include "platform/ui/popup_menu.h"
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <QToolButton>
#include <QEventLoop>
#include <QTimer>

namespace ui {

// Routes real key presses and focus changes of kit windows to their handlers, the way VCL does:
// menu shortcuts first, then the key-down events (the form's with key preview, then the control's),
// then the key-press events; a handler that sets the key to 0 swallows it.
class EventRouter : public QObject {
public:
    explicit EventRouter(QObject* parent)
        : QObject(parent)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the kit handlers for one press. True means the press is used up and Qt must not deliver
    // it; false lets the widget handle it.
    bool keyPress(QWidget* target, QKeyEvent* event);
    // True while keyPress sends a replaced character, so that the filter lets it through instead
    // of running the handlers again.
    bool resending_ = false;
    // The key press routed last and the widget it was routed for: a handler that moved the focus up (a grid
    // cell's editor closed) must not see the same press again as it travels to the parents.
    const QEvent* routed_ = nullptr;
    QPointer<QWidget> routedFor_;
};

namespace {

// The router is a child of qApp and dies with it. The QPointer then turns null, and ensureRouter
// can install a new one for a later QApplication.
QPointer<EventRouter> g_router;

// Searches the popup menus from the control up through its parents, so the nearest menu with the
// shortcut wins. The form's own menu comes last, and is the only one asked when control is null.
MenuItem* findShortCut(Control* control, Form* form, const ShortCut& sc)
{
    for (Control* c = control; c && c != form; c = c->parentControl()) {
        if (PopupMenu* m = c->popupMenu()) {
            if (MenuItem* item = m->findShortCut(sc))
                return item;
        }
    }
    if (PopupMenu* m = form->popupMenu())
        return m->findShortCut(sc);
    return nullptr;
}

// The character for the key-press events, or a null QChar when the key has none: Tab, arrows,
// function keys, or a text of more than one UTF-16 unit. Enter gives 13 whatever text Qt attaches.
QChar pressChar(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(0x0D);
    case Qt::Key_Escape: return QChar(0x1B);
    case Qt::Key_Backspace: return QChar(0x08);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};
    default: break;
    }
    const QString t = event.text();
    return t.size() == 1 ? t.at(0) : QChar();
}

// The first visible and enabled match in component order; with isDefault false it looks for the
// cancel button instead.
Button* findButton(Form* form, bool isDefault)
{
    for (Component* c : form->components()) {
        auto* b = dynamic_cast<Button*>(c);
        if (b && (isDefault ? b->isDefault : b->isCancel) && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

// The one push or tool button of the window whose caption's accelerator is the key, when another control
// (a radio button, a check box) shares the letter: as in VCL, the button wins. Null when none or several.
QAbstractButton* buttonForAccelerator(QWidget* window, const QKeySequence& key)
{
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        if (!b->isVisible() || !b->isEnabled() || QKeySequence::mnemonic(b->text()) != key)
            continue;
        if (found)
            return nullptr;
        found = b;
    }
    return found;
}

} // namespace

bool EventRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (resending_ || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // Qt marks a shortcut ambiguous when several widgets claim the same key, and then clicks none
    // of them itself.
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->isAmbiguous()
        && qobject_cast<QAbstractButton*>(w)) {
        if (QAbstractButton* b = buttonForAccelerator(w->window(), static_cast<QShortcutEvent*>(event)->key())) {
            b->click();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // A kit menu shortcut wins over the widget's own use of the key (VCL gives menus the first say).
        auto* ke = static_cast<QKeyEvent*>(event);
        Control* c = Application::controlOf(w);
        Form* f = c ? c->form() : nullptr;
        const int vk = virtualKey(*ke);
        if (f && vk && findShortCut(c == f ? nullptr : c, f, ShortCut{vk, shiftState(*ke)})) {
            // Accepting the override makes Qt send the key as an ordinary KeyPress instead of
            // using it as a shortcut. The menu item is not run here but when that press reaches
            // keyPress.
            ke->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // Without a focus widget Qt gives the press to the window itself, so that case is routed too.
    if (w != focus && !(focus == nullptr && w->isWindow()))
        return false; // the event travelling up to a parent: already routed
    if (event == routed_ && routedFor_ && routedFor_ != w && w->isAncestorOf(routedFor_))
        return false;
    routed_ = event;
    routedFor_ = w;
    return keyPress(w, static_cast<QKeyEvent*>(event));
}

bool EventRouter::keyPress(QWidget* target, QKeyEvent* event)
{
    Application& app = Application::instance();
    Control* ctl = Application::controlOf(target);
    // A handler may close and destroy the form or the control, so both are held by QPointer and
    // tested again after each handler.
    QPointer<Form> form = ctl ? ctl->form() : nullptr;
    if (!form)
        return false;
    QPointer<Control> control = ctl == form ? nullptr : ctl;
    const int vk = virtualKey(*event);
    const ShiftState shift = shiftState(*event);

    if (vk) {
        if (MenuItem* item = findShortCut(control, form, ShortCut{vk, shift})) {
            app.dispatch([item] { item->click(); });
            return true;
        }
        // The form's and the control's handler share this variable: the control sees the value the
        // form's handler left, and 0 ends the press. An exception or an abort ends it as well.
        int key = vk;
        if (form->keyPreview && form->onKeyDown) {
            if (!app.dispatch([&] { form->onKeyDown(key, shift); }) || key == 0 || !form)
                return true;
        }
        if (control && control->onKeyDown) {
            if (!app.dispatch([&] { control->onKeyDown(key, shift); }) || key == 0 || !control)
                return true;
        }
    }

    const QChar ch = pressChar(*event);
    // Combinations with Ctrl or Alt are commands, not typed characters, so they raise no key-press
    // event.
    if (!ch.isNull() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar key = ch;
        if (form && form->keyPreview && form->onKeyPress) {
            if (!app.dispatch([&] { form->onKeyPress(key); }) || key.isNull() || !form)
                return true;
        }
        if (control && control->onKeyPress) {
            if (!app.dispatch([&] { control->onKeyPress(key); }) || key.isNull() || !control)
                return true;
        }
        // Example: 'a' changed to 'A' is sent with key code 0x41 and text "A"; a character that is
        // no letter keeps the original key code.
        if (key != ch) {
            // A handler changed the character (upper case, a digit filter…): deliver the new one.
            const int qk = key.isLetter() ? key.toUpper().unicode() : event->key();
            QKeyEvent changed(QEvent::KeyPress, qk, event->modifiers(), QString(key));
            resending_ = true;
            QCoreApplication::sendEvent(target, &changed);
            resending_ = false;
            return true;
        }
    }

    if (form && (vk == VK_RETURN || vk == VK_ESCAPE) && shift == 0) {
        const bool onButton = dynamic_cast<Button*>(control.data()) != nullptr;
        // Enter clicks the default button unless the focus is on a Button already; Esc clicks the
        // cancel button wherever the focus is. Both apply only without modifier keys.
        if (Button* b = findButton(form, vk == VK_RETURN); b && !(vk == VK_RETURN && onButton)) {
            app.dispatch([b] { b->click(); });
            return true;
        }
    }
    return false;
}

Application& Application::instance()
{
    static Application app;
    return app;
}

Application::Application() = default;
Application::~Application() = default;

// Does nothing before a QApplication exists or once the router is installed, so it may be called
// repeatedly.
void Application::ensureRouter()
{
    if (g_router || !qApp)
        return;
    g_router = new EventRouter(qApp);
    qApp->installEventFilter(g_router);
    QObject::connect(qApp, &QApplication::focusChanged, g_router, [](QWidget*, QWidget* now) {
        Application& app = Application::instance();
        // No event runs while a QuietFocus is alive, nor when the focus leaves the application and
        // now is null.
        if (app.quietFocus_ > 0 || !now)
            return;
        Control* c = Application::controlOf(now);
        Form* f = c ? c->form() : nullptr;
        if (f)
            f->focusMoved(c, true);
    });
}

// False means the handler was cut short by an abort or an error already reported, so callers such
// as keyPress stop there. An empty handler counts as a normal end.
bool Application::dispatch(const std::function<void()>& handler)
{
    if (!handler)
        return true;
    try {
        handler();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

void Application::handleException(std::exception_ptr error)
{
    if (onException) {
        try {
            onException(error);
            return;
        } catch (const Abort&) {
            // An abort thrown by the installed handler ends the report silently, with no default
            // box after it.
            return;
        } catch (...) {
            error = std::current_exception(); // the handler itself failed: show that
        }
    }
    MessageRequest r;
    r.kind = MsgKind::Error;
    r.caption = title();
    r.text = exceptionMessage(error);
    r.buttons = mbOK;
    dialogs().message(r);
}

void Application::processMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Application::waitProcessingMessages(int ms)
{
    // Zero or a negative time handles the pending messages once and returns without waiting.
    if (ms <= 0) {
        processMessages();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString Application::title() const
{
    if (!title_.isEmpty())
        return title_;
    return QGuiApplication::applicationDisplayName();
}

void Application::setTitle(const QString& title) { title_ = title; }

Dialogs& Application::dialogs()
{
    // Built on the first call and kept for the whole process, so setDialogs(nullptr) can fall back
    // to it at any time.
    static DesktopDialogs desktop;
    return dialogs_ ? *dialogs_ : desktop;
}

void Application::setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

ModalDriver& Application::modalDriver()
{
    static DesktopModalDriver desktop;
    return driver_ ? *driver_ : desktop;
}

void Application::setModalDriver(ModalDriver* driver) { driver_ = driver; }

void Application::own(Form* form) { owned_.push_back(form); }

void Application::freeForms()
{
    while (!owned_.empty()) {
        Form* f = owned_.back();
        // Taken off the list before free, so the loop advances whatever free does with the form.
        // The list is read afresh each time because destroying one form may remove others through
        // formDestroyed.
        owned_.pop_back();
        f->free();
    }
}

// Null when no window of the application is active or the active one is not a kit form.
Form* Application::activeForm() const { return dynamic_cast<Form*>(controlOf(QApplication::activeWindow())); }

Control* Application::controlOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // Tested before isWindow, because a Form is itself a window and must still be found.
        if (auto* c = dynamic_cast<Control*>(w))
            return c;
        // a message box or popup over a window is no control of that window
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

void Application::formCreated(Form* f) { forms_.push_back(f); }

// Drops each pointer held here to the dying form. A form that is not in owned_ is simply not found
// there.
void Application::formDestroyed(Form* f)
{
    std::erase(forms_, f);
    std::erase(owned_, f);
    if (lastActive_ == f)
        lastActive_ = nullptr;
}

QString exceptionMessage(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const db::DatabaseError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace ui
