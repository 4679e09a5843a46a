/*
 * Selects the item whose value matches the bound field and writes the value of a picked item back
 * to it.
 */
#include "platform/ui/db_radio_group.h"
#include "platform/db/field.h"

namespace ui {

DBRadioGroup::DBRadioGroup(Control* parent, const QString& name, const QString& caption)
    : CustomRadioGroup(parent, name, caption)
{
}

QString DBRadioGroup::valueOf(int index) const
{
    // Items beyond the end of a shorter values list fall back to their own text.
    if (index < values.size())
        return values.at(index);
    return items().value(index);
}

void DBRadioGroup::dataChange()
{
    db::Field* f = field();
    int index = -1;
    if (f && (!f->isNull() || !defaultValue.isEmpty())) {
        const QString v = f->isNull() ? defaultValue : f->asString();
        for (int i = 0; i < items().size(); ++i) {
            // Case is ignored and the first match wins; no match leaves -1, no item selected.
            if (valueOf(i).compare(v, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
    }
    showIndex(index);
}

bool DBRadioGroup::userPicked(int index)
{
    if (!editField())
        return false;
    field()->setText(valueOf(index));
    return true;
}

} // namespace ui
