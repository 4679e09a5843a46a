/*
 * Implements a scrollable, editable record set over query results. Result parts are appended to
 * stored_, each row gets a Record in records_, and view_ lists the indexes of the records shown;
 * pos_ is an index into view_, not into records_. Edits and inserts work on editBuffer_, which
 * post() passes to doPost() before putting it into records_. More rows are fetched by ensureView()
 * when a move, search or count needs them. State, position and end flags are set before linked
 * sources and handlers are told, because those read them back.
 */
#include "platform/db/dataset.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/value_conversion.h"
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace db {

namespace {

QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QVariantList keyList(const QVariant& v, int count)
{
    // A list is passed on as it is, even when its length differs from count; matches() treats
    // missing entries as null. A single value is padded instead: 5 with a count of 3 becomes 5,
    // null, null.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        QVariantList l = v.toList();
        return l;
    }
    QVariantList l;
    l << v;
    while (l.size() < count)
        l << QVariant();
    return l;
}

// Rows fetched in one go at most.
constexpr int kMostRowsAtOnce = 2000;

bool textual(FieldType t) { return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo; }

} // namespace

Dataset::Dataset(const QString& name)
    : name(name)
{
}

Dataset::~Dataset()
{
    for (DataSource* ds : sources_)
        ds->datasetDestroyed();
}

// ---- state helpers

void Dataset::checkActive() const
{
    if (state_ == DatasetState::Inactive)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name));
}

// Tells the sources only when the state really changes. open(), close(), del() and calcFields()
// assign state_ directly because they notify at another moment or not at all.
void Dataset::setState(DatasetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    notifyStateChanged();
}

void Dataset::checkBrowseMode()
{
    checkActive();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
        // Runs before modified_ is tested, because values the linked sources write back now can
        // set it. An untouched record is cancelled rather than posted, and an exception from
        // post() stops the move that called this.
        updateRecord();
        if (modified_) {
            post();
            // an after-post handler that put the record back in edit changed nothing yet: the move starts
            // from browse state, or the edit would go on over the record moved to
            if (state_ == DatasetState::Edit && !modified_)
                cancel();
        } else {
            cancel();
        }
    }
}

// ---- fields

Field& Dataset::defineField(const QString& fname, FieldType type, int size, FieldKind kind)
{
    auto f = std::make_unique<Field>(this, fname, type, size, kind);
    Field& ref = *f;
    fields_.push_back(std::move(f));
    // Forgetting the columns makes the next loadResult() go through makeFields(), since the fields
    // no longer have to line up with the columns one by one.
    loadedColumns_.clear();
    reindexFields();
    return ref;
}

Field& Dataset::addField(const QString& fname, FieldType type, int size, FieldKind kind)
{
    if (active())
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(name));
    if (findField(fname))
        throw DatabaseError(QStringLiteral("%1: Duplicate field name '%2'").arg(name, fname));
    Field& f = defineField(fname, type, size, kind);
    f.defined_ = true;
    fieldsDefined_ = true;
    return f;
}

void Dataset::clearFieldDefs()
{
    if (active())
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(name));
    // The fields are moved to retired_ instead of being destroyed, so a Field pointer held
    // elsewhere still points at an object. The index -1 marks it as no longer part of the set.
    for (auto& f : fields_) {
        f->index_ = -1;
        retired_.push_back(std::move(f));
    }
    fields_.clear();
    fieldPtrs_.clear();
    fieldsByName_.clear();
    loadedColumns_.clear();
    fieldsDefined_ = false;
}

void Dataset::reindexFields()
{
    fieldPtrs_.clear();
    fieldsByName_.clear();
    // Worked out afresh on every reindexing, so calculated fields that were removed stop costing a
    // calcFields() call on edits.
    hasCalc_ = false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->index_ = int(i);
        fieldPtrs_.push_back(fields_[i].get());
        const QString key = fields_[i]->name_.toCaseFolded();
        if (!fieldsByName_.contains(key)) // the first of a name
            fieldsByName_.insert(key, fields_[i].get());
        if (fields_[i]->kind_ == FieldKind::Calculated)
            hasCalc_ = true;
    }
}

Field* Dataset::findField(const QString& fname) const
{
    // grids and data controls ask for a name at every cell and value: a plain ASCII name is folded into a
    // kept buffer instead of a new copy
    thread_local QString folded;
    // Reuses the buffer's storage between calls; ID is folded to id by adding 'a' - 'A' to each
    // capital. The first non-ASCII character leaves the loop for the full case folding that built
    // the keys, and for ASCII names both ways give the same key.
    folded.resize(fname.size());
    QChar* out = folded.data();
    for (const QChar c : fname) {
        const char16_t u = c.unicode();
        if (u > 0x7f)
            return fieldsByName_.value(fname.toCaseFolded(), nullptr);
        *out++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
    }
    return fieldsByName_.value(folded, nullptr);
}

Field& Dataset::fieldByName(const QString& fname) const
{
    if (Field* f = findField(fname))
        return *f;
    if (name.isEmpty())
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(fname));
    throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name, fname));
}

namespace {

// The precision (digits) of a numeric column, as its type modifier gives it.
int precisionOf(FieldType type, int mod)
{
    // PostgreSQL packs precision and scale of a numeric into the modifier plus 4. For
    // numeric(10,2) it is 655366: less 4 that is 655362, whose upper half gives 10 and whose lower
    // half gives the scale 2. A modifier below 4 means none was declared, hence 0.
    return type == FieldType::Numeric && mod >= 4 ? ((mod - 4) >> 16) & 0xffff : 0;
}

} // namespace

