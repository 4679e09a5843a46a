/*
 * Wraps a single-selection QListWidget as a control holding plain texts. Entries go in through
 * setItems or addItem, are re-sorted by sortItems when sorted_ is on, and come back out through
 * items(). The widget is the one store of the entries, so the other methods read it afresh.
 * Selection is handled by row from outside but restored by text after sorting. The comma text
 * helpers are static and touch no list.
 */
#include "platform/ui/list_box.h"
#include <QListWidget>

namespace ui {

ListBox::ListBox(Control* parent, const QString& name)
    : Control(parent, name)
{
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    setInner(list_);
    QObject::connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (codeChange_ == 0)
            fire(onClick, true);
    });
}

void ListBox::setSorted(bool on)
{
    sorted_ = on;
    if (on)
        sortItems();
}

QStringList ListBox::items() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->text();
    return out;
}

void ListBox::setItems(const QStringList& items)
{
    CodeChange quiet(this);
    list_->clear();
    list_->addItems(items);
    if (sorted_)
        sortItems();
    // With row and selection both cleared, a freshly filled list starts with no entry picked,
    // whatever was selected before.
    list_->setCurrentRow(-1);
    list_->clearSelection();
}

void ListBox::addItem(const QString& item)
{
    CodeChange quiet(this);
    // The selection is remembered by text, because sortItems empties the widget and rows move.
    // With "b" selected at row 0, adding "A" to a sorted list puts "b" at row 1, and indexOf finds
    // it there.
    const QString selected = selectedText();
    const bool hadSelection = itemIndex() >= 0;
    list_->addItem(item);
    if (sorted_)
        sortItems();
    if (hadSelection)
        setItemIndex(indexOf(selected));
}

void ListBox::deleteItem(int index)
{
    if (index < 0 || index >= list_->count())
        return;
    CodeChange quiet(this);
    // takeItem hands ownership of the item to the caller, so it has to be deleted here.
    delete list_->takeItem(index);
    // Qt may make a neighbouring row current after a removal; clearing both leaves nothing
    // selected, even when another entry was deleted.
    list_->setCurrentRow(-1);
    list_->clearSelection();
}

void ListBox::clearItems()
{
    CodeChange quiet(this);
    list_->clear();
}

int ListBox::count() const { return list_->count(); }

int ListBox::indexOf(const QString& item) const
{
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->text() == item)
            return i;
    }
    return -1;
}

int ListBox::itemIndex() const
{
    const auto selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.first());
}

void ListBox::setItemIndex(int index)
{
    CodeChange quiet(this);
    // An index out of range, such as the -1 of a failed indexOf, means no selection.
    if (index < 0 || index >= list_->count()) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
        return;
    }
    list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

QString ListBox::selectedText() const
{
    const int i = itemIndex();
    return i < 0 ? QString() : list_->item(i)->text();
}

void ListBox::sortItems()
{
    // Sorted as Delphi's sorted string lists: without regard to case.
    QStringList all = items();
    // A stable sort keeps entries that differ only in case in their earlier order: b, A, a becomes
    // A, a, b.
    std::stable_sort(all.begin(), all.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list_->clear();
    list_->addItems(all);
}

QString ListBox::toCommaText(const QStringList& items)
{
    QStringList parts;
    for (const QString& item : items) {
        // An empty entry is written as "" so that it is not lost when the text is read back; an
        // empty list gives an empty text.
        bool quote = item.isEmpty();
        for (QChar c : item) {
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString q = item;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList ListBox::fromCommaText(const QString& text)
{
    // Entries are separated by commas or blanks; a quoted entry keeps its blanks and commas, with a doubled
    // quote standing for one.
    QStringList out;
    int i = 0;
    const int n = int(text.size());
    auto skipBlanks = [&] {
        while (i < n && text.at(i).unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString entry;
        // Inside quotes a doubled quote adds one quote and a single one ends the entry, so "x""y"
        // is read as x"y.
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        } else {
            while (i < n && text.at(i).unicode() > ' ' && text.at(i) != QLatin1Char(','))
                entry += text.at(i++);
        }
        out << entry;
        skipBlanks();
        // The comma is optional, since blanks alone also separate. A comma at the very end adds an
        // empty entry: "a," gives two entries, and "a,,b" gives three with the middle one empty.
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            if (i >= n)
                out << QString();
        }
    }
    return out;
}

} // namespace ui
