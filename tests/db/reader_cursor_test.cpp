#include "db_fixture.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/traffic.h"
#include "platform/db/update_sql.h"
#include <QDate>
#include <QDateTime>
#include <QScopeGuard>

namespace {

constexpr int kCursorRows = 3000;

// Lists read on the connection's reader, and the rows a dataset keeps of them.
class ReaderCursor : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // rd_lento costs about half a millisecond a row: the rest of a long list takes seconds to compute
        exec(QStringLiteral(
                 "drop table if exists rd_item; create table rd_item (id bigint primary key, nome varchar(30), "
                 "valor numeric(15,2), cidade varchar(30), quando date, momento timestamp(0), ativo boolean, "
                 "dados bytea, nota text); "
                 "insert into rd_item select g, 'item ' || g, g / 4.0, 'CIDADE ' || (g % 7), date '2024-01-01' + g, "
                 "timestamp '2024-01-01 08:30:00' + g * interval '1 minute', g % 2 = 0, "
                 "decode(lpad(to_hex(g), 8, '0'), 'hex'), case when g % 3 = 0 then null when g % 3 = 1 then '' "
                 "else repeat('x', g % 50) end from generate_series(1, %1) g; "
                 "create or replace function rd_lento(p bigint) returns bigint language plpgsql volatile as "
                 "$$ begin perform pg_sleep(0.0005); return p; end $$; "
                 "drop table if exists rd_log; create table rd_log (n int)")
                 .arg(kCursorRows));
    }

    std::unique_ptr<db::Query> list(const QString& columns = QStringLiteral("id, nome, valor"))
    {
        auto q = std::make_unique<db::Query>(QStringLiteral("Q_Lista"));
        q->readOnReader = true;
        q->setSql(QStringLiteral("select %1 from rd_item order by id").arg(columns));
        q->open();
        return q;
    }

    // Edits the current row and saves it through the cached updates.
    static void save(db::Query& q, const QStringList& names, const QVariantList& values)
    {
        q.edit();
        q.setFieldValues(names, values);
        q.post();
        q.applyUpdates();
        q.commitUpdates();
    }
};

TEST_F(ReaderCursor, TheNextStatementDoesNotWaitForTheRestAndTheListReadsToItsEnd)
{
    exec(QStringLiteral("set statement_timeout = '1s'"));
    auto q = list(QStringLiteral("rd_lento(id) id, nome"));
    ASSERT_FALSE(q->allFetched());
    ASSERT_NE(conn->reader(), nullptr);
    EXPECT_NE(conn->reader()->backendPid(), conn->backendPid());

    // the rest (about 1.5 s of the server's work) is not computed for the connection's next statements
    conn->exec(QStringLiteral("insert into rd_log values (1)"));
    conn->exec(QStringLiteral("update rd_item set nome = 'gravado' where id = 2500"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("select count(*) from rd_log")), QStringLiteral("1"));
    EXPECT_FALSE(database->inTransaction());

    // the open list reads what was committed when it opened, in its order
    qint64 expected = 1;
    for (q->first(); !q->eof(); q->next(), ++expected) {
        ASSERT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), expected);
        if (expected == 2500)
            EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("item 2500"));
    }
    EXPECT_EQ(expected - 1, kCursorRows);
    exec(QStringLiteral("reset statement_timeout"));

    // read again, it sees the saved row
    q->close();
    q->setSql(QStringLiteral("select id, nome from rd_item order by id"));
    q->open();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2500));
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("gravado"));
}