void Dataset::loadResult(std::shared_ptr<Result> res, bool complete)
{
    const Result& r = *res;
    // read again with the columns of the last time: the fields made then are these columns' fields
    bool same = !loadedColumns_.empty() && loadedColumns_.size() == size_t(r.columnCount())
                && fields_.size() >= loadedColumns_.size();
    // Name, type and modifier must all agree, column by column. Matching by index works because
    // makeFields() puts the fields of the columns first and in column order.
    for (int c = 0; same && c < r.columnCount(); ++c) {
        const LoadedColumn& was = loadedColumns_[size_t(c)];
        same = was.oid == r.columnType(c) && was.modifier == r.columnModifier(c)
               && std::strcmp(PQfname(r.raw(), c), was.name.constData()) == 0;
    }
    if (same) {
        for (int c = 0; c < r.columnCount(); ++c) {
            Field& f = *fields_[size_t(c)];
            if (!f.defined_)
                f.precision = precisionOf(f.type_, r.columnModifier(c));
        }
    } else {
        makeFields(r);
    }

    stored_.reset(r);
    const int first = stored_.append(res);
    const int rows = r.rowCount();
    records_.clear();
    records_.resize(rows);
    for (int i = 0; i < rows; ++i) {
        // The counter is not restarted here, so a bookmark from an earlier load does not match a
        // row of the new one by chance.
        records_[i].id = nextId_++;
        records_[i].row = first + i;
    }
    fetchDone_ = complete;
}

void Dataset::makeFields(const Result& r)
{
    // Builds the field list anew in column order while reusing existing Field objects by name, so
    // pointers to them and the settings made on them survive a reopen with other columns. What is
    // left over is kept or retired at the end.
    std::vector<std::unique_ptr<Field>> ordered;
    ordered.reserve(r.columnCount() + fields_.size());
    QSet<QString> taken;
    QHash<QString, size_t> existing; // fields of an earlier open, by case-folded name
    // Only data fields can be taken over by a column. Of several with the same folded name the
    // first counts, as in reindexFields().
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] && fields_[i]->kind_ == FieldKind::Data && !existing.contains(fields_[i]->name_.toCaseFolded()))
            existing.insert(fields_[i]->name_.toCaseFolded(), i);
    for (int c = 0; c < r.columnCount(); ++c) {
        // a second column of the same name (a join) becomes NAME_1, NAME_2, ...
        QString cname = r.columnName(c);
        for (int n = 1; taken.contains(cname.toCaseFolded()); ++n)
            cname = r.columnName(c) + u'_' + QString::number(n);
        taken.insert(cname.toCaseFolded());
        const FieldType type = r.fieldType(c);
        int size = 0;
        const int mod = r.columnModifier(c);
        const int precision = precisionOf(type, mod);
        // A scale or a length, depending on the type: numeric(10,2) gives 2, and varchar(30) with
        // modifier 34 gives 30. Without a modifier the size stays 0.
        if (type == FieldType::Numeric && mod >= 4)
            size = (mod - 4) & 0xffff;
        else if (textual(type) && mod >= 4)
            size = mod - 4;
        std::unique_ptr<Field> f;
        // Taking the field out leaves a null pointer in fields_, which the loop over the remaining
        // fields skips. The names in taken are unique, so no field is taken twice.
        if (const auto it = existing.constFind(cname.toCaseFolded()); it != existing.cend())
            f = std::move(fields_[it.value()]);
        if (!f) {
            f = std::make_unique<Field>(this, cname, type, size);
        } else if (!f->defined_) {
            // a field kept from an earlier open takes this statement's spelling of its name
            f->name_ = cname;
            f->type_ = type;
            f->size_ = size;
        }
        // A field added through addField() keeps its declared name, type, size and precision; only
        // its link to the column is renewed below.
        if (!f->defined_)
            f->precision = precision;
        f->srcColumn_ = c;
        // Keeps the server's own column name, which differs from the field name after a rename:
        // the second ID is field ID_1 with result name ID.
        f->resultName_ = r.columnName(c);
        ordered.push_back(std::move(f));
    }
    // Fields without a column: defined ones, calculated and lookup fields among them, stay at the
    // end with source column -1 and so read as null if they are data fields. The others go to
    // retired_, where old pointers to them remain valid.
    for (auto& rest : fields_) {
        if (!rest)
            continue;
        if (rest->defined_) {
            rest->srcColumn_ = -1;
            ordered.push_back(std::move(rest));
        } else {
            rest->index_ = -1;
            retired_.push_back(std::move(rest));
        }
    }
    fields_ = std::move(ordered);
    reindexFields();
    loadedColumns_.clear();
    for (int c = 0; c < r.columnCount(); ++c)
        loadedColumns_.push_back({QByteArray(PQfname(r.raw(), c)), r.columnType(c), r.columnModifier(c)});
}

// The default has no further parts; the null result makes fetchChunk() mark fetching as done.
std::shared_ptr<Result> Dataset::doFetch(int) { return nullptr; }

