/*
 * Ties a detail query to a master query through a DataSource and checks when the detail is read
 * again. The source watches the master, and the detail fills its :ID_CTE from the master's current
 * row, so a move on the master changes the detail's rows. The fixture owns both queries, while
 * each test makes its own source. The last test uses a separate query and a link to check what a
 * control shows after an open handler has set a format.
 */
#include "db_fixture.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"

namespace {

class MasterDetail : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Master 1 has two items, master 2 one and master 3 none, so the detail's record count
        // tells which master row it was read for.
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
    // The master is back on key 1, which has two items; the count of 1 shows the detail still runs
    // with the assigned 2.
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
    // The master already stands on key 2, but the detail keeps the rows of key 1 until
    // enableControls passes the move on.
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
    // The source died with the block and cleared the detail's pointer to it, so the next move on
    // the master leaves the two rows of key 1 in place.
    EXPECT_EQ(detail.dataSource(), nullptr);
    master.next();
    EXPECT_EQ(detail.recordCount(), 2);
}

} // namespace

namespace {

// A control's link: the text of a field each time it is told to show the row again.
struct TextLink : db::DataLink {
    db::DataSource* source = nullptr;
    QString field;
    QString shown;
    void show()
    {
        db::Dataset* ds = source->dataSet();
        shown = ds && ds->active() && !ds->isEmpty() ? ds->fieldByName(field).displayText() : QString();
    }
    void activeChanged() override { show(); }
    void dataSetChanged() override { show(); }
};

TEST_F(MasterDetail, AFormatTheOpenHandlerSetsShowsOnTheFirstOpen)
{
    exec("drop table if exists md_nota; create table md_nota (valor_total numeric(15,2)); "
         "insert into md_nota values (15250)");
    db::Query q{"Q_NFe"};
    q.setSql("select valor_total from md_nota");
    db::DataSource fonte("DS_NFe", &q);
    int mudancas = 0;
    fonte.onDataChange = [&](db::DataSource&, db::Field*) { ++mudancas; };
    TextLink valor;
    valor.source = &fonte;
    valor.field = "VALOR_TOTAL";
    fonte.addLink(&valor);
    q.afterOpen = [](db::Dataset& ds) { ds.fieldByName("VALOR_TOTAL").displayFormat = "#,0.00"; };
    q.open();
    EXPECT_EQ(valor.shown, QStringLiteral("15.250,00"));
    EXPECT_EQ(mudancas, 0) << "showing again is no change of data";
    // The link is declared after the source and dies before it, so it is taken out while both
    // still exist.
    fonte.removeLink(&valor);
    exec("drop table md_nota");
}

} // namespace
