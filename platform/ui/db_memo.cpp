/*
 * Shows a field's text in a memo and writes it back through updateData only while modified_ is
 * set.
 */
#include "platform/ui/db_memo.h"
#include "platform/db/field.h"
#include "platform/ui/application.h"
#include <QPlainTextEdit>

namespace ui {

DBMemo::DBMemo(Control* parent, const QString& name)
    : CustomMemo(parent, name)
{
}

void DBMemo::dataChange()
{
    db::Field* f = field();
    showText(f ? f->asString() : QString());
    modified_ = false;
    // Without a field the memo is empty and cannot be typed in.
    editor()->setReadOnly(readOnly() || !f || f->readOnly);
}

bool DBMemo::beforeUserEdit() { return editFieldByUser(); }

void DBMemo::updateData()
{
    if (!modified_)
        return;
    if (db::Field* f = field()) {
        // Cleared before the write, so a nested call finds nothing left to write.
        modified_ = false;
        f->setText(text());
    }
}

void DBMemo::doExit()
{
    updateRecordOnExit(editor());
    CustomMemo::doExit();
}

} // namespace ui