bool Dataset::fetchChunk(int rows)
{
    if (fetchDone_)
        return false;
    std::shared_ptr<Result> r = doFetch(rows);
    const int n = r ? r->rowCount() : 0;
    // Fewer rows than asked for means the end was reached: 499 for 500 ends it, while exactly 500
    // needs one more call to find out. A negative count asks for everything at once, so nothing
    // can follow.
    if (!r || rows < 0 || n < rows)
        fetchDone_ = true;
    if (n == 0)
        return false;
    const int row = stored_.append(r);
    r.reset(); // past the first part, the server's text is kept in the store only
    const size_t first = records_.size();
    // Growing the vector may move every record, so a Record pointer or reference taken before a
    // fetch must not be used after it. The whole part is added before the filter runs, which keeps
    // readTarget_ steady in the loop below.
    records_.resize(first + size_t(n));
    for (int i = 0; i < n; ++i) {
        Record& rec = records_[first + size_t(i)];
        rec.id = nextId_++;
        rec.row = row + i;
    }
    // new rows join the view under the filter it was built with
    for (size_t i = first; i < records_.size(); ++i) {
        if (viewFiltered_ && onFilterRecord) {
            bool accept = true;
            const Record* saved = readTarget_;
            // Field reads inside the handler go through activeRecord(), which returns this
            // candidate row instead of the current one.
            readTarget_ = &records_[i];
            try {
                onFilterRecord(*this, accept);
            } catch (...) {
                readTarget_ = saved;
                throw;
            }
            readTarget_ = saved;
            if (!accept)
                continue;
        }
        view_.push_back(int(i));
    }
    // True means rows arrived, not that any of them passed the filter.
    return true;
}

void Dataset::ensureView(int count) const
{
    auto* self = const_cast<Dataset*>(this);
    // Counts the rows of the view, not those fetched, and therefore loops: a filter may reject a
    // whole part. With 40 rows in view and 41 wanted, the one missing row is raised to a request
    // for 500; a request for everything goes in steps of 2000.
    while (!fetchDone_ && int(view_.size()) < count) {
        // at least a screenful more each time, and never more than a part at once: the server's text of a
        // part is held only until it is in the store
        const int wanted = std::clamp(count - int(view_.size()), 500, kMostRowsAtOnce);
        self->fetchChunk(wanted);
    }
}

int Dataset::fetchMore(int rows)
{
    if (!active() || rows <= 0)
        return 0;
    // The result is the growth of the view, which can exceed rows because a part has a minimum
    // size, or be less at the end of the data.
    const int before = int(view_.size());
    ensureView(before + rows);
    return int(view_.size()) - before;
}

void Dataset::fetchAll()
{
    if (active())
        ensureView(std::numeric_limits<int>::max());
}

// ---- records

Dataset::Record* Dataset::currentRecord()
{
    if (pos_ < 0 || pos_ >= int(view_.size()))
        return nullptr;
    return &records_[view_[pos_]];
}

const Dataset::Record* Dataset::currentRecord() const
{
    if (pos_ < 0 || pos_ >= int(view_.size()))
        return nullptr;
    return &records_[view_[pos_]];
}

Dataset::Record Dataset::newRecord() const
{
    Record r;
    r.id = nextId_++;
    // Filling in the nulls at once marks the values as the record's own, so reads do not go to the
    // store for a row it does not have.
    r.values.assign(fields_.size(), QVariant());
    r.status = UpdateStatus::Inserted;
    return r;
}

void Dataset::materialize(Record& rec) const
{
    // A record reads from stored_ while its values are empty; this copies the row out so that it
    // can be changed. Values as long as the field list mean that has been done. A shorter,
    // non-empty list is only extended with nulls and not read again, which would overwrite
    // changes.
    if (rec.values.size() == fields_.size())
        return;
    const bool fromRow = rec.values.empty();
    rec.values.resize(fields_.size());
    if (fromRow && rec.row >= 0 && rec.row < stored_.rowCount()) {
        for (const auto& f : fields_)
            if (f->kind_ == FieldKind::Data && f->srcColumn_ >= 0)
                rec.values[f->index_] = stored_.value(rec.row, f->srcColumn_);
    }
}

void Dataset::calcFields(Record& rec) const
{
    // Sized before the handler runs, so a calculated field it reads before setting comes back null
    // instead of starting the calculation again.
    rec.calc.assign(fields_.size(), QVariant());
    if (!onCalcFields)
        return;
    auto* self = const_cast<Dataset*>(this);
    const DatasetState saved = state_;
    const Record* savedTarget = readTarget_;
    readTarget_ = &rec;
    // The state is switched without notifying anyone. It makes setCurrentValue() write to this
    // record's calc and refuse data fields, and the guard puts state and target back even when the
    // handler throws.
    self->state_ = DatasetState::CalcFields;
    const auto restore = qScopeGuard([&] {
        self->state_ = saved;
        readTarget_ = savedTarget;
    });
    onCalcFields(*self);
}

QVariant Dataset::recordValue(const Record& rec, const Field& f) const
{
    switch (f.kind_) {
    case FieldKind::Data:
        // The record's own values win over the store, which still holds the row as it was fetched.
        if (!rec.values.empty())
            return size_t(f.index_) < rec.values.size() ? rec.values[f.index_] : QVariant();
        if (rec.row >= 0 && f.srcColumn_ >= 0 && rec.row < stored_.rowCount())
            return stored_.value(rec.row, f.srcColumn_);
        return {};
    case FieldKind::Calculated:
        // Computed at the first read and kept until calc is cleared. The comparison with
        // readTarget_ stops a handler already working on this record from being entered again.
        if (rec.calc.empty() && &rec != readTarget_ && hasCalc_)
            calcFields(const_cast<Record&>(rec));
        return size_t(f.index_) < rec.calc.size() ? rec.calc[f.index_] : QVariant();
    // Reads the key fields from the same record and searches the other dataset with them. One key
    // is passed as a plain value, several as a list, the form keyList() expects. A closed lookup
    // dataset gives null, not an error.
    case FieldKind::Lookup: {
        if (!f.lookupDataSet || !f.lookupDataSet->active())
            return {};
        const QStringList keys = splitNames(f.keyFields);
        if (keys.isEmpty())
            return {};
        QVariantList values;
        for (const QString& k : keys)
            values << recordValue(rec, fieldByName(k));
        const QVariant key = values.size() == 1 ? values.first() : QVariant(values);
        return f.lookupDataSet->lookup(f.lookupKeyFields, key, f.lookupResultField);
    }
    }
    return {};
}

