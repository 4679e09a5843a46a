#pragma once
#include "platform/ui/control.h"
#include <QVariant>

namespace ui {

class InputLine;

// A number edit: digits, a decimal comma and a sign; while not focused it shows the number with its
// display format (",0.00"); empty means no value.
class CustomCalcEdit : public Control {
public:
    CustomCalcEdit(Control* parent, const QString& name);

    double value() const; // 0 when empty
    bool isEmpty() const;
    void setValue(double value); // from code: onChange runs when it changes
    void clear();
    QString text() const override;
    void setText(const QString& text) override;
    QString caption() const override { return text(); }
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);
    void setReadOnly(bool on) override;
    void doEnter() override;
    void doExit() override;

protected:
    InputLine* line() const { return line_; }
    // Shows a value (null: empty) as the focus state asks.
    void showValue(const QVariant& value);
    virtual QString formatted(const QVariant& value) const;
    virtual void userChanged();
    virtual bool beforeUserEdit() { return true; }
    // The typed number; null when empty. Throws on a text that is not a number.
    QVariant typedValue() const;
    void colorTarget(QPalette& palette, const QColor& color) const override;
    bool focused_ = false;

private:
    InputLine* line_;
    QString displayFormat_;
    QVariant value_;
};

} // namespace ui
