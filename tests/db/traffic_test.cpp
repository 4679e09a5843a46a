#include "db_fixture.h"
#include "platform/db/query.h"
#include "platform/db/traffic.h"
#include "platform/db/transaction.h"

namespace {

class Traffic : public DbTest { };

TEST_F(Traffic, StatementsAndFetchesAreCountedAsTheyReachTheServer)
{
    // a new session has sent its set-up only, whatever handle it was given
    for (int i = 0; i < 3; ++i) {
        db::Connection fresh(tests::conninfo());
        EXPECT_EQ(db::traffic(fresh).statements, 1u);
        EXPECT_EQ(db::traffic(fresh).fetches, 0u);
        fresh.exec(QStringLiteral("select 1"));
        fresh.exec(QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY")); // answered by the layer
        EXPECT_EQ(db::traffic(fresh).statements, 2u);
    }

    exec(QStringLiteral("drop table if exists tr_item; create table tr_item (id bigint primary key);"
                        "insert into tr_item select generate_series(1, 3000)"));
    const db::Traffic antes = db::traffic(*conn);
    {
        db::Transaction t(*conn);
        conn->exec(QStringLiteral("select count(*) from tr_item"));
        t.commit();
    }
    // BEGIN, the statement, COMMIT
    EXPECT_EQ(db::traffic(*conn).statements - antes.statements, 3u);

    // a list read on demand: its cursor's statements, then one fetch per part read
    const db::Traffic abertura = db::traffic(*conn);
    db::Query q(QStringLiteral("Q_Itens"));
    q.setSql(QStringLiteral("select id from tr_item order by id"));
    q.open();
    const db::Traffic aberta = db::traffic(*conn);
    EXPECT_GE(aberta.fetches - abertura.fetches, 1u);
    EXPECT_GE(aberta.statements - abertura.statements, 1u);
    ASSERT_FALSE(q.allFetched());
    q.last();
    EXPECT_TRUE(q.allFetched());
    EXPECT_GT(db::traffic(*conn).fetches, aberta.fetches);
    EXPECT_EQ(db::traffic(*conn).roundTrips(), db::traffic(*conn).statements + db::traffic(*conn).fetches);
    exec(QStringLiteral("drop table tr_item"));
}

} // namespace