const Dataset::Record* Dataset::activeRecord() const
{
    // The order matters: a filter or calculation target wins over everything, then a record set in
    // applyRec_, then the edit buffer, and only then the row at the position. All field reads of
    // the current record depend on this choice.
    if (readTarget_)
        return readTarget_;
    if (applyRec_)
        return applyRec_;
    switch (state_) {
    case DatasetState::Inactive: return nullptr;
    case DatasetState::Edit:
    case DatasetState::Insert: return &editBuffer_;
    default: return currentRecord();
    }
}

QVariant Dataset::currentValue(const Field& f) const
{
    const Record* r = activeRecord();
    return r ? recordValue(*r, f) : QVariant();
}

QVariant Dataset::currentOldValue(const Field& f) const
{
    const Record* r = activeRecord();
    if (!r)
        return {};
    if (f.kind_ != FieldKind::Data)
        return recordValue(*r, f);
    // An inserted record has no earlier value. An empty old list means nothing has changed, so the
    // present value is also the old one.
    if (r->status == UpdateStatus::Inserted)
        return {};
    if (!r->old.empty())
        return size_t(f.index_) < r->old.size() ? r->old[f.index_] : QVariant();
    return recordValue(*r, f);
}

bool Dataset::currentDecimal(const Field& f, Decimal& out) const
{
    // Works only while the record still reads from the store. False leaves the caller to get the
    // value another way, as for a record that has been materialized.
    const Record* r = activeRecord();
    if (!r || f.kind_ != FieldKind::Data || !r->values.empty() || r->row < 0 || f.srcColumn_ < 0
        || r->row >= stored_.rowCount())
        return false;
    return stored_.decimalValue(r->row, f.srcColumn_, out);
}

void Dataset::setCurrentValue(Field& f, const QVariant& raw)
{
    checkActive();
    const QString label = f.displayName();
    // Calculated and lookup values are kept in calc, apart from the data. They may be set from the
    // calculation handler or while editing, and they do not set modified_, so they alone do not
    // cause a post.
    if (f.kind_ != FieldKind::Data) {
        Record* r = nullptr;
        if (state_ == DatasetState::CalcFields)
            r = const_cast<Record*>(readTarget_);
        else if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
            r = &editBuffer_;
        if (!r)
            throw DatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name));
        if (r->calc.size() != fields_.size())
            r->calc.resize(fields_.size());
        r->calc[f.index_] = toFieldType(raw, f.type_, label);
        return;
    }
    if (state_ == DatasetState::CalcFields)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(label));
    if (f.readOnly)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(label));
    // Converted before anything is touched, so a value that does not fit the type throws with the
    // record unchanged.
    const QVariant v = toFieldType(raw, f.type_, label);

    if (state_ == DatasetState::Browse) {
        // Only fields kept out of the cache change a browsed record in place.
        if (!f.noCache)
            throw DatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name));
        Record* r = currentRecord();
        if (!r)
            throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name));
        // Must come before the write: with empty values there is no slot to assign to.
        materialize(*r);
        const QVariant prev = r->values[f.index_];
        r->values[f.index_] = v;
        // The old value moves along, so this change does not show as a difference between old and
        // new.
        if (!r->old.empty())
            r->old[f.index_] = v;
        // A value its validation refuses is undone.
        auto undo = qScopeGuard([&] {
            r->values[f.index_] = prev;
            if (!r->old.empty())
                r->old[f.index_] = prev;
        });
        if (f.onValidate)
            f.onValidate(f);
        undo.dismiss();
        // Dropped rather than recomputed; the next read of a calculated field builds them from the
        // new value.
        r->calc.clear();
        if (f.onChange)
            f.onChange(f);
        notifyRecordChanged(&f);
        return;
    }

    Record& r = editBuffer_;
    materialize(r);
    const QVariant prev = r.values[f.index_];
    r.values[f.index_] = v;
    // The new value is already in the buffer while the validation runs, so the handler can read it
    // through the field. If it throws, the former value returns; after dismiss(), an exception
    // from a later handler no longer undoes it.
    auto undo = qScopeGuard([&] { r.values[f.index_] = prev; });
    if (f.onValidate)
        f.onValidate(f);
    undo.dismiss();
    if (f.noCache && !r.old.empty())
        r.old[f.index_] = v;
    modified_ = true;
    anySet_ = true;
    // Set only by fields that take part in the cache, whereas modified_ and anySet_ are set by
    // every data field written here.
    if (!f.noCache)
        cacheTouched_ = true;
    // Comes before onChange, so that handler already reads calculated fields that match the new
    // value.
    if (hasCalc_)
        calcFields(r);
    if (f.onChange)
        f.onChange(f);
    notifyRecordChanged(&f);
}

// ---- view

void Dataset::rebuildView()
{
    // Rebuilds the index list only. pos_ is left as it was and may now point elsewhere or past the
    // end, so callers must set it afterwards.
    view_.clear();
    view_.reserve(records_.size());
    const bool filtering = filtered && onFilterRecord;
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        // A deleted record can stay in records_ with this status; leaving it out of the view is
        // what hides it.
        if (r.status == UpdateStatus::Deleted)
            continue;
        if (filtering) {
            bool accept = true;
            {
                const Record* saved = readTarget_;
                readTarget_ = &r;
                const auto restore = qScopeGuard([&] { readTarget_ = saved; });
                onFilterRecord(*this, accept);
            }
            if (!accept)
                continue;
        }
        view_.push_back(int(i));
    }
    // Remembers which filter setting the view was built with, for rows fetched later and for the
    // comparison in syncFilter().
    viewFiltered_ = filtering;
}

