#include "db_fixture.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include <QCryptographicHash>
#include <QDate>
#include <libpq-fe.h>

namespace {

constexpr int kRows = 5000;

class FetchOnDemand : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral(
                 "drop table if exists fd_item; create table fd_item (id bigint primary key, nome varchar(20), "
                 "valor numeric(15,2)); insert into fd_item select g, 'item ' || g, g / 4.0 "
                 "from generate_series(1, %1) g; drop table if exists fd_log; create table fd_log (n int)")
                 .arg(kRows));
    }

    // A query over the rows, open, its first screen not yet read past.
    std::unique_ptr<db::Query> list(const QString& where = {})
    {
        auto q = std::make_unique<db::Query>(QStringLiteral("Q_Lista"));
        q->setSql(QStringLiteral("select id, nome, valor from fd_item %1 order by id").arg(where));
        q->open();
        return q;
    }

    // The server's own view of this connection: open cursors and transaction state.
    int openCursors()
    {
        return value(QStringLiteral("select count(*) from pg_cursors where name like 'db_cursor%'")).toInt();
    }
    bool idle() const { return PQtransactionStatus(conn->raw()) == PQTRANS_IDLE; }

    // Another session's count of the log rows (what this one has committed).
    static int committedLog() { return tests::queryValue(QStringLiteral("select count(*) from fd_log")).toInt(); }
};

TEST_F(FetchOnDemand, OpenReadsAScreenfulAndTheRestArrivesAsTheDatasetMoves)
{
    auto q = list();
    EXPECT_FALSE(q->allFetched());
    EXPECT_LE(q->fetchedCount(), 500);
    EXPECT_GT(q->fetchedCount(), 30);
    for (int i = 1; i <= 30; ++i, q->next())
        ASSERT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), i);

    // another statement on the same connection runs as it would in autocommit
    conn->exec(QStringLiteral("insert into fd_log values (1)"));
    EXPECT_EQ(committedLog(), 1);
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(value(QStringLiteral("select count(*) from fd_item")), QString::number(kRows));

    int n = 30;
    qint64 expected = 31;
    for (; !q->eof(); q->next(), ++n)
        ASSERT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), expected++);
    EXPECT_EQ(n, kRows);
    EXPECT_TRUE(q->allFetched());
    EXPECT_EQ(q->recNo(), kRows);
    EXPECT_EQ(openCursors(), 0);
    EXPECT_TRUE(idle());
}

