/*
 * Blocks user input to chosen windows through one event filter on the application. Each lock adds
 * to a per-window count on construction and takes it off on destruction, and the filter drops
 * input events for a window as long as it has an entry. A lock may also register a way out, which
 * the filter runs when the matching event arrives, still dropping the event itself.
 */
#include "platform/ui/input_lock.h"
#include "platform/ui/form.h"
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QHash>
#include <QObject>
#include <QWidget>

namespace ui {

namespace {

class InputFilter : public QObject {
public:
    using QObject::QObject;
    // Number of live locks by window. An entry exists only while its count is above zero, since
    // the filter tests for presence and not for the value.
    QHash<const QWidget*, int> locks;
    struct Way {
        QPointer<QWidget> button;
        std::function<void()> leave;
    };
    QHash<const QWidget*, Way> ways; // the way out of a locked window, where one was left open

    // Whether the event takes the window's way out: then it runs, and the event is dropped like the others.
    bool leaves(const QWidget* window, QWidget* target, QEvent* event)
    {
        const auto it = ways.constFind(window);
        if (it == ways.cend() || !it->leave)
            return false;
        bool out = false;
        switch (event->type()) {
        case QEvent::Close: out = target == window; break;
        case QEvent::MouseButtonRelease:
            // The release may be delivered to a child widget of the button, so descendants count
            // as the button too.
            out = it->button && (target == it->button || it->button->isAncestorOf(target));
            break;
        case QEvent::KeyPress: out = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape; break;
        default: break;
        }
        if (out)
            it->leave();
        return out;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (locks.isEmpty() || !watched->isWidgetType())
            return false;
        // Only input and close events are held back; painting, timers and the rest fall through to
        // default and are delivered.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            break;
        default: return false;
        }
        auto* target = static_cast<QWidget*>(watched);
        const QWidget* window = target->window();
        if (!locks.contains(window))
            return false;
        leaves(window, target, event);
        // An ignored close event leaves the window open, and returning true stops delivery to the
        // widget.
        event->ignore();
        return true;
    }
};

InputFilter* filter()
{
    static InputFilter* f = nullptr;
    // Created on first use and owned by the application. Before a QApplication exists this returns
    // null, and callers then do nothing.
    if (!f && qApp) {
        f = new InputFilter(qApp);
        qApp->installEventFilter(f);
    }
    return f;
}

} // namespace

InputLock::InputLock(Form* form)
    : form_(form)
{
    if (InputFilter* f = filter())
        ++f->locks[form_];
}

// The delegated constructor has already counted the lock, so only the way out is added here.
InputLock::InputLock(Form* form, QWidget* exitButton, std::function<void()> leave)
    : InputLock(form)
{
    if (InputFilter* f = filter()) {
        f->ways[form_] = InputFilter::Way{exitButton, std::move(leave)};
        way_ = true;
    }
}

InputLock::~InputLock()
{
    InputFilter* f = filter();
    if (!f)
        return;
    // Only a lock that registered a way removes it, so a plain lock nested inside leaves the outer
    // way open.
    if (way_)
        f->ways.remove(form_);
    auto it = f->locks.find(form_);
    // With two locks on a window, the first destructor takes the count from 2 to 1 and input stays
    // blocked; the second reaches 0 and erases the entry.
    if (it != f->locks.end() && --it.value() <= 0)
        f->locks.erase(it);
}

bool InputLock::locked(const Form* form)
{
    const InputFilter* f = filter();
    return f && f->locks.contains(form);
}

} // namespace ui