void Dataset::recordsChanged(bool toFirst)
{
    // The record is remembered by id, since its index in the view changes with the filter; 0
    // stands for none.
    const quint64 keep = toFirst ? 0 : (currentRecord() ? currentRecord()->id : 0);
    const int oldPos = pos_;
    rebuildView();
    pos_ = view_.empty() ? -1 : 0;
    if (keep) {
        bool found = false;
        for (size_t i = 0; i < view_.size(); ++i)
            if (records_[view_[i]].id == keep) {
                pos_ = int(i);
                found = true;
                break;
            }
        // When the record is no longer shown, the old position is kept as nearly as possible:
        // position 7 with 5 rows left becomes 4.
        if (!found && !view_.empty())
            pos_ = std::clamp(oldPos, 0, int(view_.size()) - 1);
    }
    bof_ = toFirst || view_.empty();
    eof_ = view_.empty();
    notifyDataSetChanged();
}

void Dataset::syncFilter()
{
    if (state_ != DatasetState::Browse)
        return;
    // Catches a filter switched on or off, or a handler set or removed, since the view was built.
    // A handler that merely decides differently is not noticed; setFiltered() rebuilds in any
    // case.
    if ((filtered && bool(onFilterRecord)) != viewFiltered_)
        recordsChanged(true);
}

void Dataset::setFiltered(bool on)
{
    filtered = on;
    if (!active())
        return;
    checkBrowseMode();
    recordsChanged(true);
}

// ---- open/close

void Dataset::open()
{
    if (active())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    records_.clear();
    view_.clear();
    stored_.clear();
    // Nothing is fetched unless doOpen() loads a result and says through loadResult() that it is
    // incomplete.
    fetchDone_ = true;
    try {
        doOpen();
        // Set before the view is built, so a filter handler already finds the dataset active.
        state_ = DatasetState::Browse;
        rebuildView();
        // One row is enough to know whether the set is empty, which pos_ and eof_ below depend on.
        ensureView(1);
    } catch (...) {
        state_ = DatasetState::Inactive;
        // Also runs after a doOpen() that threw halfway, so an override has to cope with a partly
        // opened state. The sources have not been told of the opening and need no notice here.
        doClose();
        records_.clear();
        view_.clear();
        stored_.clear();
        fetchDone_ = true;
        throw;
    }
    modified_ = false;
    pos_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notifyActive();
    if (afterOpen) {
        afterOpen(*this);
        // what the handler set (display formats, hidden fields) shows at once in the linked controls
        for (DataSource* ds : std::vector<DataSource*>(sources_))
            ds->refreshLinks();
    }
    if (!view_.empty() && afterScroll)
        afterScroll(*this);
}

void Dataset::close()
{
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    doClose();
    state_ = DatasetState::Inactive;
    records_.clear();
    view_.clear();
    stored_.clear();
    fetchDone_ = true;
    // An edit still in progress is discarded, not posted.
    editBuffer_ = Record();
    pos_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    notifyActive();
    if (afterClose)
        afterClose(*this);
}

void Dataset::refresh()
{
    checkBrowseMode();
    // The place is kept by row number, not by record, so after rows were added or removed a
    // different record may be current. If 10 rows come back for position 12, it becomes 9.
    const int keep = pos_;
    records_.clear();
    view_.clear();
    stored_.clear();
    fetchDone_ = true;
    doOpen();
    rebuildView();
    ensureView(keep + 1);
    pos_ = view_.empty() ? -1 : std::clamp(keep, 0, int(view_.size()) - 1);
    bof_ = pos_ <= 0;
    eof_ = view_.empty();
    notifyDataSetChanged();
}

// ---- navigation