// A list on the reader runs with the connection's role as it is when the list opens: read again after the
// connection changed it, it runs with the new one; opened again when the connection sent nothing since, it
// does not ask the connection for it.
TEST_F(ReaderCursor, EachOpenRunsWithTheRoleTheConnectionHasThen)
{
    db::Query q(QStringLiteral("Q_Sessao"));
    q.readOnReader = true;
    q.setSql(QStringLiteral("select current_user usuario, g id from generate_series(1, 300) g order by g"));
    const QString owner = value(QStringLiteral("select session_user"));
    const struct {
        const char* statement; // on the connection, before the list opens
        const char* usuario;   // empty: the session's own user
    } steps[] = {
        {"select 1", ""},
        {"set role talmo_user", "talmo_user"},
        {"select 2", "talmo_user"},
        {"reset role", ""},
        {"begin; set role talmo_user; rollback", ""},
        {"begin; set role talmo_user; commit", "talmo_user"},
    };
    for (const auto& step : steps) {
        exec(QString::fromLatin1(step.statement));
        q.close();
        q.open();
        ASSERT_NE(conn->reader(), nullptr);
        EXPECT_EQ(q.fieldByName(QStringLiteral("USUARIO")).asString(),
                  *step.usuario ? QString::fromLatin1(step.usuario) : owner)
            << step.statement;
    }

    // opened again with nothing sent on the connection: one request fewer than after a statement there
    const auto openAgain = [&] {
        const db::Traffic before = db::traffic(*conn);
        q.close();
        q.open();
        return db::traffic(*conn).statements - before.statements;
    };
    exec(QStringLiteral("select 1"));
    const quint64 afterAStatement = openAgain();
    const quint64 afterNothing = openAgain();
    EXPECT_EQ(afterNothing + 1, afterAStatement);
    EXPECT_EQ(q.fieldByName(QStringLiteral("USUARIO")).asString(), QStringLiteral("talmo_user"));
}

// The custom settings the reader takes (made with set_config, which the server does not list in pg_settings)
// are the connection's as they are when the list opens, made by a statement or inside a function, undone by a
// rollback; a setting not named stays the connection's own.
TEST_F(ReaderCursor, EachOpenRunsWithTheNamedSettingsTheConnectionHasThen)
{
    const QStringList kept = db::Connection::readerSettings();
    db::Connection::setReaderSettings({QStringLiteral("rd.empresa"), QStringLiteral("rd.usuario")});
    const auto restore = qScopeGuard([&] { db::Connection::setReaderSettings(kept); });
    db::Query q(QStringLiteral("Q_Sessao"));
    q.readOnReader = true;
    q.setSql(QStringLiteral("select coalesce(current_setting('rd.empresa', true), '-') empresa, "
                            "coalesce(current_setting('rd.usuario', true), '-') usuario, "
                            "coalesce(current_setting('rd.outra', true), '-') outra, g id "
                            "from generate_series(1, 300) g order by g"));
    const struct {
        const char* statement; // on the connection, before the list opens
        const char* empresa;
        const char* usuario;
    } steps[] = {
        {"select 1", "-", "-"},
        {"select set_config('rd.empresa', '7', false), set_config('rd.outra', 'x', false)", "7", "-"},
        {"do $$ begin perform set_config('rd.empresa', '8', false); "
         "perform set_config('rd.usuario', 'ana', false); end $$",
         "8", "ana"},
        {"begin; select set_config('rd.empresa', '9', false); rollback", "8", "ana"},
        {"select set_config('rd.empresa', '', false)", "", "ana"},
    };
    for (const auto& step : steps) {
        exec(QString::fromLatin1(step.statement));
        q.close();
        q.open();
        ASSERT_FALSE(q.allFetched());
        EXPECT_EQ(q.fieldByName(QStringLiteral("EMPRESA")).asString(), QString::fromLatin1(step.empresa))
            << step.statement;
        EXPECT_EQ(q.fieldByName(QStringLiteral("USUARIO")).asString(), QString::fromLatin1(step.usuario))
            << step.statement;
        EXPECT_EQ(q.fieldByName(QStringLiteral("OUTRA")).asString(), QStringLiteral("-")) << step.statement;
    }
}

