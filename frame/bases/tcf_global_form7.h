#pragma once
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"
#include <QStringList>

namespace db {
class Dataset;
}

namespace frame {

// Update flags of a field (provider flags): whether it goes into the update statement, into its where
// clause and into the key.
enum ProviderFlag : int { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4 };
using ProviderFlags = int;

// Base of the "7" family: fixed border, centred, Enter as Tab everywhere (a data grid moves to its next
// column), and the operations that set the update flags of a dataset's fields.
class TCF_Global_Form7 : public ui::Form, public ToolBarFrame {
public:
    explicit TCF_Global_Form7(ui::Form* owner = nullptr, const QString& name = QStringLiteral("CF_Global_Form7"));

    virtual void FormKeyPress(QChar& Key);
    // Each named field gets exactly Flags and is no longer required (a missing field throws).
    void SetFlagField(db::Dataset* DataSet, const QStringList& Fields, ProviderFlags Flags);
    // Fields named in Keys (exact comparison) get all three flags; every other field loses the where flag.
    void SetFlagKey(db::Dataset* DataSet, const QStringList& Keys);
};

} // namespace frame
