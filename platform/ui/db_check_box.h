#pragma once
#include "platform/ui/custom_check_box.h"
#include "platform/ui/data_aware.h"

namespace ui {

// A check box bound to a field: ticked when the field holds valueChecked. A user's toggle puts the
// dataset in edit state and writes valueChecked or valueUnchecked at once, before onClick runs.
class DBCheckBox : public CustomCheckBox, public DataAware {
public:
    DBCheckBox(Control* parent, const QString& name, const QString& caption = {});
    ControlKind kind() const override { return ControlKind::DBCheckBox; }

    QString valueChecked = QStringLiteral("True");
    QString valueUnchecked = QStringLiteral("False");

    // From code: toggles and writes the field as a user's click does (exceptions reach the caller).
    void click() override;

protected:
    void dataChange() override;
    bool userToggled() override;

private:
    void write(bool on);
};

} // namespace ui