// Lists opened again and again on the reader (the server parses each statement once): every open gives
// the rows of its own values; two lists of one statement are open side by side; more statements than the
// reader keeps; a table changed between two opens; a statement the server refuses, beside an open list.
TEST_F(ReaderCursor, ListsOpenedAgainGiveTheRowsOfTheirOwnValues)
{
    const auto list = [](const QString& sql) {
        auto q = std::make_unique<db::Query>(QStringLiteral("Q_Lista"));
        q->readOnReader = true;
        q->setSql(sql);
        return q;
    };
    const auto ids = [](db::Query& q, int count) {
        QStringList out;
        for (q.first(); !q.eof() && out.size() < count; q.next())
            out << q.fieldByName(QStringLiteral("ID")).asString();
        return out.join(u',');
    };
    auto q = list(QStringLiteral("select id, nome from rd_item where id > :MINIMO order by id"));
    const struct {
        QVariant minimo;
        const char* first;
    } opens[] = {{10, "11,12,13"}, {2990, "2991,2992,2993"}, {10, "11,12,13"}, {QStringLiteral("20"), "21,22,23"},
                 {2999, "3000"}, {0.5, "1,2,3"}};
    for (const auto& o : opens) {
        q->close();
        q->paramByName(QStringLiteral("MINIMO")).setValue(o.minimo);
        q->open();
        EXPECT_EQ(ids(*q, 3), QLatin1String(o.first)) << o.minimo.toString().toStdString();
    }

    // the same statement twice at once, read by turns to their ends
    auto other = list(q->sqlText());
    q->close();
    q->paramByName(QStringLiteral("MINIMO")).setValue(0);
    q->open();
    other->paramByName(QStringLiteral("MINIMO")).setValue(1000);
    other->open();
    ASSERT_FALSE(q->allFetched());
    ASSERT_FALSE(other->allFetched());
    qint64 a = 0, b = 1000;
    for (q->first(), other->first(); !q->eof() || !other->eof(); q->next(), other->next()) {
        if (!q->eof())
            ASSERT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), ++a);
        if (!other->eof())
            ASSERT_EQ(other->fieldByName(QStringLiteral("ID")).asInteger(), ++b);
    }
    EXPECT_EQ(a, kCursorRows);
    EXPECT_EQ(b, kCursorRows);
    other.reset();

    // more statements than the reader keeps prepared, then the first again
    for (int n = 1; n <= 20; ++n) {
        auto each = list(QStringLiteral("select id, %1 n from rd_item where id <= %1 order by id").arg(n));
        each->open();
        EXPECT_EQ(each->recordCount(), n);
        EXPECT_EQ(each->fieldByName(QStringLiteral("N")).asInteger(), n);
    }
    q->close();
    q->paramByName(QStringLiteral("MINIMO")).setValue(2997);
    q->open();
    EXPECT_EQ(ids(*q, 5), QStringLiteral("2998,2999,3000"));

    // a column added between two opens of every column
    auto all = list(QStringLiteral("select * from rd_item where id <= 2 order by id"));
    all->open();
    EXPECT_EQ(all->findField(QStringLiteral("EXTRA")), nullptr);
    all->close();
    q->close();
    exec(QStringLiteral("alter table rd_item add column extra integer default 7"));
    all->open();
    ASSERT_NE(all->findField(QStringLiteral("EXTRA")), nullptr);
    EXPECT_EQ(all->fieldByName(QStringLiteral("EXTRA")).asInteger(), 7);

    // refused beside an open list: a clear error, the open list reads on
    auto bad = list(QStringLiteral("select id, 1 / (id - id) from rd_item order by id"));
    auto typo = list(QStringLiteral("select id from rd_item_que_nao_existe order by id"));
    q->open();
    for (db::Query* refused : {bad.get(), typo.get()})
        EXPECT_THROW(refused->open(), db::DatabaseError);
    EXPECT_EQ(ids(*q, 5), QStringLiteral("2998,2999,3000"));
    q->close();
    EXPECT_THROW(typo->open(), db::DatabaseError);
    q->open();
    EXPECT_EQ(q->recordCount(), 3);
}

TEST_F(ReaderCursor, InsideATransactionOfTheCallerTheListIsReadOnTheConnection)
{
    database->startTransaction();
    conn->exec(QStringLiteral("update rd_item set nome = 'ainda não gravado' where id = 1"));
    auto q = list();
    EXPECT_TRUE(q->allFetched());
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("ainda não gravado"));
    database->rollback();
}

