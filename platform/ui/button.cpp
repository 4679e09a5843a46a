/*
 * Wraps a QPushButton, whose clicks run click() inside Application::dispatch.
 */
#include "platform/ui/button.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include <QPushButton>

namespace ui {

Button::Button(Control* parent, const QString& name, const QString& caption)
    : Control(parent, name)
    , button_(new QPushButton(caption, this))
{
    // Keeps Qt from making the button a dialog's default by itself; isDefault decides that.
    button_->setAutoDefault(false);
    setInner(button_);
    QObject::connect(button_, &QPushButton::clicked, this,
                     [this] { Application::instance().dispatch([this] { click(); }); });
}

QString Button::caption() const { return button_->text(); }

void Button::setCaption(const QString& caption) { button_->setText(caption); }

void Button::click()
{
    // Set before Control::click, so code run there can still change the result.
    if (modalResult != 0) {
        if (Form* f = form())
            f->setModalResult(modalResult);
    }
    Control::click();
}

} // namespace ui
