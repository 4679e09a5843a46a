#include "platform/ui/db_edit.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/input_line.h"
#include "platform/ui/messages.h"
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

namespace ui {

namespace {

// The caption a user knows an edit by: the label placed right before it in its container; the field's
// display name when there is none.
QString labelOf(const Control& edit, const db::Field& f)
{
    QString caption;
    if (const Control* parent = edit.parentControl()) {
        const Control* before = nullptr;
        for (const Control* c : parent->controls()) {
            if (c == &edit)
                break;
            before = c;
        }
        if (before && before->kind() == ControlKind::Label)
            caption = before->caption();
    }
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.isEmpty() ? f.displayName() : caption;
}

bool isNumberField(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float
           || t == db::FieldType::Numeric;
}

// What an edit without a mask lets the user type into a field of the type (empty: anything).
QString keyPattern(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: return QStringLiteral("[-+]?[0-9]*");
    case db::FieldType::Float:
    case db::FieldType::Numeric: return QStringLiteral("[-+]?[0-9.,]*");
    case db::FieldType::Date: return QStringLiteral("[0-9/]*");
    case db::FieldType::DateTime: return QStringLiteral("[0-9/: ]*");
    case db::FieldType::Time: return QStringLiteral("[0-9:]*");
    default: return {};
    }
}

// One validator per pattern, shared by every edit: an edit shown again with its list would otherwise
// take a new one, and compiling its expression is most of what showing the value costs.
const QValidator* keyValidator(const QString& pattern)
{
    static QHash<QString, QPointer<QRegularExpressionValidator>> shared;
    QPointer<QRegularExpressionValidator>& v = shared[pattern];
    if (!v)
        v = new QRegularExpressionValidator(QRegularExpression(pattern), QCoreApplication::instance());
    return v;
}

} // namespace

QString DBEdit::refusalOf(const db::Field& f, const QString& text) const
{
    if (f.onSetText || text.trimmed().isEmpty())
        return {};
    const db::FieldType t = f.dataType();
    const bool date = t == db::FieldType::Date || t == db::FieldType::DateTime;
    if (!isNumberField(t) && !date && t != db::FieldType::Time)
        return {};
    try {
        db::toFieldType(QVariant(text), t, f.fieldName());
        return {};
    } catch (const db::DatabaseError&) {
    }
    const QString label = labelOf(*this, f);
    if (date)
        return QStringLiteral("%1: informe uma data válida (dd/mm/aaaa).").arg(label);
    if (t == db::FieldType::Time)
        return QStringLiteral("%1: informe uma hora válida (hh:mm).").arg(label);
    return QStringLiteral("%1: informe apenas números.").arg(label);
}

void DBEdit::applyKeyFilter(const db::Field* f)
{
    const QString pattern = f && !f->onSetText && activeMask().isEmpty() ? keyPattern(f->dataType()) : QString();
    const auto* current = qobject_cast<const QRegularExpressionValidator*>(line()->validator());
    if (pattern.isEmpty()) {
        if (current)
            line()->setValidator(nullptr);
        return;
    }
    if (current && current->regularExpression().pattern() == pattern)
        return;
    line()->setValidator(keyValidator(pattern));
}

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
    applyKeyFilter(f);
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
    // A text the field's type cannot take is refused in the user's words, naming the field by its label.
    if (const QString refusal = refusalOf(*f, value); !refusal.isEmpty()) {
        messageDlg(refusal, MsgKind::Warning, mbOK);
        abort();
    }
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
