#include "platform/ui/db_edit.h"
#include "platform/db/field.h"
#include "platform/ui/application.h"
#include "platform/ui/input_line.h"
#include <QScopeGuard>

namespace ui {

DBEdit::DBEdit(Control* parent, const QString& name)
    : MaskEdit(parent, name)
{
}

const EditMask& DBEdit::activeMask() const { return mask_.isEmpty() ? fieldMask_ : mask_; }

void DBEdit::setReadOnly(bool on)
{
    CustomEdit::setReadOnly(on);
    refreshReadOnly();
}

void DBEdit::refreshReadOnly()
{
    db::Field* f = field();
    line()->setReadOnly(readOnly() || !f || f->readOnly);
}

void DBEdit::dataChange()
{
    db::Field* f = field();
    const QString fm = f ? f->editMask : QString();
    if (fm != fieldMask_.source()) {
        fieldMask_ = EditMask(fm);
        applyMask();
    }
    if (f && f->size() > 0 && (f->dataType() == db::FieldType::String || f->dataType() == db::FieldType::FixedChar))
        setMaxLength(activeMask().isEmpty() ? f->size() : 0);
    QString value;
    if (f)
        value = (hasFocus_ || !activeMask().isEmpty()) ? f->text() : f->displayText();
    const bool changed = showValue(value);
    modified_ = false;
    refreshReadOnly();
    if (changed && onChange)
        onChange();
}

void DBEdit::stateChange() { refreshReadOnly(); }

bool DBEdit::beforeUserEdit() { return editFieldByUser(); }

void DBEdit::userEdited()
{
    if (!editing() && !(field() && field()->noCache) && !beforeUserEdit()) {
        dataChange();
        return;
    }
    MaskEdit::userEdited();
}

void DBEdit::updateData()
{
    if (!modified_)
        return;
    db::Field* f = field();
    if (!f)
        return;
    const QString value = text();
    modified_ = false;
    // A text the field refuses stays to be written.
    auto keepModified = qScopeGuard([this] { modified_ = true; });
    f->setText(value);
    keepModified.dismiss();
}

void DBEdit::doEnter()
{
    hasFocus_ = true;
    if (!modified_) {
        if (db::Field* f = field(); f && activeMask().isEmpty())
            showValue(f->text());
    }
    MaskEdit::doEnter();
}

void DBEdit::doExit()
{
    try {
        updateRecordOnExit(line());
    } catch (...) {
        // The value was refused: the edit keeps the focus and its text, selected.
        selectAll();
        throw;
    }
    hasFocus_ = false;
    dataChange();
    MaskEdit::doExit();
}

} // namespace ui