void Dataset::scrollTo(int pos)
{
    // Callers set bof_ and eof_ before calling, because sources and the handler may ask for them
    // during the notification.
    pos_ = pos;
    notifyDataSetChanged();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::first()
{
    checkBrowseMode();
    syncFilter();
    if (beforeScroll)
        beforeScroll(*this);
    bof_ = true;
    eof_ = view_.empty();
    scrollTo(view_.empty() ? -1 : 0);
}

void Dataset::last()
{
    checkBrowseMode();
    syncFilter();
    // The last row is known only once everything has been fetched. On an empty view the position
    // becomes -1.
    fetchAll();
    if (beforeScroll)
        beforeScroll(*this);
    eof_ = true;
    bof_ = view_.empty();
    scrollTo(int(view_.size()) - 1);
}

int Dataset::moveBy(int distance)
{
    checkBrowseMode();
    syncFilter();
    if (beforeScroll)
        beforeScroll(*this);
    // At the end already reached nothing moves and no source is told, but beforeScroll has run by
    // then.
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
        return 0;
    // Position 4 moved by 10 needs 15 rows in view, since positions start at 0. The minimum keeps
    // the sum from exceeding the range of int for very large distances.
    if (distance > 0)
        ensureView(pos_ + 1 + std::min(distance, std::numeric_limits<int>::max() - pos_ - 1));
    const int n = int(view_.size());
    int target = pos_ + distance;
    int moved;
    // eof_ is set only by a move beyond the last row, not by reaching it. With 3 rows at position
    // 2, next() aims at 3, stays at 2, sets eof_ and returns 0; a loop that runs until eof()
    // therefore still handles the last record.
    if (target >= n) {
        target = n - 1;
        eof_ = true;
        bof_ = n == 0;
    } else if (target < 0) {
        target = n ? 0 : -1;
        bof_ = true;
        eof_ = n == 0;
    } else {
        bof_ = eof_ = false;
    }
    moved = target - pos_;
    scrollTo(target);
    return moved;
}

void Dataset::next() { moveBy(1); }
void Dataset::prior() { moveBy(-1); }

// A record being inserted lies at neither end, whatever the flags say about the position
// underneath.
bool Dataset::eof() const { return state_ == DatasetState::Insert ? false : eof_; }
bool Dataset::bof() const { return state_ == DatasetState::Insert ? false : bof_; }

int Dataset::recNo() const
{
    if (state_ == DatasetState::Insert)
        return insertPos_ + 1;
    return pos_ + 1;
}

void Dataset::setRecNo(int recNo)
{
    checkBrowseMode();
    syncFilter();
    // Record numbers start at 1, so number n needs n rows in view. Numbers out of range are
    // clamped: 0 goes to the first row and 99 of 10 to the last.
    ensureView(recNo);
    if (view_.empty())
        return;
    const int target = std::clamp(recNo - 1, 0, int(view_.size()) - 1);
    if (beforeScroll)
        beforeScroll(*this);
    bof_ = eof_ = false;
    scrollTo(target);
}

int Dataset::recordCount() const
{
    if (!active())
        return 0;
    // The count is that of the filtered view and is known only after all remaining rows are
    // fetched, so the first call on a large result can be slow.
    ensureView(std::numeric_limits<int>::max());
    return int(view_.size());
}

bool Dataset::isEmpty() const
{
    if (!active())
        return true;
    ensureView(1);
    return view_.empty();
}

QVariant Dataset::valueAt(int recNo, int fieldIndex) const
{
    if (active())
        ensureView(recNo);
    if (recNo < 1 || recNo > int(view_.size()) || fieldIndex < 0 || fieldIndex >= int(fields_.size()))
        return {};
    const int idx = view_[recNo - 1];
    // The row being edited shows the buffer's values, not the stored ones. A record being inserted
    // is not in view_ until posted and cannot be read here.
    if (recNo - 1 == pos_ && (state_ == DatasetState::Edit))
        return recordValue(editBuffer_, *fields_[fieldIndex]);
    return recordValue(records_[idx], *fields_[fieldIndex]);
}

UpdateStatus Dataset::updateStatusAt(int recNo) const
{
    if (active())
        ensureView(recNo);
    if (recNo < 1 || recNo > int(view_.size()))
        return UpdateStatus::Unmodified;
    return records_[view_[recNo - 1]].status;
}

// ---- editing

void Dataset::edit()
{
    checkActive();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        return;
    // With no row to edit, the call starts an insert instead.
    if (view_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    if (beforeEdit)
        beforeEdit(*this);
    // Works on a copy, so records_ stays untouched until post() and cancel() only has to drop the
    // buffer.
    editBuffer_ = *currentRecord();
    materialize(editBuffer_);
    // The snapshot is taken only from an unmodified record. One with changes still pending keeps
    // its earlier old values, so they go on describing the row before the first change.
    if (editBuffer_.status == UpdateStatus::Unmodified)
        editBuffer_.old = editBuffer_.values;
    modified_ = anySet_ = cacheTouched_ = false;
    setState(DatasetState::Edit);
    notifyRecordChanged(nullptr);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::insert() { beginInsert(false); }

void Dataset::append() { beginInsert(true); }

void Dataset::beginInsert(bool atEnd)
{
    checkBrowseMode();
    checkCanModify();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    if (atEnd)
        fetchAll(); // the new record goes after the last one
    posBeforeInsert_ = pos_;
    // An index into the view: the new record goes before the current one, or behind all rows when
    // appending. pos_ itself does not move until the record is posted, and cancel() returns to
    // posBeforeInsert_.
    insertPos_ = atEnd ? int(view_.size()) : (pos_ < 0 ? 0 : pos_);
    editBuffer_ = newRecord();
    modified_ = anySet_ = cacheTouched_ = false;
    setState(DatasetState::Insert);
    if (hasCalc_)
        calcFields(editBuffer_);
    // Runs in insert state, so the handler can set fields like any other edit. Only modified_ is
    // cleared afterwards; anySet_ keeps the fact that values were given.
    if (onNewRecord)
        onNewRecord(*this);
    modified_ = false; // values given by onNewRecord alone do not make the record worth posting
    notifyDataSetChanged();
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::doPost(Record& rec, bool)
{
    // The default has no storage to write to and simply accepts the record. An override may leave
    // another status and the old values to keep the change pending.
    rec.status = UpdateStatus::Unmodified;
    rec.old.clear();
}

void Dataset::doDelete(Record&) { }

void Dataset::post()
{
    checkActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    // The order lets each step see the one before: linked sources write their values, then
    // beforePost may fill gaps, and only then are required fields checked.
    updateRecord();
    if (beforePost)
        beforePost(*this);
    for (const auto& f : fields_)
        if (f->required && f->kind_ == FieldKind::Data && isNull(recordValue(editBuffer_, *f)))
            throw DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->displayName()));
    const bool inserted = state_ == DatasetState::Insert;
    // doPost() gets a copy. If it throws, the buffer, the state and the flags are as before, so
    // the input can be corrected and posted again.
    Record rec = editBuffer_;
    doPost(rec, inserted);
    if (inserted) {
        // Translates the place in the view to an index in records_: with view indexes 0, 1, 4 and
        // insertPos_ 2 the record goes in at 4. The one that was there becomes 5, which is why the
        // view has to be rebuilt unless the record lands at the very end.
        const int at = insertPos_ < int(view_.size()) ? view_[insertPos_] : int(records_.size());
        const bool atEnd = at == int(records_.size());
        const quint64 id = rec.id;
        records_.insert(records_.begin() + at, std::move(rec));
        if (atEnd && !(filtered && onFilterRecord)) {
            view_.push_back(at);
            pos_ = int(view_.size()) - 1;
        } else {
            rebuildView();
            // The place used when the filter does not let the new record through; otherwise the
            // search by id below finds the real one.
            pos_ = view_.empty() ? -1 : std::clamp(insertPos_, 0, int(view_.size()) - 1);
            for (size_t i = 0; i < view_.size(); ++i)
                if (records_[view_[i]].id == id) {
                    pos_ = int(i);
                    break;
                }
        }
    } else {
        // The view is not rebuilt after an edit, so a record that no longer passes the filter
        // stays visible until the next rebuild.
        records_[view_[pos_]] = std::move(rec);
    }
    editBuffer_ = Record();
    modified_ = anySet_ = cacheTouched_ = false;
    bof_ = eof_ = false;
    setState(DatasetState::Browse);
    notifyDataSetChanged();
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    checkActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    const bool inserting = state_ == DatasetState::Insert;
    // Called while the buffer still holds the record, so an override can see what is being given
    // up.
    doCancel(editBuffer_);
    editBuffer_ = Record();
    modified_ = anySet_ = cacheTouched_ = false;
    if (inserting) {
        pos_ = view_.empty() ? -1 : std::clamp(posBeforeInsert_, 0, int(view_.size()) - 1);
        eof_ = view_.empty();
    }
    setState(DatasetState::Browse);
    notifyDataSetChanged();
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::del()
{
    checkActive();
    // A record being inserted exists only in the buffer, so deleting it means cancelling it.
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name));
    checkCanModify();
    const bool wasEditing = state_ == DatasetState::Edit;
    // The edit is dropped without posting. The state is assigned silently, and sources hear of it
    // only after the row is gone, so they do not redraw a record about to vanish.
    if (wasEditing) {
        updateRecord();
        editBuffer_ = Record();
        modified_ = anySet_ = cacheTouched_ = false;
        state_ = DatasetState::Browse;
    }
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int idx = view_[pos_];
    // A copy again, so records_ is unchanged if doDelete() throws.
    Record rec = records_[idx];
    doDelete(rec);
    // doDelete() decides through the status: Deleted keeps the record as a hidden entry in
    // records_, anything else removes it for good.
    if (rec.status == UpdateStatus::Deleted) {
        records_[idx] = std::move(rec);
    } else {
        records_.erase(records_.begin() + idx);
    }
    const int keep = pos_;
    rebuildView();
    // The following row moves up into the gap, and may first have to be fetched. Deleting the last
    // of 5 rows leaves position 4 without a row, so pos_ becomes 3 and eof_ is set.
    ensureView(keep + 1);
    pos_ = view_.empty() ? -1 : std::min(keep, int(view_.size()) - 1);
    eof_ = view_.empty() || keep >= int(view_.size());
    bof_ = view_.empty();
    if (wasEditing)
        notifyStateChanged();
    notifyDataSetChanged();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::updateRecord()
{
    // The loop runs over a copy of the list, as in the notify methods, because a source may be
    // added or removed by what the call sets off.
    for (DataSource* ds : std::vector<DataSource*>(sources_))
        ds->notifyUpdateData();
}

void Dataset::setFieldValues(const QStringList& names, const QVariantList& values)
{
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        throw DatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name));
    // A name without a matching value is set to null; surplus values are ignored. Each goes
    // through the field's setter, so an error midway leaves the earlier ones set.
    for (int i = 0; i < names.size(); ++i)
        fieldByName(names[i]).setValue(i < values.size() ? values[i] : QVariant());
}

