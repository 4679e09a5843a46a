#pragma once
#include "platform/ui/custom_memo.h"
#include "platform/ui/data_aware.h"

namespace ui {

// A memo bound to a text field; typed text goes into the field on exit and when the dataset posts.
class DBMemo : public CustomMemo, public DataAware {
public:
    DBMemo(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::DBMemo; }
    void doExit() override;

protected:
    void dataChange() override;
    void updateData() override;
    bool beforeUserEdit() override;
};

} // namespace ui
