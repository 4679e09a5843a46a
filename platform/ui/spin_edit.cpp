/*
 * Wraps a QSpinBox and keeps changes by the user apart from changes by code. The box's signal
 * fires onChange only while codeChange_ is 0. setValue and setBounds hold a CodeChange guard while
 * they touch the box; setValue then calls onChange itself, setBounds does not.
 */
#include "platform/ui/spin_edit.h"
#include <QSpinBox>
#include <limits>

namespace ui {

SpinEdit::SpinEdit(Control* parent, const QString& name)
    : Control(parent, name)
    , box_(new QSpinBox(this))
{
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A QSpinBox starts with the range 0 to 99, which would clamp other values.
    box_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    box_->setValue(0);
    setInner(box_);
    setWidth(70);
    QObject::connect(box_, &QSpinBox::valueChanged, this, [this](int) {
        if (codeChange_ == 0)
            fire(onChange, true);
    });
}

int SpinEdit::value() const { return box_->value(); }

void SpinEdit::setValue(int value)
{
    const int before = box_->value();
    {
        CodeChange quiet(this);
        box_->setValue(value);
    }
    // The box's value is compared after clamping: at 10 with bounds 1 to 10, setValue(50) changes
    // nothing and onChange stays quiet.
    if (box_->value() != before && onChange)
        onChange();
}

void SpinEdit::setBounds(int minValue, int maxValue)
{
    min_ = minValue;
    max_ = maxValue;
    CodeChange quiet(this);
    // A maximum below the minimum is raised to it, so 5 and 3 give the range 5 to 5.
    if (min_ == 0 && max_ == 0)
        box_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    else
        box_->setRange(min_, std::max(min_, max_));
}

int SpinEdit::increment() const { return box_->singleStep(); }

void SpinEdit::setIncrement(int step) { box_->setSingleStep(step); }

QString SpinEdit::text() const { return QString::number(box_->value()); }

void SpinEdit::setText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        setValue(v);
}

void SpinEdit::setReadOnly(bool on)
{
    Control::setReadOnly(on);
    box_->setReadOnly(on);
}

void SpinEdit::colorTarget(QPalette& palette, const QColor& color) const { palette.setColor(QPalette::Base, color); }

} // namespace ui
