/*
 * Wraps a Qt check box and uses codeChange_ to tell the user's toggles from those made by code. A
 * user's toggle must pass userToggled before the events run; setChecked and click skip that
 * question.
 */
#include "platform/ui/custom_check_box.h"
#include "platform/ui/application.h"
#include <QCheckBox>

namespace ui {

CustomCheckBox::CustomCheckBox(Control* parent, const QString& name, const QString& caption)
    : Control(parent, name)
    , box_(new QCheckBox(caption, this))
{
    setInner(box_);
    QObject::connect(box_, &QCheckBox::toggled, this, [this](bool) {
        if (codeChange_ > 0)
            return;
        // Qt has already changed the box here, so a refusal flips it back, quietly. ok starts
        // false, so a userToggled that does not return true counts as a refusal.
        bool ok = false;
        Application::instance().dispatch([&] { ok = userToggled(); });
        if (!ok) {
            CodeChange quiet(this);
            box_->setChecked(!box_->isChecked());
            return;
        }
        changed(true);
    });
}

QString CustomCheckBox::caption() const { return box_->text(); }

void CustomCheckBox::setCaption(const QString& caption) { box_->setText(caption); }

bool CustomCheckBox::checked() const { return box_->isChecked(); }

void CustomCheckBox::showChecked(bool on)
{
    CodeChange quiet(this);
    box_->setChecked(on);
}

void CustomCheckBox::setChecked(bool on)
{
    if (on == checked())
        return;
    showChecked(on);
    changed(false);
}

void CustomCheckBox::click() { setChecked(!checked()); }

void CustomCheckBox::changed(bool byUser)
{
    fire(onClick, byUser);
    fire(onChange, byUser);
}

} // namespace ui
