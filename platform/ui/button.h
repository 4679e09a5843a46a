#pragma once
#include "platform/ui/control.h"

class QPushButton;

namespace ui {

// A push button. Clicking it sets the form's modal result to its own (when not mrNone) and runs onClick;
// isDefault answers Enter and isCancel answers Esc anywhere in the window.
class Button : public Control {
public:
    Button(Control* parent, const QString& name, const QString& caption = {});
    ControlKind kind() const override { return ControlKind::Button; }

    QString caption() const override;
    void setCaption(const QString& caption) override;
    int modalResult = 0;
    bool isDefault = false;
    bool isCancel = false;

    void click() override;

private:
    QPushButton* button_;
};

} // namespace ui
