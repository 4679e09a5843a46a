#include "platform/ui/input_lock.h"
#include "platform/ui/form.h"
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

namespace ui {

namespace {

class InputFilter : public QObject {
public:
    using QObject::QObject;
    QHash<const QWidget*, int> locks;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (locks.isEmpty() || !watched->isWidgetType())
            return false;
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
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!locks.contains(window))
            return false;
        event->ignore();
        return true;
    }
};

InputFilter* filter()
{
    static InputFilter* f = nullptr;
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

InputLock::~InputLock()
{
    InputFilter* f = filter();
    if (!f)
        return;
    auto it = f->locks.find(form_);
    if (it != f->locks.end() && --it.value() <= 0)
        f->locks.erase(it);
}

bool InputLock::locked(const Form* form)
{
    const InputFilter* f = filter();
    return f && f->locks.contains(form);
}

} // namespace ui
