/*
 * Shows a numeric field in a number edit and writes it back. dataChange loads the value and clears
 * modified_, a user's change sets it, and updateData writes only while it is set, on exit or when
 * the link asks.
 */
#include "platform/ui/db_calc_edit.h"
#include "platform/db/field.h"
#include "platform/ui/application.h"
#include "platform/ui/input_line.h"

namespace ui {

DBCalcEdit::DBCalcEdit(Control* parent, const QString& name)
    : CustomCalcEdit(parent, name)
{
}

QString DBCalcEdit::formatted(const QVariant& value) const
{
    db::Field* f = field();
    // While focused, or with a display format of its own, the edit falls to the base formatting.
    if (!focused_ && displayFormat().isEmpty() && f && value.isValid() && !f->displayFormat.isEmpty())
        return db::formatFloat(f->displayFormat, value.toDouble());
    return CustomCalcEdit::formatted(value);
}

void DBCalcEdit::dataChange()
{
    db::Field* f = field();
    showValue(f && !f->isNull() ? QVariant(f->asFloat()) : QVariant());
    modified_ = false;
    line()->setReadOnly(readOnly() || !f || f->readOnly);
}

bool DBCalcEdit::beforeUserEdit() { return editFieldByUser(); }

void DBCalcEdit::userChanged()
{
    modified_ = true;
    CustomCalcEdit::userChanged();
}

void DBCalcEdit::updateData()
{
    if (!modified_)
        return;
    db::Field* f = field();
    if (!f)
        return;
    const QVariant v = typedValue();
    modified_ = false;
    // An entry without a valid value is stored as null, not as 0.
    if (v.isValid())
        f->setValue(v.toDouble());
    else
        f->clear();
}

void DBCalcEdit::doExit()
{
    updateRecordOnExit(line());
    CustomCalcEdit::doExit();
}

} // namespace ui
