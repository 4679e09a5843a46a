/*
 * Edits a number in a right-aligned line. On entry the text turns from the display format into the
 * plain number; while focused, that text is what value() and isEmpty() read; on exit it is parsed
 * back into value_, which counts from then on. Changes by code go through showValue and run
 * onChange directly, while typing goes through userChanged.
 */
#include "platform/ui/custom_calc_edit.h"
#include "platform/db/field.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/input_line.h"
#include <stdexcept>

namespace ui {

CustomCalcEdit::CustomCalcEdit(Control* parent, const QString& name)
    : Control(parent, name)
    , line_(new InputLine(this))
{
    line_->setFilter(CharCase::Normal, KeyFilter::Number);
    line_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInner(line_);
    setWidth(100);
    line_->beforeUserEdit = [this] { return beforeUserEdit(); };
    line_->onUserEdit = [this] { userChanged(); };
}

QVariant CustomCalcEdit::typedValue() const
{
    const QString t = line_->text().trimmed();
    if (t.isEmpty())
        return {};
    double v = 0;
    if (!db::parseNumber(t, v))
        throw std::runtime_error(QStringLiteral("'%1' não é um número válido").arg(t).toStdString());
    return v;
}

double CustomCalcEdit::value() const
{
    // While focused, a text that does not parse reads as 0 instead of throwing, so a handler can
    // ask in the middle of typing.
    if (focused_) {
        try {
            return typedValue().toDouble();
        } catch (const std::exception&) {
            return 0;
        }
    }
    return value_.toDouble();
}

bool CustomCalcEdit::isEmpty() const { return focused_ ? line_->text().trimmed().isEmpty() : !value_.isValid(); }

QString CustomCalcEdit::formatted(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    if (focused_ || displayFormat_.isEmpty())
        return db::floatToString(value.toDouble());
    return db::formatFloat(displayFormat_, value.toDouble());
}

void CustomCalcEdit::showValue(const QVariant& value)
{
    value_ = value;
    line_->setTextQuiet(formatted(value));
}

void CustomCalcEdit::setValue(double value)
{
    // Kept before showValue overwrites value_. Setting an empty edit to 0 counts as a change,
    // since before is not valid, though value() gives 0 both times.
    const QVariant before = value_;
    showValue(value);
    if ((!before.isValid() || before.toDouble() != value) && onChange)
        onChange();
}

void CustomCalcEdit::clear()
{
    const bool had = value_.isValid();
    showValue({});
    if (had && onChange)
        onChange();
}

QString CustomCalcEdit::text() const { return line_->text(); }

void CustomCalcEdit::setText(const QString& text)
{
    double v = 0;
    if (text.trimmed().isEmpty())
        clear();
    else if (db::parseNumber(text, v))
        setValue(v);
}

void CustomCalcEdit::setDisplayFormat(const QString& format)
{
    displayFormat_ = format;
    showValue(value_);
}

void CustomCalcEdit::setReadOnly(bool on)
{
    Control::setReadOnly(on);
    line_->setReadOnly(on);
}

void CustomCalcEdit::doEnter()
{
    focused_ = true;
    showValue(value_);
    Control::doEnter();
}

void CustomCalcEdit::doExit()
{
    // Parsed before anything else changes: when typedValue throws, value_ keeps its last number
    // and focused_ stays true. focused_ must be false before showValue, or formatted() would leave
    // out the display format.
    value_ = typedValue();
    focused_ = false;
    showValue(value_);
    Control::doExit();
}

void CustomCalcEdit::userChanged() { fire(onChange, true); }

void CustomCalcEdit::colorTarget(QPalette& palette, const QColor& color) const
{
    palette.setColor(QPalette::Base, color);
}

} // namespace ui
