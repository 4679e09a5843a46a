#pragma once
#include "platform/ui/custom_label.h"
#include "platform/ui/data_aware.h"

namespace ui {

// A label showing a field's display text.
class DBText : public CustomLabel, public DataAware {
public:
    DBText(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::DBText; }

protected:
    void dataChange() override;
};

} // namespace ui
