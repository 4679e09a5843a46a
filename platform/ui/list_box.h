#pragma once
#include "platform/ui/control.h"
#include <QStringList>

class QListWidget;

namespace ui {

// A list of texts to pick from (the sorted column lists of the filter windows). No entry is selected
// until the user or the code picks one; setting the entries from code runs no handler.
class ListBox : public Control {
public:
    ListBox(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::ListBox; }

    bool sorted() const { return sorted_; }
    void setSorted(bool on);

    QStringList items() const;
    void setItems(const QStringList& items);
    void addItem(const QString& item);
    void deleteItem(int index);
    void clearItems();
    int count() const;
    int indexOf(const QString& item) const;

    // The selected entry (-1: none).
    int itemIndex() const;
    void setItemIndex(int index);
    QString selectedText() const;

    // The entries as Delphi's comma text ("a","b c" -> a,"b c") and back.
    QString commaText() const { return toCommaText(items()); }
    void setCommaText(const QString& text) { setItems(fromCommaText(text)); }
    static QString toCommaText(const QStringList& items);
    static QStringList fromCommaText(const QString& text);

    QListWidget* list() const { return list_; }

private:
    void sortItems();
    QListWidget* list_;
    bool sorted_ = false;
};

} // namespace ui