TEST_F(FetchOnDemand, RoutinesThatNeedRowsGiveTheAnswersOfAFullRead)
{
    // inside a transaction of the caller the whole result is read at once: the reference
    db::Query full(QStringLiteral("Q_Full"));
    full.setSql(QStringLiteral("select id, nome, valor from fd_item order by id"));
    {
        db::Transaction t(*conn);
        full.open();
        t.commit();
    }
    ASSERT_TRUE(full.allFetched());

    struct Case {
        const char* what;
        std::function<QVariant(db::Query&)> run;
    };
    const auto idAt = [](db::Query& q) { return QVariant(q.fieldByName(QStringLiteral("ID")).asInteger()); };
    const Case cases[] = {
        {"recordCount", [](db::Query& q) { return QVariant(q.recordCount()); }},
        {"last",
         [&](db::Query& q) {
             q.last();
             return QVariant(QVariantList{idAt(q), q.recNo(), q.eof()});
         }},
        {"locate far away",
         [&](db::Query& q) {
             const bool found = q.locate(QStringLiteral("ID"), 4321);
             return QVariant(QVariantList{found, idAt(q), q.recNo()});
         }},
        {"locate a missing key",
         [&](db::Query& q) {
             q.setRecNo(7);
             const bool found = q.locate(QStringLiteral("NOME"), QStringLiteral("item 0"));
             return QVariant(QVariantList{found, q.recNo()});
         }},
        {"lookup", [](db::Query& q) { return q.lookup(QStringLiteral("ID"), 4999, QStringLiteral("NOME;VALOR")); }},
        {"setRecNo past the screen",
         [&](db::Query& q) {
             q.setRecNo(2500);
             return QVariant(QVariantList{idAt(q), q.recNo()});
         }},
        {"moveBy past the end",
         [&](db::Query& q) {
             const int moved = q.moveBy(kRows + 10);
             return QVariant(QVariantList{moved, idAt(q), q.eof()});
         }},
        {"valueAt", [](db::Query& q) { return q.valueAt(3333, q.fieldByName(QStringLiteral("NOME")).index()); }},
        {"bookmark of a late record",
         [&](db::Query& q) {
             q.setRecNo(4000);
             const db::Bookmark b = q.bookmark();
             q.first();
             q.gotoBookmark(b);
             return QVariant(QVariantList{q.bookmarkValid(b), idAt(q)});
         }},
        {"filtered count",
         [](db::Query& q) {
             q.onFilterRecord = [](db::Dataset& d, bool& accept) {
                 accept = d.fieldByName(QStringLiteral("ID")).asInteger() % 7 == 0;
             };
             q.setFiltered(true);
             return QVariant(QVariantList{q.recordCount(), q.fieldByName(QStringLiteral("ID")).asInteger()});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        full.onFilterRecord = nullptr;
        full.setFiltered(false);
        full.first();
        const QVariant expected = c.run(full);
        auto lazy = list();
        ASSERT_FALSE(lazy->allFetched());
        EXPECT_EQ(c.run(*lazy), expected);
    }
}

// Texts that repeat (kept once in the store) of many lengths and kinds, several thousand of them, some
// alike for their first bytes, with texts that do not repeat and nulls between: each row read twice, to
// its end, gives the server's values.
TEST_F(FetchOnDemand, RepeatedTextsOfEveryKindComeBackAsTheServerSentThem)
{
    constexpr int rows = 6000;
    db::Query q;
    q.setSql(QStringLiteral("select g, 'cliente da transportadora ' || (g / 3) nome, repeat('x', g % 40) xs, "
                            "date '2024-01-01' + g / 5 dia, (g / 7 * 1.25)::numeric(12,2) valor, "
                            "case when g % 4 = 0 then null else 'grupo ' || g % 4 end grupo, md5(g::text) unico "
                            "from generate_series(1, %1) g order by g")
                 .arg(rows));
    q.open();
    ASSERT_EQ(q.recordCount(), rows);
    for (int pass = 0; pass < 2; ++pass) {
        int g = 1;
        for (q.first(); !q.eof(); q.next(), ++g) {
            const auto f = [&q](const char* name) { return q.fieldByName(QLatin1String(name)); };
            ASSERT_EQ(f("G").asInteger(), g);
            ASSERT_EQ(f("NOME").asString(), QStringLiteral("cliente da transportadora %1").arg(g / 3)) << g;
            ASSERT_EQ(f("XS").asString(), QString(g % 40, u'x')) << g;
            ASSERT_EQ(f("DIA").asDateTime().date(), QDate(2024, 1, 1).addDays(g / 5)) << g;
            ASSERT_EQ(f("VALOR").asDecimal().toString(), db::Decimal::fromUnits(qint64(g / 7) * 125, 2).toString())
                << g;
            if (g % 4 == 0)
                ASSERT_TRUE(f("GRUPO").isNull()) << g;
            else
                ASSERT_EQ(f("GRUPO").asString(), QStringLiteral("grupo %1").arg(g % 4)) << g;
            ASSERT_EQ(
                f("UNICO").asString(),
                QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(g), QCryptographicHash::Md5).toHex()))
                << g;
        }
        EXPECT_EQ(g - 1, rows);
    }
}

