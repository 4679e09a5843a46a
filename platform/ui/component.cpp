/*
 * Common ground of the components a form finds by name. A component tells its owner to forget it
 * when it is destroyed, and answers text property calls as having none unless its class overrides
 * them. kindName turns the kind a class reports into its class name for messages.
 */
#include "platform/ui/component.h"
#include "platform/ui/form.h"

namespace ui {

Component::~Component()
{
    // By now the derived parts are gone and kind() and name() are pure virtual again, so
    // forgetComponent may use the pointer to find the entry but must not call those two through
    // it.
    if (owner_)
        owner_->forgetComponent(this);
}

// False lets a caller tell a property that does not exist from one that was set.
bool Component::setTextProperty(const QString&, const QString&) { return false; }

// An empty string stands both for a missing property and for one with no text; the result alone
// cannot tell them apart.
QString Component::textProperty(const QString&) const { return {}; }

QString kindName(ControlKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // without a name. The names cannot be built from the enumerators: DateEdit gives TcxDateEdit,
    // GridView gives TcxGrid and Other gives TComponent.
    switch (kind) {
    case ControlKind::Other: return QStringLiteral("TComponent");
    case ControlKind::Form: return QStringLiteral("TForm");
    case ControlKind::Edit: return QStringLiteral("TEdit");
    case ControlKind::DBEdit: return QStringLiteral("TDBEdit");
    case ControlKind::Memo: return QStringLiteral("TMemo");
    case ControlKind::DBMemo: return QStringLiteral("TDBMemo");
    case ControlKind::CheckBox: return QStringLiteral("TCheckBox");
    case ControlKind::DBCheckBox: return QStringLiteral("TDBCheckBox");
    case ControlKind::ComboBox: return QStringLiteral("TComboBox");
    case ControlKind::DBComboBox: return QStringLiteral("TDBComboBox");
    case ControlKind::DBLookupComboBox: return QStringLiteral("TDBLookupComboBox");
    case ControlKind::DateEdit: return QStringLiteral("TcxDateEdit");
    case ControlKind::DBDateEdit: return QStringLiteral("TcxDBDateEdit");
    case ControlKind::CalcEdit: return QStringLiteral("TcxCalcEdit");
    case ControlKind::DBCalcEdit: return QStringLiteral("TcxDBCalcEdit");
    case ControlKind::SpinEdit: return QStringLiteral("TSpinEdit");
    case ControlKind::RadioGroup: return QStringLiteral("TRadioGroup");
    case ControlKind::DBRadioGroup: return QStringLiteral("TDBRadioGroup");
    case ControlKind::RadioButton: return QStringLiteral("TRadioButton");
    case ControlKind::ListBox: return QStringLiteral("TListBox");
    case ControlKind::Button: return QStringLiteral("TButton");
    case ControlKind::SpeedButton: return QStringLiteral("TSpeedButton");
    case ControlKind::Label: return QStringLiteral("TLabel");
    case ControlKind::DBText: return QStringLiteral("TDBText");
    case ControlKind::Panel: return QStringLiteral("TPanel");
    case ControlKind::GroupBox: return QStringLiteral("TGroupBox");
    case ControlKind::PageControl: return QStringLiteral("TPageControl");
    case ControlKind::TabSheet: return QStringLiteral("TTabSheet");
    case ControlKind::ToolBar: return QStringLiteral("TToolBar");
    case ControlKind::Bevel: return QStringLiteral("TBevel");
    case ControlKind::DBGrid: return QStringLiteral("TDBGrid");
    case ControlKind::GridView: return QStringLiteral("TcxGrid");
    case ControlKind::GridColumn: return QStringLiteral("TcxGridDBColumn");
    case ControlKind::RichLog: return QStringLiteral("TcxRichEdit");
    case ControlKind::Image: return QStringLiteral("TImage");
    case ControlKind::PopupMenu: return QStringLiteral("TPopupMenu");
    case ControlKind::MenuItem: return QStringLiteral("TMenuItem");
    case ControlKind::Timer: return QStringLiteral("TTimer");
    case ControlKind::LangTable: return QStringLiteral("TsiLang");
    case ControlKind::Dataset: return QStringLiteral("TDataSet");
    case ControlKind::DataSource: return QStringLiteral("TDataSource");
    case ControlKind::UpdateSql: return QStringLiteral("TUpdateSQL");
    case ControlKind::StoredProc: return QStringLiteral("TStoredProc");
    }
    // Reached just for a value outside the enumeration, such as a cast integer.
    return {};
}

} // namespace ui
