#pragma once
#include "platform/ui/data_aware.h"
#include "platform/ui/mask_edit.h"

namespace ui {

// An edit bound to a field. It shows the field's display text (its display format) and, while focused,
// its edit text; typing puts the dataset in edit state (auto-edit); the typed text goes into the field
// on exit (before the exit handler runs) and when the dataset posts. Without a mask of its own it uses
// the field's edit mask.
class DBEdit : public MaskEdit, public DataAware {
public:
    DBEdit(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::DBEdit; }

    void setReadOnly(bool on) override;
    void doEnter() override;
    void doExit() override;

protected:
    const EditMask& activeMask() const override;
    void dataChange() override;
    void updateData() override;
    void stateChange() override;
    bool beforeUserEdit() override;
    void userEdited() override;

private:
    void refreshReadOnly();
    // Number and date fields: the characters the edit takes, and the message for a text the field
    // cannot take (empty when it can).
    void applyKeyFilter(const db::Field* f);
    QString refusalOf(const db::Field& f, const QString& text) const;
    EditMask fieldMask_;
    bool hasFocus_ = false;
};

} // namespace ui