void Dataset::refreshCurrentRecord(const QStringList& names, const QVariantList& values)
{
    checkActive();
    if (state_ == DatasetState::Insert)
        throw DatabaseError(QStringLiteral("%1: A record being inserted cannot be read again").arg(name));
    if (state_ == DatasetState::Edit)
        cancel();
    // Looked up after cancel(), whose handlers may move the position.
    Record* r = currentRecord();
    if (!r)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name));
    if (r->status == UpdateStatus::Inserted)
        throw DatabaseError(QStringLiteral("%1: A record not stored yet cannot be read again").arg(name));
    // All names are resolved before the record is touched, so an unknown one throws without
    // leaving it half updated.
    std::vector<Field*> alvo;
    for (const QString& n : names)
        alvo.push_back(&fieldByName(n));
    materialize(*r);
    for (size_t i = 0; i < alvo.size(); ++i)
        if (alvo[i]->kind_ == FieldKind::Data)
            r->values[alvo[i]->index_] = i < size_t(values.size()) ? values[int(i)] : QVariant();
    // The values given count as the server's present state, so earlier pending changes and their
    // old values are forgotten and calculated fields are computed anew.
    r->old.clear();
    r->calc.clear();
    r->status = UpdateStatus::Unmodified;
    notifyDataSetChanged();
}

UpdateStatus Dataset::updateStatus() const
{
    const Record* r = activeRecord();
    return r ? r->status : UpdateStatus::Unmodified;
}

// ---- searching