// Every type the layer converts, null and empty texts, repeated and unique texts, more columns than one
// stride of the store: each value of a list read to its end is the server's.
TEST_F(ReaderCursor, ARowReadToTheEndGivesTheValuesTheServerSent)
{
    QStringList columns{QStringLiteral("id"),     QStringLiteral("nome"),   QStringLiteral("valor"),
                        QStringLiteral("cidade"), QStringLiteral("quando"), QStringLiteral("momento"),
                        QStringLiteral("ativo"),  QStringLiteral("dados"),  QStringLiteral("nota")};
    for (int i = 0; i < 30; ++i) // past the first offsets of a row
        columns << QStringLiteral("case when mod(id, %1) = 0 then null else id + %1 end c%1").arg(i + 2);
    auto q = list(columns.join(QStringLiteral(", ")));
    ASSERT_EQ(q->recordCount(), kCursorRows);
    ASSERT_TRUE(q->allFetched());
    const int checked[] = {1, 2, 3, 99, 100, 101, 1500, 2999, 3000};
    for (int g : checked) {
        SCOPED_TRACE(g);
        q->setRecNo(g);
        auto f = [&](const char* name) { return q->fieldByName(QLatin1String(name)); };
        EXPECT_EQ(f("ID").asInteger(), g);
        EXPECT_EQ(f("NOME").asString(), QStringLiteral("item %1").arg(g));
        EXPECT_EQ(f("VALOR").asDecimal().toString(), db::Decimal::fromUnits(qint64(g) * 25, 2).toString());
        EXPECT_EQ(f("CIDADE").asString(), QStringLiteral("CIDADE %1").arg(g % 7));
        EXPECT_EQ(f("QUANDO").asDateTime().date(), QDate(2024, 1, 1).addDays(g));
        EXPECT_EQ(f("MOMENTO").asDateTime(), QDateTime(QDate(2024, 1, 1), QTime(8, 30)).addSecs(60 * g));
        EXPECT_EQ(f("ATIVO").asBoolean(), g % 2 == 0);
        EXPECT_EQ(f("DADOS").value().toByteArray().toHex(), QByteArray::number(g, 16).rightJustified(8, '0'));
        if (g % 3 == 2)
            EXPECT_EQ(f("NOTA").asString(), QString(g % 50, u'x'));
        else
            EXPECT_TRUE(f("NOTA").isNull());
        for (int i = 0; i < 30; ++i) {
            const db::Field& c = q->fieldByName(QStringLiteral("C%1").arg(i + 2));
            if (g % (i + 2) == 0)
                EXPECT_TRUE(c.isNull()) << i;
            else
                EXPECT_EQ(c.asInteger(), g + i + 2) << i;
        }
    }
}

TEST_F(ReaderCursor, ALongListReadToItsEndIsEditedAndAppliedAndSearchedPastTheFirstScreen)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_Lista"));
    db::UpdateSql upd(QStringLiteral("UPD_Lista"));
    upd.modifySql = QStringList{QStringLiteral("update rd_item set nome = :NOME, valor = :VALOR where id = :OLD_ID")};
    q->readOnReader = true;
    q->setCachedUpdates(true);
    q->updateObject = &upd;
    q->setSql(QStringLiteral("select id, nome, valor, cidade from rd_item order by id"));
    q->open();
    ASSERT_FALSE(q->allFetched());

    // a save of an edited row does not read the rest of the list
    q->setRecNo(10);
    const int read = q->fetchedCount();
    save(*q, {QStringLiteral("NOME")}, {QStringLiteral("primeiro")});
    EXPECT_EQ(q->fetchedCount(), read);
    EXPECT_FALSE(q->allFetched());
    EXPECT_EQ(tests::queryValue(QStringLiteral("select nome from rd_item where id = 10")), QStringLiteral("primeiro"));

    // look-ups and locates reach rows the open did not read
    EXPECT_EQ(q->lookup(QStringLiteral("ID"), 2900, QStringLiteral("NOME")).toString(), QStringLiteral("item 2900"));
    EXPECT_EQ(q->recNo(), 10);
    ASSERT_TRUE(q->locate(QStringLiteral("CIDADE;VALOR"), QVariantList{QStringLiteral("CIDADE 3"), 601}));
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 2404);

    ASSERT_EQ(q->recordCount(), kCursorRows);
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2750));
    save(*q, {QStringLiteral("NOME"), QStringLiteral("VALOR")}, {QStringLiteral("alterado"), QStringLiteral("12.34")});
    EXPECT_EQ(tests::queryValue(QStringLiteral("select nome || ' ' || valor from rd_item where id = 2750")),
              QStringLiteral("alterado 12.34"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("select count(*) from rd_item where nome = 'item ' || id")),
              QString::number(kCursorRows - 2));
    EXPECT_EQ(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("alterado"));
    q->last();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), kCursorRows);
}

