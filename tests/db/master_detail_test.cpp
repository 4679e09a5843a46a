#include "db_fixture.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"

namespace {

class MasterDetail : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("drop table if exists md_item, md_cte; create table md_cte (id_cte bigint primary key, numero integer); "
             "create table md_item (id_cte bigint, seq integer, descricao varchar(20)); "
             "insert into md_cte values (1, 100), (2, 200), (3, 300); "
             "insert into md_item values (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c')");
        master.setSql("select * from md_cte order by id_cte");
        detail.setSql("select * from md_item where id_cte = :ID_CTE order by seq");
    }
    void TearDown() override
    {
        detail.close();
        master.close();
        DbTest::TearDown();
    }
    db::Query master{"Q_Cte"};
    db::Query detail{"Q_Item"};
};

TEST_F(MasterDetail, DetailFollowsTheMastersCurrentRecord)
{
    db::DataSource dsMaster("DS_Cte", &master);
    detail.setDataSource(&dsMaster);
    int opens = 0;
    detail.afterOpen = [&](db::Dataset&) { ++opens; };
    master.open();
    detail.open();
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.fieldByName("DESCRICAO").asString(), QStringLiteral("c"));
    master.next();
    EXPECT_TRUE(detail.isEmpty());
    const int before = opens;
    master.refresh(); // same key: no reopen
    EXPECT_EQ(opens, before);
    master.first();
    EXPECT_EQ(detail.recordCount(), 2);

    // a parameter given a value of its own keeps it
    detail.paramByName("ID_CTE").setAsInteger(2);
    detail.close();
    detail.open();
    master.first();
    EXPECT_EQ(detail.recordCount(), 1);
}

TEST_F(MasterDetail, ControlsDisabledOnTheMasterHoldTheDetailBack)
{
    db::DataSource dsMaster("DS_Cte", &master);
    detail.setDataSource(&dsMaster);
    master.open();
    detail.open();
    master.disableControls();
    master.next();
    EXPECT_EQ(detail.recordCount(), 2);
    master.enableControls();
    EXPECT_EQ(detail.recordCount(), 1);
}

TEST_F(MasterDetail, DetailOutlivingItsMasterSourceIsSafe)
{
    {
        db::DataSource dsMaster("DS_Cte", &master);
        detail.setDataSource(&dsMaster);
        master.open();
        detail.open();
    }
    EXPECT_EQ(detail.dataSource(), nullptr);
    master.next();
    EXPECT_EQ(detail.recordCount(), 2);
}

} // namespace
