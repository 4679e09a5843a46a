/*
 * Runs a PostgreSQL function or procedure by looking up its signature in the system catalog and
 * building the call from it. Preparing picks one overload and either creates the parameters from
 * its arguments or checks the names the caller gave. Executing prepares first when needed, binds
 * the parameters in argument order, sends a SELECT or a CALL and writes the first returned row
 * back into the parameters. The chosen signature and the parameter list are the state both steps
 * share.
 */
#include "platform/db/stored_proc.h"
#include "platform/db/bind_buffer.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/pg_types.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace db {

struct StoredProc::Routine {
    QString schema;
    QString name;
    bool procedure = false;
    unsigned returnType = 0;
    int defaults = 0; // trailing input arguments with defaults
    struct Arg {
        QString name;
        unsigned type = 0;
        char mode = 'i'; // i, o, b (in-out), v (variadic), t (table column)
        // A variadic argument is an input like the others; an in-out one counts on both sides.
        bool input() const { return mode == 'i' || mode == 'b' || mode == 'v'; }
        bool output() const { return mode == 'o' || mode == 'b' || mode == 't'; }
    };
    std::vector<Arg> args;
    bool hasOutput() const
    {
        for (const Arg& a : args)
            if (a.output())
                return true;
        return false;
    }
    int inputCount() const
    {
        int n = 0;
        for (const Arg& a : args)
            n += a.input();
        return n;
    }
};

namespace {

QString ident(const QString& s)
{
    QString t = s;
    t.replace(u'"', QLatin1String("\"\""));
    return u'"' + t + u'"';
}

QJsonArray jsonArray(const QVariant& v)
{
    // Null gives an empty array, which lets the caller fall back to its defaults for names and
    // modes.
    if (isNull(v))
        return {};
    return QJsonDocument::fromJson(v.toString().toUtf8()).array();
}

ParamType paramTypeOf(char mode)
{
    switch (mode) {
    case 'o':
    case 't': return ParamType::Output;
    case 'b': return ParamType::InputOutput;
    default: return ParamType::Input;
    }
}

} // namespace

StoredProc::StoredProc(const QString& name, const QString& databaseName)
    : name(name)
    , databaseName(databaseName)
{
}

StoredProc::~StoredProc() = default;

void StoredProc::unprepare()
{
    // The parameters stay, so a later prepare checks them against the routine instead of creating
    // them afresh.
    prepared_ = false;
    routine_.reset();
}

