#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class DataSource;
}

namespace ui {
class DBEdit;
class DBText;
class Control;
class CustomLabel;
class DataAware;
class MaskEdit;
class SpeedButton;
} // namespace ui

namespace frame {

// What a code field looks up. The look-up of a typed code runs
//     SELECT <descriptionColumn> FROM <entity> WHERE <codeColumn> = :lookup_code [AND (<condition>)] [ORDER BY <order>]
// and shows the first row's first column; the search window lists searchSql, whose resultField column is the code.
// Texts are program constants; values reach the server as bound parameters.
struct LookupEntity {
    QString entity; // a table, or tables with their joins
    QString codeColumn;
    QString descriptionColumn; // a column or an expression
    QString condition;         // may name parameters of its own (see LookupField::parameters)
    QString order;             // where one code may match several rows
    QString searchSql;         // may name parameters of its own
    int resultField = 1;       // column of the search window's list that gives the code (1-based)
    int searchField = 2;       // column preselected in the search window (1-based)
    int searchOperator = 3;    // operator preselected there (1-based; 3 is "Contendo")
    QString notFound;          // warning for an unknown code; empty: the description is only cleared
};

// Names of the three controls, as the window's handlers find them.
struct LookupNames {
    QString edit;
    QString button;
    QString label;
};

// A data-aware field: the code and its description are fields of a dataset.
struct LookupData {
    db::DataSource* source = nullptr;
    QString codeField;
    QString descriptionField;
};

// A code edit, its "..." search button and its description label, created in this order on the parent.
// The edit's exit looks the code up, F3 in the edit clicks the button, the button searches; a window that
// has handlers of its own for these events binds them over the defaults and calls lookUp(), choose()
// and search() from them. Owned by its edit.
class LookupField : public QObject {
public:
    // A plain edit (ui::Edit) and label (ui::Label).
    LookupField(ui::Control* parent, const LookupNames& names, LookupEntity entity);
    // A ui::DBEdit on data.codeField and a ui::DBText on data.descriptionField.
    LookupField(ui::Control* parent, const LookupNames& names, LookupEntity entity, const LookupData& data);

    ui::MaskEdit* edit() const { return edit_; }
    ui::SpeedButton* button() const { return button_; }
    ui::CustomLabel* label() const { return label_; }
    const LookupEntity& entity() const { return entity_; }

    // Values of the parameters that the condition and the search SQL name, by name; read before each
    // look-up and each search, each statement taking the ones it names.
    std::function<QVariantMap()> parameters;
    // Runs after the description of a known code is shown; further checks may refuse it (ui::abort()).
    std::function<void()> found;
    // The description shown for no code and for an unknown code (a plain label; a data-aware one is
    // cleared).
    QString emptyText;

    // No code: an empty edit, a 0 in an integer edit, a null field.
    bool hasCode() const;
    // The code as the look-up binds it: the field's value, the number of an integer edit, else the text.
    QVariant code() const;
    void setCode(const QVariant& code);
    // The description of a known code (a null one shows as an empty text on a plain label).
    void setDescription(const QVariant& text);
    // The description of no code: emptyText on a plain label, a null field on a data-aware one.
    void clearDescription();

    // The exit: no code clears the description; a known code shows its description and runs found; an
    // unknown one clears it and, with a notFound text, warns, focuses the edit and aborts.
    void lookUp();
    // Opens the search window over searchSql; the chosen code, or null when cancelled.
    QVariant choose();
    // The button: choose(), then focus the edit when it can take the focus; a chosen code goes into the
    // edit and the edit's exit handler runs.
    void search();

private:
    LookupField(ui::Control* parent, const LookupNames& names, LookupEntity entity, const LookupData* data);
    QStringList lookupSql() const;

    LookupEntity entity_;
    ui::MaskEdit* edit_;
    ui::SpeedButton* button_;
    ui::CustomLabel* label_;
    ui::DataAware* dataEdit_ = nullptr;
    ui::DataAware* dataLabel_ = nullptr;
};

// F3 (key 114) runs the search button's click handler.
void runSearchOnF3(int key, ui::SpeedButton* button);

// Writes a value into the field of a data-aware control, putting its dataset in edit state.
void writeField(ui::DataAware& control, const QVariant& value);

// The registers' search button: the global word search over SQL (first column answered, second searched),
// the focus back to the edit, the chosen value written into its field and, with execOnExit, its exit run.
void searchIntoField(const QString& sql, ui::DBEdit* edit, bool execOnExit);

// The registers' look-up on exit: the description of a typed value written into the label's field, from
// sql (the value bound as `key`) or else from table by column; empty or unmatched values write null.
void showLookupValue(const QString& table, const QString& column, const QString& sql, ui::DBText* label,
                     const QVariant& value, const QString& criteria, const QString& key);

} // namespace frame
