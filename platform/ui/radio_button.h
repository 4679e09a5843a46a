#pragma once
#include "platform/ui/control.h"

class QRadioButton;

namespace ui {

// A single radio button. The radio buttons of one parent control exclude each other: checking one
// unchecks its siblings. Checking (by the user or by setChecked) runs onClick; any change of the check runs onChange.
class RadioButton : public Control {
public:
    RadioButton(Control* parent, const QString& name, const QString& caption = {});
    ControlKind kind() const override { return ControlKind::RadioButton; }

    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool checked() const;
    void setChecked(bool on);
    // Checks the button as a click does.
    void click() override;

private:
    void check(bool on, bool byUser);
    QRadioButton* button_;
};

} // namespace ui
