/*
 * Runs the insert, modify or delete statement of a cached record, taking the parameter values from
 * the dataset's fields. run() keeps one parsed Statement per kind and rebuilds it when its text,
 * dataset or field list changes. Between beginApply() and endApply() it counts the uses of each
 * statement, so that one run repeatedly is prepared on the server; endApply() drops those prepared
 * statements and must get the connection they were made on.
 */
#include "platform/db/update_sql.h"
#include "platform/db/bind_buffer.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/db/query.h"

namespace db {

// A statement of one kind, bound to the fields of one dataset; prepared on the server when an apply
// runs it a second time.
struct UpdateSql::Statement {
    QString text;
    const Dataset* dataset = nullptr;
    // The field list the binds were resolved against; Bind holds plain pointers, so run() resolves
    // them again when the list differs.
    std::vector<Field*> fieldsSeen;
    QByteArray sql;
    bool empty = false;
    bool noop = false;
    struct Bind {
        Field* field = nullptr;
        bool old = false;
    };
    std::vector<Bind> binds;
    // Runs since beginApply(); those outside an apply are not counted.
    int uses = 0;
    // Server-side name of the prepared statement, empty while there is none.
    QByteArray prepared;
};

namespace {
// Shared by every UpdateSql, so two objects on one connection do not prepare under the same name.
int statementCounter = 0;

int kindIndex(UpdateKind k)
{
    switch (k) {
    case UpdateKind::Modify: return 0;
    case UpdateKind::Insert: return 1;
    case UpdateKind::Delete: return 2;
    }
    return 0;
}
} // namespace

UpdateSql::UpdateSql(const QString& name)
    : name(name)
{
}

UpdateSql::~UpdateSql() = default;

QStringList& UpdateSql::sql(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return insertSql;
    case UpdateKind::Delete: return deleteSql;
    default: return modifySql;
    }
}

void UpdateSql::apply(UpdateKind kind, Dataset& dataset)
{
    auto* q = dynamic_cast<Query*>(&dataset);
    if (!q)
        throw DatabaseError(QStringLiteral("%1: the update object applies to queries only").arg(name));
    run(kind, dataset, q->database().connection());
}

void UpdateSql::beginApply() { inApply_ = true; }

void UpdateSql::endApply(Connection& c)
{
    inApply_ = false;
    for (auto& s : statements_) {
        if (!s)
            continue;
        if (!s->prepared.isEmpty()) {
            try {
                c.deallocate(s->prepared);
            } catch (const DatabaseError&) {
            }
            // Cleared even when the deallocation failed, so the next apply prepares under a new
            // name. The parsed text and binds stay for reuse.
            s->prepared.clear();
        }
        s->uses = 0;
    }
}

void UpdateSql::run(UpdateKind kind, Dataset& dataset, Connection& c)
{
    std::unique_ptr<Statement>& slot = statements_[kindIndex(kind)];
    const QString text = sql(kind).join(QLatin1Char('\n'));
    if (!slot || slot->text != text || slot->dataset != &dataset || slot->fieldsSeen != dataset.fields()) {
        // The old statement's server-side copy goes first, because its name is lost with the slot.
        if (slot && !slot->prepared.isEmpty()) {
            try {
                c.deallocate(slot->prepared);
            } catch (const DatabaseError&) {
            }
        }
        auto s = std::make_unique<Statement>();
        s->text = text;
        s->dataset = &dataset;
        s->fieldsSeen = dataset.fields();
        s->empty = Connection::isEmptyStatement(text);
        s->noop = !s->empty && Connection::isNoopStatement(text);
        if (!s->empty && !s->noop) {
            s->sql = substituteParams(text).toUtf8();
            for (const QString& pname : parseParams(text)) {
                Statement::Bind b;
                // OLD_PRICE binds the old value of PRICE; with no field PRICE, the lookup below
                // tries a field really called OLD_PRICE and binds its current value.
                if (pname.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
                    b.field = dataset.findField(pname.mid(4));
                    b.old = b.field != nullptr;
                }
                if (!b.field)
                    b.field = dataset.findField(pname);
                s->binds.push_back(b);
            }
        }
        slot = std::move(s);
    }
    Statement& s = *slot;
    if (s.empty) {
        rowsAffected_ = 0;
        return;
    }
    if (s.noop) {
        rowsAffected_ = 1;
        return;
    }
    BindBuffer b;
    b.reserve(int(s.binds.size()));
    for (const Statement::Bind& bind : s.binds) {
        // An unmatched name still takes its place, which keeps the later values aligned with their
        // parameters.
        if (!bind.field)
            b.add(QVariant());
        else
            b.add(bind.old ? bind.field->oldValue() : bind.field->value(), bind.field->dataType());
    }
    Result r;
    // In an apply, the first record goes through execParams(), the second prepares and runs, and
    // the third only runs the prepared statement.
    if (inApply_ && ++s.uses >= 2) {
        if (s.prepared.isEmpty()) {
            const QByteArray pname = "db_update_" + QByteArray::number(++statementCounter);
            c.prepare(pname, s.sql, b);
            // Stored only once prepare() has succeeded, so endApply() never deallocates a name
            // that was not created.
            s.prepared = pname;
        }
        r = c.execPrepared(s.prepared, b);
    } else {
        r = c.execParams(s.sql, b);
    }
    rowsAffected_ = int(r.rowsAffected());
    // The command tag separates a change that hit no row, which is an error, from other commands,
    // for which zero rows is acceptable.
    if (rowsAffected_ == 0) {
        const QString tag = r.commandStatus();
        if (tag.startsWith(QLatin1String("INSERT")) || tag.startsWith(QLatin1String("UPDATE"))
            || tag.startsWith(QLatin1String("DELETE")) || tag.startsWith(QLatin1String("MERGE")))
            throw DatabaseError(QStringLiteral("Update failed"));
    }
}

} // namespace db
