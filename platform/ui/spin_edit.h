#pragma once
#include "platform/ui/control.h"

class QSpinBox;

namespace ui {

// An integer edit with up and down arrows. Bounds (minValue, maxValue) both 0 mean no bounds, as in VCL;
// otherwise the value stays between them.
class SpinEdit : public Control {
public:
    SpinEdit(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::SpinEdit; }

    int value() const;
    // From code: onChange runs when the value changes.
    void setValue(int value);
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    void setBounds(int minValue, int maxValue);
    int increment() const;
    void setIncrement(int step);

    QString text() const override;
    void setText(const QString& text) override; // a text that is not an integer changes nothing
    QString caption() const override { return text(); }
    void setCaption(const QString& caption) override { setText(caption); }
    void setReadOnly(bool on) override;

protected:
    void colorTarget(QPalette& palette, const QColor& color) const override;

private:
    QSpinBox* box_;
    int min_ = 0, max_ = 0;
};

} // namespace ui
