#pragma once
#include <QString>

namespace db {
class Dataset;
class DataSource;
} // namespace db

namespace ui {

class Form;

// The kind of a component, one value per kit class: code that must tell an exact class ("is this a
// DBEdit and not something derived from it?") compares kinds; code that accepts a family uses
// dynamic_cast to the family's class (CustomEdit, CustomCheckBox…).
enum class ControlKind {
    Other,
    Form,
    Edit,
    DBEdit,
    Memo,
    DBMemo,
    CheckBox,
    DBCheckBox,
    ComboBox,
    DBComboBox,
    DBLookupComboBox,
    DateEdit,
    DBDateEdit,
    CalcEdit,
    DBCalcEdit,
    SpinEdit,
    RadioGroup,
    DBRadioGroup,
    RadioButton,
    ListBox,
    Button,
    SpeedButton,
    Label,
    DBText,
    Panel,
    GroupBox,
    PageControl,
    TabSheet,
    ToolBar,
    Bevel,
    DBGrid,
    GridView,
    GridColumn,
    RichLog,
    Image,
    PopupMenu,
    MenuItem,
    Timer,
    LangTable,
    Dataset,
    DataSource,
    UpdateSql,
    StoredProc,
};

// Name of a kind as the original class ("TDBEdit"), for messages and logs.
QString kindName(ControlKind kind);

// Anything a form finds by name: controls, menus, timers, translation tables, and the datasets, data
// sources, update objects and stored procedures a window registers.
class Component {
public:
    virtual ~Component();
    virtual ControlKind kind() const = 0;
    virtual QString name() const = 0;
    int tag = 0;

    // The form that owns the component (nullptr while unowned).
    Form* owner() const { return owner_; }

    // Text properties by name ("Caption", "Hint", "Text"), used by the translation tables.
    // Returns false for a property the component does not have.
    virtual bool setTextProperty(const QString& property, const QString& value);
    virtual QString textProperty(const QString& property) const;

    // Non-visual data components answer these; everything else gives nullptr.
    virtual db::Dataset* dataset() const { return nullptr; }
    virtual db::DataSource* dataSourceObject() const { return nullptr; }

private:
    friend class Form;
    Form* owner_ = nullptr;
};

} // namespace ui
