/*
 * Keeps a check box and a field in step: dataChange ticks the box from the field, and a toggle by
 * user or code first gets edit state through editField, then writes at once.
 */
#include "platform/ui/db_check_box.h"
#include "platform/db/field.h"

namespace ui {

DBCheckBox::DBCheckBox(Control* parent, const QString& name, const QString& caption)
    : CustomCheckBox(parent, name, caption)
{
}

void DBCheckBox::dataChange()
{
    db::Field* f = field();
    bool on = false;
    if (f && !f->isNull()) {
        if (f->dataType() == db::FieldType::Boolean)
            on = f->asBoolean() == (valueChecked.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0);
        else
            on = f->asString().compare(valueChecked, Qt::CaseInsensitive) == 0;
    }
    showChecked(on);
}

void DBCheckBox::write(bool on)
{
    // Not checked for null: both callers go through editField first, which fails without a field.
    db::Field* f = field();
    if (f->dataType() == db::FieldType::Boolean)
        f->setAsBoolean(on);
    else
        f->setText(on ? valueChecked : valueUnchecked);
}

bool DBCheckBox::userToggled()
{
    if (!editField())
        return false;
    write(checked());
    return true;
}

void DBCheckBox::click()
{
    if (!editField())
        return;
    write(!checked());
    changed(false);
}

} // namespace ui
