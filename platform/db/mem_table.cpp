/*
 * Holds a dataset's rows in memory alone: opening demands defined fields and starts empty, and
 * loadFrom copies another dataset's structure and then its rows.
 */
#include "platform/db/mem_table.h"

namespace db {

void MemTable::doOpen()
{
    if (fieldCount() == 0)
        throw DatabaseError(QStringLiteral("%1: No fields defined").arg(name));
    records().clear();
}

void MemTable::emptyTable()
{
    checkActive();
    if (state() == DatasetState::Edit || state() == DatasetState::Insert)
        cancel();
    records().clear();
    recordsChanged(true);
}

void MemTable::refresh()
{
    checkBrowseMode();
    recordsChanged(false);
}

void MemTable::loadFrom(Dataset& source)
{
    if (&source == this)
        return;
    // The order matters: the old field definitions go only once the dataset is closed, and doOpen
    // empties the records, so the rows have to be added after open().
    close();
    clearFieldDefs();
    for (Field* f : source.fields()) {
        Field& copy = addField(f->fieldName(), f->dataType(), f->size());
        copy.precision = f->precision;
        copy.displayFormat = f->displayFormat;
        copy.editFormat = f->editFormat;
        copy.displayLabel = f->displayLabel;
        copy.visible = f->visible;
        copy.required = f->required;
    }
    open();
    const int rows = source.recordCount();
    std::vector<Record>& recs = records();
    recs.reserve(rows);
    // Row numbers start at 1, column numbers at 0.
    for (int r = 1; r <= rows; ++r) {
        Record rec = newRecord();
        rec.status = UpdateStatus::Unmodified;
        for (int c = 0; c < fieldCount(); ++c)
            rec.values[c] = source.valueAt(r, c);
        recs.push_back(std::move(rec));
    }
    recordsChanged(true);
}

} // namespace db
