#pragma once
#include "platform/ui/control.h"
#include "platform/ui/data_aware.h"
#include <QVariant>
#include <vector>

class QComboBox;

namespace ui {

// A list of the rows of a list dataset (listSource): shows listField, keeps keyField. A user's pick sets
// the key value, moves the list dataset to that row and, when bound (dataSource, dataField), writes the
// key into the field; then onChange and onCloseUp run. The list dataset's current row follows the key
// shown: on a pick, on setKeyValue, when the bound field changes and when the list is read again (a key
// not in the list, or a list being edited, leaves it where it is).
class DBLookupComboBox : public Control, public DataAware {
public:
    DBLookupComboBox(Control* parent, const QString& name);
    ~DBLookupComboBox() override;
    ControlKind kind() const override { return ControlKind::DBLookupComboBox; }

    db::DataSource* listSource() const { return listSource_; }
    void setListSource(db::DataSource* source);
    QString keyField() const { return keyField_; }
    void setKeyField(const QString& name);
    // One field, or several separated by ';' (the first is shown).
    QString listField() const { return listField_; }
    void setListField(const QString& names);

    QVariant keyValue() const { return key_; }
    // From code: selects the row of that key (the list dataset moves to it); no events run.
    void setKeyValue(const QVariant& key);
    QString text() const override;
    QString caption() const override { return text(); }

    std::function<void()> onCloseUp;

protected:
    bool blockWhenReadOnly() const override { return true; }
    void dataChange() override;

private:
    class ListLink;
    void reload();
    void reloadIfChanged();
    void showKey();
    // The list dataset moved to the key shown.
    void followKey();
    void picked(int index);
    QComboBox* combo_;
    ListLink* listLink_;
    db::DataSource* listSource_ = nullptr;
    QString keyField_, listField_;
    QVariant key_;
    std::vector<QVariant> keys_;
};

} // namespace ui
