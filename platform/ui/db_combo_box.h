#pragma once
#include "platform/ui/custom_combo_box.h"
#include "platform/ui/data_aware.h"

namespace ui {

// A combo box whose text is a field's value: a pick is written at once, typed text on exit.
class DBComboBox : public CustomComboBox, public DataAware {
public:
    DBComboBox(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::DBComboBox; }
    void doExit() override;

protected:
    void dataChange() override;
    void updateData() override;
    void userChanged(bool picked) override;

private:
    bool modified_ = false;
};

} // namespace ui