void StoredProc::prepare()
{
    // Only the last two parts count: a.b.c is looked up as routine c in schema b. Both are lowered
    // because PostgreSQL stores unquoted names in lower case.
    QStringList parts = storedProcName.trimmed().split(u'.');
    if (parts.size() > 2)
        parts = parts.mid(parts.size() - 2);
    const QString routineName = parts.last().trimmed().toLower();
    const QString schema = parts.size() == 2 ? parts.first().trimmed().toLower() : QString();
    if (routineName.isEmpty())
        throw DatabaseError(QStringLiteral("%1: no stored procedure name").arg(name));
    Connection& c = Database::byName(databaseName).connection();
    // The catalog leaves the modes and the full type list null when all arguments are plain
    // inputs; the query then falls back to the input types, and the missing modes are read as
    // inputs. Ordering by oid keeps the choice among overloads stable.
    const Result r = c.exec(
        QStringLiteral(
            "select n.nspname, p.proname, p.prokind, p.prorettype::bigint, p.pronargdefaults::bigint, "
            "coalesce(array_to_json(p.proargnames)::text, '[]'), coalesce(array_to_json(p.proargmodes)::text, '[]'), "
            "coalesce(array_to_json(p.proallargtypes)::text, array_to_json(p.proargtypes::oid[])::text, '[]') "
            "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
            "where p.proname = $1 and p.prokind in ('f', 'p') "
            "and (n.nspname = $2 or ($2 is null and pg_function_is_visible(p.oid))) order by p.oid"),
        {routineName, schema});
    if (r.rowCount() == 0)
        throw DatabaseError(QStringLiteral("Stored procedure '%1' not found").arg(storedProcName));

    // Among overloads, the one taking as many inputs as the caller defined.
    int callerInputs = 0;
    for (const Param& p : params_.items())
        callerInputs += p.paramType == ParamType::Input || p.paramType == ParamType::InputOutput;
    std::unique_ptr<Routine> chosen;
    for (int row = 0; row < r.rowCount(); ++row) {
        auto rt = std::make_unique<Routine>();
        rt->schema = r.value(row, 0).toString();
        rt->name = r.value(row, 1).toString();
        rt->procedure = r.value(row, 2).toString() == QLatin1String("p");
        rt->returnType = unsigned(r.value(row, 3).toLongLong());
        rt->defaults = int(r.value(row, 4).toLongLong());
        const QJsonArray names = jsonArray(r.value(row, 5));
        const QJsonArray modes = jsonArray(r.value(row, 6));
        const QJsonArray types = jsonArray(r.value(row, 7));
        for (int i = 0; i < types.size(); ++i) {
            Routine::Arg a;
            // The type ids may arrive as JSON strings or numbers; a double holds each 32-bit id
            // exactly.
            a.type = types[i].isString() ? types[i].toString().toUInt() : unsigned(types[i].toDouble());
            a.name = i < names.size() ? names[i].toString() : QString();
            const QString m = i < modes.size() ? modes[i].toString() : QStringLiteral("i");
            a.mode = m.isEmpty() ? 'i' : char(m[0].toLatin1());
            rt->args.push_back(a);
        }
        const bool fits = params_.count() == 0 || rt->inputCount() == callerInputs;
        // The first row is kept as a fallback and gives way to the first one whose input count
        // matches. With two caller inputs and overloads taking 1, 2 and 2, the second is chosen.
        // Without caller parameters the first row stays.
        if (!chosen || (fits && params_.count() > 0 && chosen->inputCount() != callerInputs))
            chosen = std::move(rt);
        if (fits && params_.count() > 0)
            break;
    }
    routine_ = std::move(chosen);

    if (params_.count() == 0) {
        const Routine& rt = *routine_;
        // A return value gets its own parameter only when no output argument carries it, and it is
        // added before the arguments.
        if (!rt.procedure && rt.returnType != 2278 /* void */ && !rt.hasOutput()) {
            Param res(QStringLiteral("Result"), ParamType::Result);
            res.dataType = fieldTypeOfOid(rt.returnType);
            params_.add(res);
        }
        for (size_t i = 0; i < rt.args.size(); ++i) {
            const Routine::Arg& a = rt.args[i];
            // An unnamed argument is called by its position from 1, so the second one becomes $2.
            Param p(a.name.isEmpty() ? QStringLiteral("$%1").arg(i + 1) : a.name, paramTypeOf(a.mode));
            p.dataType = fieldTypeOfOid(a.type);
            params_.add(p);
        }
    } else {
        // every caller input must name an argument
        for (const Param& p : params_.items()) {
            if (p.paramType == ParamType::Result || p.paramType == ParamType::Output)
                continue;
            bool found = false;
            // An unnamed argument accepts whatever name the caller used, since it is bound by
            // position.
            for (const Routine::Arg& a : routine_->args)
                found = found || a.name.compare(p.name, Qt::CaseInsensitive) == 0 || a.name.isEmpty();
            if (!found)
                throw DatabaseError(QStringLiteral("Parameter '%1' not found in '%2'").arg(p.name, storedProcName));
        }
    }
    prepared_ = true;
    preparedFor_ = storedProcName;
}