bool Dataset::matches(const Record& rec, const std::vector<Field*>& keys, const QVariantList& values, int options) const
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const Field& f = *keys[i];
        const QVariant key = i < size_t(values.size()) ? values[int(i)] : QVariant();
        const QVariant v = recordValue(rec, f);
        // A null key matches only a null value, unlike in SQL, where such a comparison is never
        // true.
        if (isNull(key)) {
            if (!isNull(v))
                return false;
            continue;
        }
        if (isNull(v))
            return false;
        if (textual(f.type_) || f.type_ == FieldType::Unknown) {
            const QString a = variantToText(v);
            const QString b = variantToText(key);
            const Qt::CaseSensitivity cs = (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // With the partial option Sm finds Smith; without it the whole text must agree. The
            // case option applies to both.
            if (options & LocatePartialKey) {
                if (!a.startsWith(b, cs))
                    return false;
            } else if (a.compare(b, cs) != 0) {
                return false;
            }
            continue;
        }
        QVariant k;
        // A key that cannot be converted to the field's type, such as letters for a number, simply
        // does not match; the search goes on without an error.
        try {
            k = toFieldType(key, f.type_, f.name_);
        } catch (const DatabaseError&) {
            return false;
        }
        switch (f.type_) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Numeric:
            // Both sides are compared as floating point, so the key 5 also finds a numeric 5.00.
            if (toFieldType(v, FieldType::Float, f.name_).toDouble()
                != toFieldType(k, FieldType::Float, f.name_).toDouble())
                return false;
            break;
        default:
            if (v != k)
                return false;
        }
    }
    return true;
}

int Dataset::findRecord(const QString& keyFields, const QVariant& keyValues, int options) const
{
    const QStringList names = splitNames(keyFields);
    std::vector<Field*> keys;
    for (const QString& n : names)
        keys.push_back(&fieldByName(n));
    const QVariantList values = keyList(keyValues, int(keys.size()));
    // Searches from the first row whatever the current position, and returns an index into view_,
    // or -1.
    for (size_t i = 0;; ++i) {
        // Fetches more only when the rows at hand are used up, so an early hit leaves the rest on
        // the server.
        if (i == view_.size()) {
            ensureView(int(i) + 1);
            if (i == view_.size())
                return -1;
        }
        if (matches(records_[view_[i]], keys, values, options))
            return int(i);
    }
}

bool Dataset::locate(const QString& keyFields, const QVariant& keyValues, int options)
{
    checkBrowseMode();
    syncFilter();
    if (beforeScroll)
        beforeScroll(*this);
    const int found = findRecord(keyFields, keyValues, options);
    // A miss leaves the position and the end flags alone, but a pending edit has been ended and
    // beforeScroll has run.
    if (found < 0)
        return false;
    bof_ = eof_ = false;
    scrollTo(found);
    return true;
}

QVariant Dataset::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    checkActive();
    syncFilter();
    // Reads without moving: no scroll handlers run, the position stays, and an edit in progress
    // goes on. The search uses the stored records, so values not yet posted are not seen.
    const int found = findRecord(keyFields, keyValues, 0);
    if (found < 0)
        return {};
    const Record& rec = records_[view_[found]];
    const QStringList names = splitNames(resultFields);
    // One result field gives its plain value, several give a list in the order they were named.
    if (names.size() == 1)
        return recordValue(rec, fieldByName(names.first()));
    QVariantList out;
    for (const QString& n : names)
        out << recordValue(rec, fieldByName(n));
    return QVariant(out);
}

// ---- bookmarks

Bookmark Dataset::bookmark() const
{
    const Record* r = currentRecord();
    // Refers to the record's id, so it survives a rebuilt view. An empty set or a record being
    // inserted gives id 0, which stands for no bookmark.
    return Bookmark{r && state_ != DatasetState::Insert ? r->id : 0};
}

bool Dataset::bookmarkValid(const Bookmark& b) const
{
    if (!b.valid())
        return false;
    // Looks only at rows in the view; a record hidden by the filter or deleted makes the bookmark
    // invalid for now.
    for (int i : view_)
        if (records_[i].id == b.id)
            return true;
    return false;
}

void Dataset::gotoBookmark(const Bookmark& b)
{
    checkBrowseMode();
    // Nothing has to be fetched here, because a row gets its id only when it is fetched.
    for (size_t i = 0; i < view_.size(); ++i)
        if (records_[view_[i]].id == b.id) {
            if (beforeScroll)
                beforeScroll(*this);
            bof_ = eof_ = false;
            scrollTo(int(i));
            return;
        }
    throw DatabaseError(QStringLiteral("%1: Record not found").arg(name));
}

// ---- data links

void Dataset::disableControls()
{
    // Calls nest: only the outermost one notes the state, and each needs its own enableControls().
    if (disableCount_++ == 0)
        stateWhenDisabled_ = state_;
}

void Dataset::enableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ == 0) {
        // However many notices were held back, the sources get one for the data, plus one for the
        // state if it differs from the state at the start.
        if (stateWhenDisabled_ != state_)
            notifyStateChanged();
        notifyDataSetChanged();
    }
}

void Dataset::addDataSource(DataSource* ds)
{
    if (std::find(sources_.begin(), sources_.end(), ds) == sources_.end())
        sources_.push_back(ds);
}

void Dataset::removeDataSource(DataSource* ds)
{
    sources_.erase(std::remove(sources_.begin(), sources_.end(), ds), sources_.end());
}

void Dataset::notifyDataSetChanged()
{
    if (disableCount_ > 0)
        return;
    for (DataSource* ds : std::vector<DataSource*>(sources_))
        ds->notifyDataSetChanged();
}

void Dataset::notifyRecordChanged(Field* f)
{
    if (disableCount_ > 0)
        return;
    for (DataSource* ds : std::vector<DataSource*>(sources_))
        ds->notifyRecordChanged(f);
}

void Dataset::notifyStateChanged()
{
    if (disableCount_ > 0)
        return;
    for (DataSource* ds : std::vector<DataSource*>(sources_))
        ds->notifyState();
}

void Dataset::notifyActive()
{
    // Sent even while controls are disabled, so sources learn at once that the dataset was opened
    // or closed.
    for (DataSource* ds : std::vector<DataSource*>(sources_)) {
        ds->notifyActive();
        ds->notifyState();
    }
}

} // namespace db
