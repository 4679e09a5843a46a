#pragma once
#include "platform/ui/custom_calc_edit.h"
#include "platform/ui/data_aware.h"

namespace ui {

// A number edit bound to a field; the field's display format applies unless the edit has its own.
class DBCalcEdit : public CustomCalcEdit, public DataAware {
public:
    DBCalcEdit(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::DBCalcEdit; }
    void doExit() override;

protected:
    void dataChange() override;
    void updateData() override;
    QString formatted(const QVariant& value) const override;
    bool beforeUserEdit() override;
    void userChanged() override;

private:
    bool modified_ = false;
};

} // namespace ui
