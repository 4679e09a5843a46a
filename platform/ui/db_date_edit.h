#pragma once
#include "platform/ui/custom_date_edit.h"
#include "platform/ui/data_aware.h"

namespace ui {

// A date edit bound to a date or date-time field (a date-time field gets the date at midnight).
class DBDateEdit : public CustomDateEdit, public DataAware {
public:
    DBDateEdit(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::DBDateEdit; }
    void doExit() override;

protected:
    void dataChange() override;
    void updateData() override;
    bool beforeUserEdit() override;
    void userChanged() override;

private:
    bool modified_ = false;
};

} // namespace ui
