/*
 * Runs a SQL text with named parameters on PostgreSQL and serves its rows, in batches from a
 * cursor where the statement allows one. The text is parsed on first need; opening binds the
 * values, loads the first rows and registers with the database, and closing drops cursor and
 * registration. Unbound parameters can take their values from a master dataset, whose changes
 * reopen the query. Edits are either written at once through the update object or cached in the
 * records. Cached ones are written by applyUpdates inside a transaction or savepoint, and
 * commitUpdates then accepts them as the new base state.
 */
#include "platform/db/query.h"
#include "platform/db/bind_buffer.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/sys/finally.h"
#include <QScopeGuard>
#include <libpq-fe.h>
#include <optional>

namespace db {

// Passes the master's notifications on to the query. Several of them may arrive for one move of
// the master; refreshFromMaster compares values, so the extra ones do not reopen anything.
class Query::MasterLink : public DataLink {
public:
    explicit MasterLink(Query& q)
        : q_(q)
    {
    }
    void activeChanged() override { q_.refreshFromMaster(); }
    void dataSetChanged() override { q_.refreshFromMaster(); }
    void recordChanged(Field* f) override
    {
        // A change of one single field is not followed; only a notification without a field leads
        // to a refresh.
        if (!f)
            q_.refreshFromMaster();
    }
    void sourceDestroyed(DataSource* ds) override
    {
        // Forgetting the source here keeps setDataSource, which the destructor calls too, from
        // removing the link from an object that is gone.
        if (q_.master_ == ds)
            q_.master_ = nullptr;
    }

private:
    Query& q_;
};

Query::Query(const QString& name, const QString& databaseName)
    : Dataset(name)
    , databaseName(databaseName)
{
}

Query::~Query()
{
    // Closing has to happen here: once the base destructor runs, virtual calls no longer reach
    // this class's overrides.
    close();
    setDataSource(nullptr);
}

Database& Query::database() const { return Database::byName(databaseName); }

// ---- SQL text and parameters

void Query::textChanged()
{
    // Each change of the text closes the query and outdates the parse result. params_ is left
    // alone, so that the next parse can carry its values over.
    close();
    prepared_ = false;
    parsed_ = false;
}

void Query::setSql(const QStringList& lines)
{
    sql_.clear();
    for (QString l : lines) {
        // Lines that still end in a carriage return lose it, so the joined text has plain line
        // ends.
        if (l.endsWith(u'\r'))
            l.chop(1);
        sql_ << l;
    }
    textChanged();
}

void Query::setSql(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setSql(t.split(u'\n'));
}

void Query::addSql(const QString& line)
{
    sql_ << line;
    textChanged();
}

void Query::clearSql()
{
    sql_.clear();
    textChanged();
}

// Works out statement, parameter list and cursor use from the text, once per text. A scan error is
// stored rather than thrown, and checkParsed raises it for the callers that need a whole
// statement.
void Query::parse() const
{
    if (parsed_)
        return;
    // Set before the scan, so that a faulty text is not scanned again at every call; the stored
    // error stays until the text changes.
    parsed_ = true;
    parseError_.clear();
    const QString text = sqlText();
    try {
        const std::vector<QString> names = parseParams(text);
        statement_ = substituteParams(text).toUtf8();
        cursorStatement_ = Connection::isCursorStatement(text);
        Params fresh;
        for (const QString& n : names)
            fresh.add(Param(n));
        // The new list takes over values by name before it replaces the old one. Going from ":a"
        // to ":a, :b" keeps a's value and leaves b unbound.
        fresh.assignValues(params_);
        params_ = std::move(fresh);
    } catch (const DatabaseError& e) {
        // the former parameters stay, so that their values come back once the text is whole
        parseError_ = name.isEmpty() ? e.message() : name + QStringLiteral(": ") + e.message();
        statement_.clear();
    }
}

void Query::checkParsed() const
{
    parse();
    if (!parseError_.isEmpty())
        throw DatabaseError(parseError_);
}

Params& Query::params()
{
    checkParsed();
    return params_;
}

int Query::paramCount() const
{
    checkParsed();
    return params_.count();
}

void Query::prepare()
{
    // Only the text is checked here; nothing is sent to the server.
    checkParsed();
    prepared_ = true;
}

void Query::unprepare() { prepared_ = false; }

// Adds one value per parameter entry, in list order, because the k-th value belongs to $k. An
// entry's own bound value comes first, then that of a bound entry with the same name, then the
// master's field of that name, and at last the entry's own unbound value. With "a = :id or b =
// :id" and only the first id set, $1 and $2 both get that value.
void Query::bindParams(BindBuffer& b)
{
    const std::vector<Param>& items = params_.items();
    b.reserve(int(items.size()));
    // Remembers which master values this run used; refreshFromMaster compares against them later.
    masterValues_.clear();
    Dataset* master = master_ ? master_->dataSet() : nullptr;
    for (const Param& item : items) {
        const Param* p = &item;
        // A parameter explicitly set to null is bound, so it does not fall through to the master.
        if (!p->bound) {
            const Param* sibling = nullptr;
            for (const Param& q : items)
                if (q.bound && q.name.compare(p->name, Qt::CaseInsensitive) == 0) {
                    sibling = &q;
                    break;
                }
            if (sibling) {
                p = sibling;
            } else if (master && master->active()) {
                if (Field* f = master->findField(p->name)) {
                    const QVariant v = f->value();
                    masterValues_ << v;
                    b.add(v, f->dataType());
                    continue;
                }
            }
        }
        b.add(p->value(), p->dataType);
    }
}

// ---- master-detail

void Query::setDataSource(DataSource* master)
{
    if (master == master_)
        return;
    // One link object serves whichever master is current, so it leaves the old source before it
    // joins the new one.
    if (master_ && masterLink_)
        master_->removeLink(masterLink_.get());
    master_ = master;
    if (master_) {
        if (!masterLink_)
            masterLink_ = std::make_unique<MasterLink>(*this);
        master_->addLink(masterLink_.get());
    }
}

// Collects the master's present values by the same rules and in the same order as bindParams,
// since the two lists are compared as a whole. If the master moves to a row whose id is 7 again,
// nothing happens; if the id becomes 8, the query is closed and reopened.
void Query::refreshFromMaster()
{
    if (!active() || !master_ || !master_->dataSet())
        return;
    Dataset* master = master_->dataSet();
    QVariantList now;
    bool any = false;
    for (const Param& p : params_.items()) {
        if (p.bound)
            continue;
        bool sibling = false;
        for (const Param& q : params_.items())
            if (q.bound && q.name.compare(p.name, Qt::CaseInsensitive) == 0)
                sibling = true;
        if (sibling)
            continue;
        if (Field* f = master->active() ? master->findField(p.name) : nullptr) {
            now << f->value();
            any = true;
        }
    }
    // Nothing comes from the master when it is closed or has no matching field; the rows shown
    // then stay as they are.
    if (!any || now == masterValues_)
        return;
    disableControls();
    // The links hear of the new rows when the controls come back, which may fail in turn.
    auto enable = sys::finally([this] { enableControls(); });
    close();
    open();
}

// ---- running

void Query::doOpen()
{
    checkParsed();
    cursor_.reset();
    Database& db = database();
    Connection& c = db.connection();
    BindBuffer b;
    bindParams(b);
    // a cursor when it can be one, so that the open returns with the first rows
    if (cursorStatement_)
        cursor_ = c.openCursor(statement_, b, readOnReader ? CursorSite::Reader : CursorSite::Connection);
    Result r = cursor_ ? cursor_->fetch(kFirstRows) : c.execParams(statement_, b);
    // No columns means the statement is not a query, for instance an UPDATE without RETURNING. It
    // has already run by the time this is noticed.
    if (r.columnCount() == 0) {
        cursor_.reset();
        throw DatabaseError(
            QStringLiteral("%1: Error creating cursor handle (the statement returns no rows)").arg(name));
    }
    // The page values are joined while the cursor is still open, because withPageValues runs its
    // statement through the cursor when there is one.
    if (pageQuery_)
        r = withPageValues(std::move(r), c);
    // When the first batch already holds everything, the cursor is given up at once and the
    // dataset is told that no rows follow.
    const bool complete = !cursor_ || cursor_->exhausted();
    if (complete)
        cursor_.reset();
    loadResult(std::make_shared<Result>(std::move(r)), complete);
    // Registering comes after the load, so an open that failed leaves no registration behind. A
    // change of databaseName moves the registration to the other database.
    if (registeredWith_ != &db) {
        if (registeredWith_)
            registeredWith_->unregisterDataset(this);
        registeredWith_ = &db;
        db.registerDataset(this);
    }
}

std::shared_ptr<Result> Query::doFetch(int rows)
{
    // Without a cursor the rows are all loaded, and null says so. Later batches get their page
    // values just as the first one did, so that every batch has the same columns.
    if (!cursor_)
        return nullptr;
    auto r = std::make_shared<Result>(cursor_->fetch(rows));
    if (pageQuery_)
        *r = withPageValues(std::move(*r), database().connection());
    if (cursor_->exhausted())
        cursor_.reset();
    return r;
}

// Sets a second statement that supplies extra columns for the keys of each batch fetched. The
// query is closed first because the set of columns changes; an empty list turns the feature off.
void Query::setPageValues(const QString& keyColumn, const QStringList& sql)
{
    close();
    pageKey_ = keyColumn;
    if (sql.isEmpty()) {
        pageQuery_.reset();
        return;
    }
    // This query serves as a holder of text and parameters: withPageValues binds and runs its
    // statement directly instead of opening it.
    pageQuery_ = std::make_unique<Query>(name + QStringLiteral(".page"), databaseName);
    pageQuery_->setSql(sql);
}

bool Query::isPageColumn(const QString& name) const
{
    return pageColumns_.contains(name, Qt::CaseInsensitive);
}

namespace {
int columnNamed(const Result& r, const QString& name)
{
    for (int i = 0; i < r.columnCount(); ++i)
        if (r.columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

// The part's rows, in their order, with the page statement's columns for their keys after their own.
Result Query::withPageValues(Result part, Connection& c)
{
    const int key = columnNamed(part, pageKey_);
    if (key < 0)
        throw DatabaseError(QStringLiteral("%1: the list has no key column %2").arg(name, pageKey_));
    // Builds an array literal of the batch's keys, leaving nulls out: 3, null, 8 gives "{3,8}",
    // and a batch without rows gives "{}". A length above 1 means a key already follows the brace,
    // which also holds when the first row's key is null.
    QByteArray keys = "{";
    for (int i = 0; i < part.rowCount(); ++i) {
        if (part.isNull(i, key))
            continue;
        if (keys.size() > 1)
            keys += ',';
        keys += QByteArray(part.rawValue(i, key), part.rawLength(i, key));
    }
    keys += '}';
    Query& pq = *pageQuery_;
    pq.checkParsed();
    // PAGE_KEYS receives the array. Another parameter takes the value of this query's first
    // parameter of the same name, so a filter can be shared by both statements; one found in
    // neither way is left as it was.
    for (Param& p : pq.params_.items())
        if (p.name.compare(QLatin1String("PAGE_KEYS"), Qt::CaseInsensitive) == 0)
            p.setValue(QString::fromLatin1(keys));
        else if (const Param* own = params_.findParam(p.name))
            p.setValue(own->value());
    BindBuffer b;
    pq.bindParams(b);
    const Result v = cursor_ ? cursor_->execBeside(pq.statement_, b) : c.execParams(pq.statement_, b);
    const int vkey = columnNamed(v, pageKey_);
    if (vkey < 0)
        throw DatabaseError(QStringLiteral("%1: the page statement has no key column %2").arg(name, pageKey_));
    // Rows are matched by the bytes of the key's text, so both statements must give the key in the
    // same form: "7" does not match "7.0". If a key comes twice, its last row wins.
    QHash<QByteArray, int> rowOf;
    for (int i = 0; i < v.rowCount(); ++i)
        rowOf.insert(QByteArray(v.rawValue(i, vkey), v.rawLength(i, vkey)), i);
    // one result of both shapes, so that the dataset reads it as any other
    std::vector<PGresAttDesc> attrs;
    std::vector<int> taken; // the page statement's columns taken
    // The names pushed here point into the source results, so part and v must live until
    // PQsetResultAttrs has copied them.
    auto describe = [&attrs](const Result& r, int col) {
        pg_result* raw = r.raw();
        attrs.push_back({PQfname(raw, col), PQftable(raw, col), PQftablecol(raw, col), PQfformat(raw, col),
                         PQftype(raw, col), PQfsize(raw, col), PQfmod(raw, col)});
    };
    for (int i = 0; i < part.columnCount(); ++i)
        describe(part, i);
    pageColumns_.clear();
    // The page statement's key column is left out, as the list has its own. A list of 3 columns
    // and a page statement of key plus 2 give 5 columns, the page values at 3 and 4.
    for (int i = 0; i < v.columnCount(); ++i)
        if (i != vkey) {
            describe(v, i);
            taken.push_back(i);
            pageColumns_ << v.columnName(i);
        }
    pg_result* both = PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK);
    if (!both || !PQsetResultAttrs(both, int(attrs.size()), attrs.data()))
        throw DatabaseError(QStringLiteral("%1: out of memory joining the page's values").arg(name));
    // From here `out` holds the result; `both` is only used to fill it.
    Result out(both);
    const int own = part.columnCount();
    for (int i = 0; i < part.rowCount(); ++i) {
        // PQsetvalue adds a row when the row number equals the present count, so rows are written
        // in ascending order. Length -1 stores a null, which keeps it apart from an empty text of
        // length 0.
        for (int col = 0; col < own; ++col)
            PQsetvalue(both, i, col, part.isNull(i, col) ? nullptr : const_cast<char*>(part.rawValue(i, col)),
                       part.isNull(i, col) ? -1 : part.rawLength(i, col));
        // A row with a null key, or with a key the page statement did not return, stays in the
        // list and gets nulls in the page columns.
        const auto at = part.isNull(i, key) ? rowOf.end()
                                            : rowOf.find(QByteArray(part.rawValue(i, key), part.rawLength(i, key)));
        for (size_t j = 0; j < taken.size(); ++j) {
            const bool none = at == rowOf.end() || v.isNull(*at, taken[j]);
            PQsetvalue(both, i, own + int(j), none ? nullptr : const_cast<char*>(v.rawValue(*at, taken[j])),
                       none ? -1 : v.rawLength(*at, taken[j]));
        }
    }
    return out;
}

void Query::doClose()
{
    cursor_.reset();
    if (registeredWith_) {
        registeredWith_->unregisterDataset(this);
        // Cleared so that the next open registers again.
        registeredWith_ = nullptr;
    }
}

void Query::execSql()
{
    checkParsed();
    // A statement that does nothing is not sent to the server and reports one affected row.
    if (Connection::isNoopStatement(sqlText())) {
        rowsAffected_ = 1;
        return;
    }
    Connection& c = database().connection();
    BindBuffer b;
    bindParams(b);
    const Result r = c.execParams(statement_, b);
    rowsAffected_ = r.rowsAffected();
}

void Query::refresh()
{
    // Pending changes exist only in the records, and reading the rows anew would lose them.
    if (cached_ && updatesPending())
        throw DatabaseError(QStringLiteral("%1: Cannot refresh a dataset with pending cached updates").arg(name));
    Dataset::refresh();
}

// ---- writing

void Query::checkCanModify() const
{
    // Either a cache to hold the change or an update object to write it is needed.
    if (!cached_ && !updateObject)
        throw DatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name));
}

// Cached, a post only marks the record; otherwise the update object writes it at once. A record
// already Inserted or Modified keeps its status and `old` on a further edit, so that `old` goes on
// holding the state before the first change.
void Query::doPost(Record& rec, bool inserted)
{
    if (cached_) {
        if (inserted) {
            rec.status = UpdateStatus::Inserted;
            rec.old.clear();
        } else if (rec.status == UpdateStatus::Unmodified) {
            // Changes that are not to be written leave the record Unmodified, and the copy taken
            // for editing is dropped.
            if (onlyUncachedChanges())
                rec.old.clear();
            else
                rec.status = UpdateStatus::Modified; // `old` was taken when editing began
        }
        return;
    }
    if (!inserted && onlyUncachedChanges()) {
        rec.old.clear();
        return;
    }
    if (!updateObject)
        throw DatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name));
    updateObject->apply(inserted ? UpdateKind::Insert : UpdateKind::Modify, *this);
    // Reached only when apply did not throw, so a failed write leaves status and old values as
    // they were.
    rec.status = UpdateStatus::Unmodified;
    rec.old.clear();
}

