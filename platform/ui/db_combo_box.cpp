/*
 * Shows a field's text in a combo box and writes changes back. A user's change needs edit state
 * first; a pick is then written at once, while typed text waits under modified_ until exit or the
 * link's updateData.
 */
#include "platform/ui/db_combo_box.h"
#include "platform/db/field.h"
#include "platform/ui/application.h"

namespace ui {

DBComboBox::DBComboBox(Control* parent, const QString& name)
    : CustomComboBox(parent, name)
{
}

void DBComboBox::dataChange()
{
    db::Field* f = field();
    CustomComboBox::setText(f ? f->text() : QString());
    modified_ = false;
}

void DBComboBox::updateData()
{
    if (!modified_)
        return;
    if (db::Field* f = field()) {
        modified_ = false;
        f->setText(text());
    }
}

void DBComboBox::userChanged(bool picked)
{
    bool ok = false;
    Application::instance().dispatch([&] { ok = editField(); });
    if (!ok) {
        // Refused: the field's text replaces what the user entered.
        dataChange();
        return;
    }
    modified_ = true;
    if (picked)
        Application::instance().dispatch([this] { updateData(); });
    CustomComboBox::userChanged(picked);
}

void DBComboBox::doExit()
{
    updateRecord();
    CustomComboBox::doExit();
}

} // namespace ui
