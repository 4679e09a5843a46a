#pragma once
#include "platform/ui/control.h"

class QRadioButton;

namespace frame {

// A single radio button. The radio buttons of one parent control exclude each other: checking one
// unchecks its siblings. Checking (by the user or by setChecked) runs onClick; any change of the check runs onChange.
class RadioButton : public ui::Control {
public:
    RadioButton(ui::Control* parent, const QString& name, const QString& caption = {});
    ui::ControlKind kind() const override { return ui::ControlKind::Other; }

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

} // namespace frame
