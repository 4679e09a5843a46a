/*
 * Shows a date or date-time field in a date edit and writes it back. dataChange loads the date and
 * clears modified_, a user's change sets it, and updateData stores the result on exit or when the
 * link asks, provided something was changed.
 */
#include "platform/ui/db_date_edit.h"
#include "platform/db/field.h"
#include "platform/ui/application.h"
#include "platform/ui/input_line.h"

namespace ui {

DBDateEdit::DBDateEdit(Control* parent, const QString& name)
    : CustomDateEdit(parent, name)
{
}

void DBDateEdit::dataChange()
{
    db::Field* f = field();
    showDate(f && !f->isNull() ? f->asDateTime().date() : QDate());
    modified_ = false;
    line()->setReadOnly(readOnly() || !f || f->readOnly);
}

bool DBDateEdit::beforeUserEdit() { return editFieldByUser(); }

void DBDateEdit::userChanged()
{
    modified_ = true;
    CustomDateEdit::userChanged();
}

void DBDateEdit::updateData()
{
    if (!modified_)
        return;
    db::Field* f = field();
    if (!f)
        return;
    // Comes before modified_ is cleared, so text it rejects by throwing stays pending and the
    // field untouched.
    checkDate();
    modified_ = false;
    const QDate d = date();
    if (!d.isValid())
        f->clear();
    else if (f->dataType() == db::FieldType::Date)
        f->setValue(d);
    else
        f->setValue(QDateTime(d, QTime(0, 0)));
}

void DBDateEdit::doExit()
{
    updateRecordOnExit(line());
    CustomDateEdit::doExit();
}

} // namespace ui
