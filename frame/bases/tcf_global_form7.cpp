/*
 * Supplies the title and tool bar, the Enter key handling and two helpers that decide how a
 * dataset's fields take part in update statements. The helpers only change flags on existing field
 * objects, so they need a dataset whose fields are already there.
 */
#include "frame/bases/tcf_global_form7.h"
#include "frame/bases/enter_as_tab.h"
#include "platform/db/dataset.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TCF_Global_Form7::TCF_Global_Form7(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("<Inserir um Título>"), true);
    keyPreview = true;
    ToolBar1->addSpace(8); // the separator
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TCF_Global_Form7::FormKeyPress(QChar& Key) { enterAsTab(*this, Key, EnterRules{}); }

void TCF_Global_Form7::SetFlagField(db::Dataset* DataSet, const QStringList& Fields, ProviderFlags Flags)
{
    for (const QString& name : Fields) {
        db::Field& f = DataSet->fieldByName(name);
        // Flags is a bit sum: 5 (1 + 4) turns inUpdate and inKey on and inWhere off.
        f.inUpdate = (Flags & pfInUpdate) != 0;
        f.inWhere = (Flags & pfInWhere) != 0;
        f.inKey = (Flags & pfInKey) != 0;
        f.required = false;
    }
}

void TCF_Global_Form7::SetFlagKey(db::Dataset* DataSet, const QStringList& Keys)
{
    for (db::Field* f : DataSet->fields()) {
        if (Keys.contains(f->fieldName(), Qt::CaseSensitive)) {
            f->inUpdate = f->inWhere = f->inKey = true;
        } else {
            // Only the where flag is cleared; inUpdate and inKey keep what they had, so an earlier
            // SetFlagField still counts for them.
            f->inWhere = false;
        }
    }
}

} // namespace frame
