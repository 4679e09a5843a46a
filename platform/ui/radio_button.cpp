/*
 * Wraps a QRadioButton and does the mutual exclusion itself: a user's click, click() and
 * setChecked() end in check() when they change the state, and it sets the button, unchecks the
 * siblings and then fires the handlers.
 */
#include "platform/ui/radio_button.h"
#include <QRadioButton>

namespace ui {

RadioButton::RadioButton(Control* parent, const QString& name, const QString& caption)
    : Control(parent, name)
    , button_(new QRadioButton(caption, this))
{
    // Exclusion is kept among the kit's siblings (each button sits in a widget of its own).
    button_->setAutoExclusive(false);
    setInner(button_);
    QObject::connect(button_, &QRadioButton::clicked, this, [this](bool) {
        if (codeChange_ > 0)
            return;
        // A click on a checked radio button leaves it checked.
        const bool wasChecked = !button_->isChecked();
        {
            CodeChange quiet(this);
            button_->setChecked(wasChecked);
        }
        if (!wasChecked)
            check(true, true);
    });
}

QString RadioButton::caption() const { return button_->text(); }

void RadioButton::setCaption(const QString& caption) { button_->setText(caption); }

bool RadioButton::checked() const { return button_->isChecked(); }

void RadioButton::setChecked(bool on)
{
    if (on != checked())
        check(on, false);
}

void RadioButton::click()
{
    if (!checked())
        check(true, false);
}

void RadioButton::check(bool on, bool byUser)
{
    {
        CodeChange quiet(this);
        button_->setChecked(on);
    }
    if (on) {
        if (Control* p = parentControl()) {
            for (Control* c : p->controls()) {
                auto* other = dynamic_cast<RadioButton*>(c);
                // The nested call passes false and so skips this loop; a sibling's onChange fires
                // before this button's onClick.
                if (other && other != this && other->checked())
                    other->check(false, byUser);
            }
        }
    }
    if (on)
        fire(onClick, byUser);
    fire(onChange, byUser);
}

} // namespace ui