void Query::doDelete(Record& rec)
{
    if (cached_) {
        if (rec.status == UpdateStatus::Inserted)
            return; // never written: dropped
        // No editing came before this delete, so `old` is taken now, after materialize has seen to
        // the values it is copied from. A Modified record already has its `old`, and overwriting
        // it would lose the state to return to.
        if (rec.status == UpdateStatus::Unmodified) {
            materialize(rec);
            rec.old = rec.values;
        }
        rec.status = UpdateStatus::Deleted;
        return;
    }
    if (!updateObject)
        throw DatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name));
    updateObject->apply(UpdateKind::Delete, *this);
}

// ---- cached updates

void Query::setCachedUpdates(bool on)
{
    if (on == cached_)
        return;
    // Turning the mode off discards what is pending. The flag changes last, so that whatever
    // checkBrowseMode has to settle is still settled under the former mode.
    if (active()) {
        checkBrowseMode();
        if (!on && updatesPending())
            cancelUpdates();
    }
    cached_ = on;
}

bool Query::updatesPending() const
{
    // Deleted records stay in the list until commitUpdates, so they count as pending here too.
    for (const Record& r : const_cast<Query*>(this)->records())
        if (r.status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Query::updateStatus() const { return Dataset::updateStatus(); }

// Writes one pending record, trying again as long as a handler asks for it. A normal return means
// written or skipped, and the apply goes on with the next record; an exception ends the whole
// apply. The record's status is not changed here, commitUpdates does that.
void Query::applyRecord(Record& rec, Connection& c, bool savepoints)
{
    const UpdateKind kind = rec.status == UpdateStatus::Inserted  ? UpdateKind::Insert
                            : rec.status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                                  : UpdateKind::Modify;
    setApplyRecord(&rec);
    for (;;) {
        // A savepoint per record when a handler may skip or retry a failed one.
        std::optional<Savepoint> recordPoint;
        if (savepoints)
            recordPoint.emplace(c, "db_apply_record");
        try {
            // With this handler set the update object is not run from here: the handler does the
            // writing and must report it, since the action starts as Fail.
            if (onUpdateRecord) {
                UpdateAction action = UpdateAction::Fail;
                onUpdateRecord(*this, kind, action);
                switch (action) {
                // Thrown inside the try block, so onUpdateError, when set, gets to decide on this
                // failure as well.
                case UpdateAction::Fail: throw DatabaseError(QStringLiteral("Update failed"));
                case UpdateAction::Abort: throw ApplyAborted();
                case UpdateAction::Skip: rec.skipped = true; break;
                case UpdateAction::Retry:
                    // The savepoint is released, not rolled back: what the handler did so far
                    // stays, and the next pass calls it again under a new savepoint.
                    if (recordPoint)
                        recordPoint->release();
                    continue;
                case UpdateAction::Applied: break;
                }
            } else if (updateObject) {
                updateObject->run(kind, *this, c);
            } else {
                throw DatabaseError(QStringLiteral("%1: No update object to apply the cached updates").arg(name));
            }
            if (recordPoint)
                recordPoint->release();
            return;
        } catch (const ApplyAborted&) {
            // Caught ahead of DatabaseError so that an abort ends the apply without asking
            // onUpdateError.
            throw;
        } catch (const DatabaseError& e) {
            if (!onUpdateError)
                throw;
            // PostgreSQL refuses further statements in a failed transaction until it is rolled
            // back to a savepoint, so this comes before the handler, which may want to query.
            // applyUpdates passes savepoints as true exactly when onUpdateError is set, so
            // recordPoint exists here.
            recordPoint->rollback();
            UpdateAction action = UpdateAction::Fail;
            onUpdateError(*this, e, kind, action);
            // Skip marks the record, and commitUpdates then keeps it pending. Applied lets it pass
            // as written, although its savepoint was rolled back. Fail throws the error that was
            // caught.
            switch (action) {
            case UpdateAction::Retry: continue;
            case UpdateAction::Skip: rec.skipped = true; return;
            case UpdateAction::Applied: return;
            case UpdateAction::Abort: throw ApplyAborted();
            case UpdateAction::Fail: throw;
            }
        }
    }
}

// Writes the pending records in list order, all or nothing apart from skipped ones. Their statuses
// stay pending even after success, so commitUpdates has to follow; a second apply without it would
// write the same changes again.
void Query::applyUpdates()
{
    checkActive();
    if (!cached_)
        throw DatabaseError(QStringLiteral("%1: Not in cached update mode").arg(name));
    checkBrowseMode();
    if (updatesPending() && (onUpdateRecord || onUpdateError)) {
        // handlers may move over the whole dataset while records are held (pending records are held
        // already); when the session reading the rest is gone the records held are still written
        try {
            fetchAll();
        } catch (const DatabaseError& e) {
            if (e.sqlState() != QLatin1String("08006"))
                throw;
        }
    }
    std::vector<Record>& recs = records();
    // The positions are collected up front, and skip marks left from an earlier apply are cleared
    // on the way.
    std::vector<size_t> pending;
    for (size_t i = 0; i < recs.size(); ++i) {
        recs[i].skipped = false;
        if (recs[i].status != UpdateStatus::Unmodified)
            pending.push_back(i);
    }
    if (pending.empty())
        return;
    Connection& c = database().connection();
    // A transaction already begun by the caller is not committed here; the work becomes a
    // savepoint within it, and the caller decides its fate.
    const bool own = !c.inTransaction();
    const bool handlers = onUpdateRecord || onUpdateError;
    std::vector<Record> snapshot;
    if (handlers)
        snapshot = recs; // handlers may touch the records; a failure puts them back
    // A transaction of its own, or a savepoint inside the caller's: a failure leaves either as it was.
    std::optional<Transaction> transaction;
    std::optional<Savepoint> applyPoint;
    if (own)
        transaction.emplace(c);
    else
        applyPoint.emplace(c, "db_apply");
    if (updateObject)
        updateObject->beginApply();
    // A failed apply is undone on the server before the update object ends its apply; the records are put
    // back as they were.
    auto undo = qScopeGuard([&] {
        setApplyRecord(nullptr);
        transaction.reset();
        applyPoint.reset();
        if (updateObject)
            updateObject->endApply(c);
        // Without handlers there is no snapshot to put back; clearing the skip marks is enough
        // then.
        if (handlers)
            recs = std::move(snapshot);
        for (Record& r : recs)
            r.skipped = false;
    });
    for (size_t i : pending)
        applyRecord(recs[i], c, bool(onUpdateError));
    setApplyRecord(nullptr);
    if (transaction)
        transaction->commit();
    else
        applyPoint->release();
    // Dismissed only after the commit or release went through, so a failure there is undone like
    // any other. From here endApply has to be called directly.
    undo.dismiss();
    if (updateObject)
        updateObject->endApply(c);
}

// Makes the applied changes the new base state without touching the server. With A modified, B
// deleted and C inserted but skipped, A becomes Unmodified, B leaves the list, and C stays
// Inserted for the next apply.
void Query::commitUpdates()
{
    checkActive();
    checkBrowseMode();
    std::vector<Record>& recs = records();
    std::vector<Record> kept;
    kept.reserve(recs.size());
    for (Record& r : recs) {
        if (r.skipped) {
            r.skipped = false;
            kept.push_back(std::move(r));
            continue;
        }
        if (r.status == UpdateStatus::Deleted)
            continue;
        r.status = UpdateStatus::Unmodified;
        r.old.clear();
        kept.push_back(std::move(r));
    }
    recs = std::move(kept);
    recordsChanged(false);
}

// Takes the records back to the state before the cached changes: inserted ones vanish, modified
// and deleted ones return with their old values. Nothing is sent to the server.
void Query::cancelUpdates()
{
    checkActive();
    if (state() == DatasetState::Edit || state() == DatasetState::Insert)
        cancel();
    std::vector<Record>& recs = records();
    std::vector<Record> kept;
    kept.reserve(recs.size());
    for (Record& r : recs) {
        r.skipped = false;
        if (r.status == UpdateStatus::Inserted)
            continue;
        if (r.status != UpdateStatus::Unmodified) {
            // `old` is filled for both cases, by the start of editing or by doDelete. The
            // calculated values belong to the discarded ones and are cleared with them.
            r.values = r.old;
            r.old.clear();
            r.calc.clear();
            r.status = UpdateStatus::Unmodified;
        }
        kept.push_back(std::move(r));
    }
    recs = std::move(kept);
    recordsChanged(false);
}

void Query::revertRecord()
{
    checkActive();
    if (state() == DatasetState::Edit || state() == DatasetState::Insert)
        cancel();
    // Fetched after cancel(), which may change which record is the current one.
    Record* r = currentRecord();
    if (!r || r->status == UpdateStatus::Unmodified)
        return;
    if (r->status == UpdateStatus::Inserted) {
        // The id is copied because r points into the list being erased from; after the erase r
        // must not be used, and the loop ends at once.
        const quint64 id = r->id;
        std::vector<Record>& recs = records();
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].id == id) {
                recs.erase(recs.begin() + long(i));
                break;
            }
    } else {
        r->values = r->old;
        r->old.clear();
        r->calc.clear();
        r->status = UpdateStatus::Unmodified;
    }
    recordsChanged(false);
}

} // namespace db