TEST_F(ReaderCursor, TheServerEndingTheReaderGivesAClearErrorAndLosesNothingWritten)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_Lista"));
    db::UpdateSql upd(QStringLiteral("UPD_Lista"));
    upd.modifySql = QStringList{QStringLiteral("update rd_item set nome = :NOME where id = :OLD_ID")};
    q->readOnReader = true;
    q->setCachedUpdates(true);
    q->updateObject = &upd;
    q->setSql(QStringLiteral("select id, nome from rd_item order by id"));
    q->open();
    ASSERT_FALSE(q->allFetched());
    const int read = q->fetchedCount();
    q->setRecNo(5);
    q->edit();
    q->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("digitado"));
    q->post();

    ASSERT_NE(conn->reader(), nullptr);
    const int pid = conn->reader()->backendPid();
    conn->exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    for (int i = 0; i < 2; ++i) { // and again: the list stays as it was
        try {
            q->last();
            FAIL() << "the rest of the rows were read from an ended session";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("The server ended the session")))
                << e.message().toStdString();
            EXPECT_EQ(e.sqlState(), QStringLiteral("08006"));
        }
        EXPECT_EQ(q->fetchedCount(), read);
    }

    // the connection and the edit are untouched: the save writes it
    EXPECT_EQ(value(QStringLiteral("select 1")), QStringLiteral("1"));
    ASSERT_TRUE(q->updatesPending());
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(tests::queryValue(QStringLiteral("select nome from rd_item where id = 5")), QStringLiteral("digitado"));

    // read again, on a new session, every row comes
    q->close();
    q->open();
    EXPECT_EQ(q->recordCount(), kCursorRows);
    EXPECT_NE(conn->reader()->backendPid(), pid);
}

} // namespace

// A list of keys and own columns whose other columns come by key for each part read: on the reader, on the
// connection, and inside a caller's transaction (no cursor); the page statement prepared once per session.
TEST_F(ReaderCursor, EachPartReadTakesItsValuesByKeyInTheCursorsSessionFromAStatementPreparedOnce)
{
    exec(QStringLiteral("drop table if exists rd_valor; create table rd_valor (id bigint primary key, rotulo text); "
                        "insert into rd_valor select g, 'valor ' || g from generate_series(1, 3000) g where g <> 7"));
    const auto prepared = [](db::Connection& c) {
        return c.exec(QStringLiteral("select count(*) from pg_prepared_statements where statement like '%rd_valor%'"))
            .value(0, 0)
            .toInt();
    };
    for (const int caso : {0, 1, 2}) { // reader, connection, transaction
        SCOPED_TRACE(caso);
        db::Query q(QStringLiteral("Q_Partes"));
        q.readOnReader = caso == 0;
        q.setSql(QStringLiteral("select id, nome, :SUFIXO sufixo from rd_item where id <= :ATE order by id desc"));
        q.paramByName(QStringLiteral("ATE")).setValue(250);
        q.paramByName(QStringLiteral("SUFIXO")).setValue(QStringLiteral("!"));
        q.setPageValues(QStringLiteral("ID"), {QStringLiteral("select rotulo || :SUFIXO marcado, rotulo, id from "
                                                              "rd_valor where id = any (cast(:PAGE_KEYS as bigint[]))")});
        if (caso == 2)
            database->startTransaction();
        for (int vez = 0; vez < 2; ++vez) {
            q.open();
            EXPECT_EQ(q.fetchedCount(), caso == 2 ? 250 : db::Query::kFirstRows);
            QStringList nomes;
            for (const db::Field* f : q.fields())
                nomes << f->fieldName().toLower();
            EXPECT_EQ(nomes, (QStringList{"id", "nome", "sufixo", "marcado", "rotulo"}));
            EXPECT_TRUE(q.isPageColumn(QStringLiteral("ROTULO")));
            EXPECT_FALSE(q.isPageColumn(QStringLiteral("NOME")));
            qint64 esperado = 250;
            for (q.first(); !q.eof(); q.next(), --esperado) {
                const qint64 id = q.fieldByName(QStringLiteral("ID")).asLargeInt();
                ASSERT_EQ(id, esperado);
                // a key the page statement does not return: its columns null
                const QString rotulo = id == 7 ? QString() : QStringLiteral("valor %1").arg(id);
                EXPECT_EQ(q.fieldByName(QStringLiteral("ROTULO")).asString(), rotulo) << id;
                EXPECT_EQ(q.fieldByName(QStringLiteral("MARCADO")).isNull(), id == 7) << id;
                if (id != 7)
                    EXPECT_EQ(q.fieldByName(QStringLiteral("MARCADO")).asString(), rotulo + u'!');
            }
            EXPECT_EQ(esperado, 0);
            q.close();
        }
        if (caso == 2)
            database->rollback();
        if (caso == 0) {
            ASSERT_NE(conn->reader(), nullptr);
            EXPECT_EQ(prepared(*conn->reader()), 1);
            EXPECT_EQ(prepared(*conn), 0);
        }
        if (caso == 1)
            EXPECT_EQ(prepared(*conn), 1);
    }
}