// The open's first part of the rows for lists of no row, fewer rows than a part, exactly one part and one
// more; a row the server fails to compute amid the first part, on the connection and on its reader. A
// failed open leaves the dataset closed and the session usable.
TEST_F(FetchOnDemand, TheFirstPartForEveryLengthAndAFailureAmidIt)
{
    const struct {
        int rows;
        int failAt; // 0: none
    } cases[] = {{0, 0}, {1, 0}, {99, 0}, {100, 0}, {101, 0}, {250, 0}, {100, 50}, {100, 1}, {300, 100}};
    for (const bool reader : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 rows, failing at %2, %3")
                             .arg(c.rows)
                             .arg(c.failAt)
                             .arg(reader ? QStringLiteral("reader") : QStringLiteral("connection"))
                             .toStdString());
            db::Query q(QStringLiteral("Q_Partes"));
            q.readOnReader = reader;
            q.setSql(QStringLiteral("select g, 'item ' || g nome, 10 / (g - %2) dez from generate_series(1, %1) g "
                                    "order by g")
                         .arg(c.rows)
                         .arg(c.failAt ? c.failAt : -1000000));
            if (c.failAt) {
                try {
                    q.open();
                    ADD_FAILURE() << "opened over a row the server could not compute";
                } catch (const db::DatabaseError& e) {
                    EXPECT_EQ(e.sqlState(), QStringLiteral("22012")) << e.message().toStdString();
                }
                EXPECT_FALSE(q.active());
                EXPECT_EQ(value(QStringLiteral("select 41 + 1")), QStringLiteral("42"));
                EXPECT_TRUE(idle());
                continue;
            }
            q.open();
            EXPECT_EQ(q.fieldCount(), 3);
            EXPECT_EQ(q.fetchedCount(), std::min(c.rows, 100));
            EXPECT_EQ(q.allFetched(), c.rows < 100);
            EXPECT_EQ(q.isEmpty(), c.rows == 0);
            int g = 0;
            for (q.first(); !q.eof(); q.next()) {
                ++g;
                ASSERT_EQ(q.fieldByName(QStringLiteral("G")).asInteger(), g);
                ASSERT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("item %1").arg(g));
            }
            EXPECT_EQ(g, c.rows);
            EXPECT_TRUE(q.allFetched());
            EXPECT_EQ(openCursors(), 0);
        }
    }
}

