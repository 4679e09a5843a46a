#pragma once
#include "platform/ui/control.h"

class QCheckBox;

namespace ui {

// A check box. As in VCL, a change of the tick (by the user or by setChecked) runs onClick, and onChange.
class CustomCheckBox : public Control {
public:
    CustomCheckBox(Control* parent, const QString& name, const QString& caption = {});

    QString caption() const override;
    void setCaption(const QString& caption) override;
    bool checked() const;
    void setChecked(bool on);
    // Toggles as a click does.
    void click() override;

protected:
    bool blockWhenReadOnly() const override { return true; }
    // A user's toggle, after the box changed; returns false to undo it.
    virtual bool userToggled() { return true; }
    QCheckBox* box() const { return box_; }
    void showChecked(bool on);
    void changed(bool byUser);

private:
    QCheckBox* box_;
};

} // namespace ui
