/*
 * Shows the bound field's display text as a label's caption, empty when there is no field.
 */
#include "platform/ui/db_text.h"
#include "platform/db/field.h"

namespace ui {

DBText::DBText(Control* parent, const QString& name)
    : CustomLabel(parent, name)
{
    // An ampersand in the data must show as itself.
    showAccelChar = false;
}

void DBText::dataChange()
{
    db::Field* f = field();
    setCaption(f ? f->displayText() : QString());
}

} // namespace ui
