#pragma once
#include "platform/ui/custom_radio_group.h"
#include "platform/ui/data_aware.h"

namespace ui {

// A radio group bound to a field: item i stands for values[i] (the item's text when values is empty).
class DBRadioGroup : public CustomRadioGroup, public DataAware {
public:
    DBRadioGroup(Control* parent, const QString& name, const QString& caption = {});
    ControlKind kind() const override { return ControlKind::DBRadioGroup; }

    QStringList values;
    // The value shown while the field is null (empty: no item); nothing is written for it.
    QString defaultValue;

protected:
    void dataChange() override;
    bool userPicked(int index) override;

private:
    QString valueOf(int index) const;
};

} // namespace ui