// The first part is read from the server's result until more rows come, then it is copied in with them:
// every value of it, a null and an empty text among them, reads the same before and after, and so does a
// row edited in between.
TEST_F(FetchOnDemand, TheFirstPartReadsTheSameBeforeAndAfterTheRestArrives)
{
    db::Query q(QStringLiteral("Q_Partes"));
    q.setCachedUpdates(true);
    q.setSql(QStringLiteral(
        "select g, case when g % 5 = 0 then null when g % 5 = 1 then '' else 'nome ' || g % 9 end "
        "nome, (g / 8.0)::numeric(10,3) valor, date '2024-02-28' + g dia, g % 2 = 0 par from generate_series(1, 5000) g "
        "order by g"));
    q.open();
    ASSERT_EQ(q.fetchedCount(), 100);
    const auto rowsRead = [&q] {
        QStringList out;
        for (int r = 1; r <= 100; ++r)
            for (int c = 0; c < q.fieldCount(); ++c) {
                const QVariant v = q.valueAt(r, c);
                out << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            }
        return out;
    };
    q.setRecNo(5); // read once through the current record
    EXPECT_TRUE(q.fieldByName(QStringLiteral("NOME")).isNull());
    QStringList before = rowsRead();
    EXPECT_EQ(before, rowsRead()) << "read twice";
    q.setRecNo(50);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("editado"));
    q.post();
    before[49 * 5 + 1] = QStringLiteral("editado");
    q.setRecNo(150); // the next part arrives
    ASSERT_GT(q.fetchedCount(), 100);
    EXPECT_EQ(rowsRead(), before);
    q.setRecNo(3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toString(), QStringLiteral("0.375"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DIA")).asDateTime().date(), QDate(2024, 3, 2));
    EXPECT_EQ(q.recordCount(), 5000);
    EXPECT_EQ(rowsRead(), before);
}

TEST_F(FetchOnDemand, ClosingOrReopeningMidFetchLeavesTheConnectionClean)
{
    auto q = list();
    q->moveBy(20);
    EXPECT_EQ(openCursors(), 1);
    q->close();
    EXPECT_EQ(openCursors(), 0);
    EXPECT_TRUE(idle());

    q->open();
    q->close();
    q->open();
    q->refresh();
    EXPECT_EQ(openCursors(), 1);
    q.reset();
    EXPECT_EQ(openCursors(), 0);

    // a statement that fails half way through the rows: the open shows the first ones, reading on reports
    // the server's error, and the connection goes on
    db::Query failing(QStringLiteral("Q_Falha"));
    failing.setSql(QStringLiteral("select id, 1 / (id - 3000) as x from fd_item"));
    failing.open();
    EXPECT_EQ(failing.fieldByName(QStringLiteral("X")).asInteger(), 0);
    try {
        failing.last();
        ADD_FAILURE() << "the failing row was read";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
    }
    EXPECT_TRUE(idle());
    conn->exec(QStringLiteral("insert into fd_log values (2)"));
    EXPECT_EQ(committedLog(), 1);
    failing.close();
    EXPECT_EQ(openCursors(), 0);

    // a statement with a fault the server finds before any row: nothing is left behind
    db::Query wrong(QStringLiteral("Q_Errada"));
    auto other = list();
    wrong.setSql(QStringLiteral("select no_such_column from fd_item"));
    EXPECT_THROW(wrong.open(), db::DatabaseError);
    EXPECT_FALSE(wrong.active());
    EXPECT_EQ(other->recordCount(), kRows) << "the other open dataset reads on";
    EXPECT_TRUE(idle());
}

TEST_F(FetchOnDemand, TransactionsAndCachedUpdatesOfTheCallerMeetAPartlyReadDataset)
{
    auto q = list();
    db::UpdateSql upd(QStringLiteral("UPD"));
    upd.modifySql = {QStringLiteral("update fd_item set nome = :NOME where id = :OLD_ID")};
    q->updateObject = &upd;
    q->setCachedUpdates(true);
    q->setRecNo(3);
    q->edit();
    q->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("mudado"));
    q->post();
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(tests::queryValue(QStringLiteral("select nome from fd_item where id = 3")), QStringLiteral("mudado"));

    // a transaction of the caller that rolls back leaves the rest of the rows readable
    auto other = list(QStringLiteral("where id > 100"));
    {
        db::Transaction t(*conn);
        conn->exec(QStringLiteral("insert into fd_log values (3)"));
        EXPECT_TRUE(database->inTransaction());
        other->setRecNo(1000);
        EXPECT_THROW(conn->exec(QStringLiteral("select 1 / 0")), db::DatabaseError);
    }
    EXPECT_EQ(committedLog(), 0);
    EXPECT_EQ(other->fieldByName(QStringLiteral("ID")).asInteger(), 1100);
    EXPECT_EQ(other->recordCount(), kRows - 100);
    EXPECT_EQ(q->recordCount(), kRows);
    q->last();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), kRows);
    EXPECT_EQ(openCursors(), 0);
}

TEST_F(FetchOnDemand, RowsLeftOnAClosedConnectionAreReportedNotDropped)
{
    auto other = std::make_unique<db::Connection>(tests::conninfo());
    db::Database second(QStringLiteral("Db_Segunda"));
    second.bindHandle(other.get());
    db::Query q(QStringLiteral("Q_Segunda"), QStringLiteral("Db_Segunda"));
    q.setSql(QStringLiteral("select id from fd_item order by id"));
    q.open();
    const int read = q.fetchedCount();
    second.bindHandle(nullptr);
    other.reset();
    EXPECT_THROW(q.last(), db::DatabaseError);
    EXPECT_EQ(q.fetchedCount(), read);
    EXPECT_FALSE(q.allFetched());
    q.close();
}

} // namespace