void StoredProc::execProc()
{
    // Changing the procedure name after a prepare makes the next run look the routine up again.
    if (!prepared_ || preparedFor_ != storedProcName || !routine_)
        prepare();
    const Routine& rt = *routine_;
    Connection& c = Database::byName(databaseName).connection();

    // caller parameters of each argument: by name, or by position among the inputs for unnamed ones
    std::vector<Param*> inputs;
    for (Param& p : params_.items())
        if (p.paramType == ParamType::Input || p.paramType == ParamType::InputOutput
            || p.paramType == ParamType::Unknown)
            inputs.push_back(&p);
    auto paramFor = [&](size_t argIndex) -> Param* {
        const Routine::Arg& a = rt.args[argIndex];
        if (!a.name.isEmpty()) {
            // Result parameters are passed over, so an input argument that shares such a name does
            // not take the return value's parameter.
            for (Param& p : params_.items())
                if (p.paramType != ParamType::Result && p.name.compare(a.name, Qt::CaseInsensitive) == 0)
                    return &p;
            return nullptr;
        }
        int k = 0;
        for (size_t i = 0; i < argIndex; ++i)
            k += rt.args[i].input();
        return k < int(inputs.size()) ? inputs[k] : nullptr;
    };

    // positional arguments until one is left to its default; named ones after that
    BindBuffer b;
    QStringList list;
    const int inputs_total = rt.inputCount();
    int inputIndex = 0;
    bool named = false;
    for (size_t i = 0; i < rt.args.size(); ++i) {
        const Routine::Arg& a = rt.args[i];
        QVariant v;
        if (a.input()) {
            Param* p = paramFor(i);
            // Defaults belong to the last inputs: with three inputs and one default, only index 2
            // passes, as 2 >= 3 - 1. An earlier input with no value is sent as null instead.
            const bool defaulted = inputIndex >= inputs_total - rt.defaults;
            ++inputIndex;
            if ((!p || !p->bound) && defaulted) {
                if (a.name.isEmpty())
                    break;
                // Once an argument is left out, positions no longer line up, so later ones are
                // passed by name: with b unset in f(a, b, c), the list becomes $1, "c" => $2.
                named = true;
                continue;
            }
            v = p ? p->value() : QVariant();
        } else if (!rt.procedure) {
            continue; // a function's outputs are its result columns
        }
        if (named && a.name.isEmpty())
            break;
        // A procedure's pure output gets here with an empty value, which holds its place in the
        // CALL. The number below comes from the buffer, not from the argument index, so skipped
        // arguments leave no gap.
        b.addWithOid(v, a.type);
        const QString ref = QStringLiteral("$%1").arg(b.count());
        list << (named ? ident(a.name) + QStringLiteral(" => ") + ref : ref);
    }
    // The names come from the catalog in their exact spelling, and quoting keeps the server from
    // folding or misreading them.
    const QString target = ident(rt.schema) + u'.' + ident(rt.name) + u'(' + list.join(QStringLiteral(", ")) + u')';
    const QString sql = rt.procedure ? QStringLiteral("CALL ") + target : QStringLiteral("select * from ") + target;
    const Result r = c.execParams(sql.toUtf8(), b);
    // With no row returned, the parameters keep the values they had.
    if (r.rowCount() == 0)
        return;

    // A function without output arguments returns its value in the first column, and only the
    // first row is read.
    if (!rt.procedure && !rt.hasOutput()) {
        for (Param& p : params_.items())
            if (p.paramType == ParamType::Result) {
                p.setValue(r.value(0, 0));
                break;
            }
        return;
    }
    // output columns by name, unnamed ones by position among the outputs
    int outIndex = 0;
    for (size_t i = 0; i < rt.args.size(); ++i) {
        const Routine::Arg& a = rt.args[i];
        if (!a.output())
            continue;
        int col = -1;
        for (int k = 0; k < r.columnCount(); ++k)
            if (!a.name.isEmpty() && r.columnName(k).compare(a.name, Qt::CaseInsensitive) == 0)
                col = k;
        // The position counts outputs only, including those matched by name: for an output x
        // followed by an unnamed one, the latter reads column 1.
        if (col < 0 && outIndex < r.columnCount())
            col = outIndex;
        ++outIndex;
        Param* p = paramFor(i);
        if (!p && !a.name.isEmpty())
            p = params_.findParam(a.name);
        if (p && col >= 0) {
            p->setValue(r.value(0, col));
            // A type already set is kept; the argument's declared type fills in only an unknown
            // one.
            if (p->dataType == FieldType::Unknown)
                p->dataType = fieldTypeOfOid(a.type);
        }
    }
}

} // namespace db
