/*
 * Pins down the order of dataset events, the state changes and the field rules of db::Dataset on
 * in-memory db::MemTable tables, so no server is needed. In the fixture, handlers write event
 * names to a shared log; a test performs a step and then calls take(), which returns the log and
 * empties it, so the next check sees only newer events. The DatasetFields tests build their own
 * tables to cover calculated and lookup fields, filtering, and recovery when a callback throws.
 */
#include "platform/db/errors.h"
#include "platform/db/mem_table.h"
#include <gtest/gtest.h>

namespace {

class DatasetEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.addField(QStringLiteral("ID"), db::FieldType::Integer);
        t.addField(QStringLiteral("NOME"), db::FieldType::String, 20);
        using E = db::Dataset::Event db::Dataset::*;
        // Pointers to members let one loop attach the same kind of handler to every listed event.
        const std::pair<E, const char*> events[] = {
            {&db::Dataset::beforeOpen, "beforeOpen"},     {&db::Dataset::afterOpen, "afterOpen"},
            {&db::Dataset::beforeClose, "beforeClose"},   {&db::Dataset::afterClose, "afterClose"},
            {&db::Dataset::beforeInsert, "beforeInsert"}, {&db::Dataset::afterInsert, "afterInsert"},
            {&db::Dataset::beforeEdit, "beforeEdit"},     {&db::Dataset::afterEdit, "afterEdit"},
            {&db::Dataset::beforePost, "beforePost"},     {&db::Dataset::afterPost, "afterPost"},
            {&db::Dataset::beforeCancel, "beforeCancel"}, {&db::Dataset::afterCancel, "afterCancel"},
            {&db::Dataset::beforeDelete, "beforeDelete"}, {&db::Dataset::afterDelete, "afterDelete"},
            {&db::Dataset::beforeScroll, "beforeScroll"}, {&db::Dataset::afterScroll, "afterScroll"}};
        for (auto [member, n] : events)
            t.*member = [this, n = QString::fromLatin1(n)](db::Dataset&) { log << n; };
        // Kept out of the loop because it also fills ID, which lets the tests show that values set
        // here do not count as user changes.
        t.onNewRecord = [this](db::Dataset& ds) {
            log << "onNewRecord";
            ds.fieldByName("ID").setAsInteger(++lastId);
        };
    }
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    db::MemTable t{QStringLiteral("T")};
    QStringList log;
    int lastId = 0;
};

TEST_F(DatasetEvents, OrderOfOpenInsertPostEditCancelDeleteClose)
{
    t.open();
    EXPECT_EQ(take(), (QStringList{"beforeOpen", "afterOpen"})); // empty: no scroll
    t.insert();
    // beforeInsert comes before beforeScroll, and onNewRecord runs before both "after" events, so
    // those handlers already see the default values.
    EXPECT_EQ(take(), (QStringList{"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}));
    t.fieldByName("NOME").setAsString("a");
    t.post();
    // Posting does not move the cursor, so no scroll events appear.
    EXPECT_EQ(take(), (QStringList{"beforePost", "afterPost"}));
    t.edit();
    EXPECT_EQ(take(), (QStringList{"beforeEdit", "afterEdit"}));
    t.cancel();
    EXPECT_EQ(take(), (QStringList{"beforeCancel", "afterCancel"}));
    t.del();
    // Deleting the only record still scrolls; beforeScroll fires inside the delete pair and
    // afterScroll closes the sequence.
    EXPECT_EQ(take(), (QStringList{"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}));
    t.close();
    EXPECT_EQ(take(), (QStringList{"beforeClose", "afterClose"}));
}

TEST_F(DatasetEvents, MovingPostsAChangedRecordAndCancelsAnUntouchedInsert)
{
    t.open();
    t.append();
    t.fieldByName("NOME").setAsString("a");
    take();
    // Moving away posts the changed record in full before the scroll begins.
    t.first();
    EXPECT_EQ(take(), (QStringList{"beforePost", "afterPost", "beforeScroll", "afterScroll"}));
    EXPECT_EQ(t.recordCount(), 1);
    t.append(); // onNewRecord alone does not count as a change
    take();
    t.first();
    EXPECT_EQ(take(), (QStringList{"beforeCancel", "afterCancel", "beforeScroll", "afterScroll"}));
    EXPECT_EQ(t.recordCount(), 1);
    t.edit(); // an edit without changes is cancelled too
    take();
    // With a single record this next() reaches the end. That arrival still fires afterScroll; the
    // following call moves nowhere and stops after beforeScroll.
    t.next();
    EXPECT_EQ(take(), (QStringList{"beforeCancel", "afterCancel", "beforeScroll", "afterScroll"}));
    t.next(); // already at the end
    EXPECT_EQ(take(), QStringList{"beforeScroll"});
}

TEST_F(DatasetEvents, EditOfAnEmptyDatasetInsertsAndDeleteInInsertStateCancels)
{
    t.open();
    take();
    t.edit();
    EXPECT_EQ(t.state(), db::DatasetState::Insert);
    EXPECT_EQ(take().first(), QStringLiteral("beforeInsert"));
    // Deleting a record that was never posted just cancels the insert, so no delete events fire.
    t.del();
    EXPECT_EQ(take(), (QStringList{"beforeCancel", "afterCancel"}));
    // The cancelled insert left the table empty, so there is nothing to delete and del() throws.
    EXPECT_THROW(t.del(), db::DatabaseError);
}

TEST_F(DatasetEvents, ValidateRunsBeforeChangeAndCanRefuseTheValue)
{
    db::Field& nome = t.fieldByName("NOME");
    // The handler already reads the new value through the field. Throwing puts the old value back,
    // so "ok" survives the attempt with "bad" and onChange is not called.
    nome.onValidate = [this](db::Field& f) {
        log << "validate:" + f.asString();
        if (f.asString() == "bad")
            throw db::DatabaseError("recusado");
    };
    nome.onChange = [this](db::Field& f) { log << "change:" + f.asString(); };
    t.open();
    t.append();
    take();
    nome.setAsString("ok");
    EXPECT_EQ(take(), (QStringList{"validate:ok", "change:ok"}));
    EXPECT_THROW(nome.setAsString("bad"), db::DatabaseError);
    EXPECT_EQ(take(), QStringList{"validate:bad"});
    EXPECT_EQ(nome.asString(), QStringLiteral("ok"));
}

TEST_F(DatasetEvents, RequiredFieldStopsThePost)
{
    t.fieldByName("NOME").required = true;
    t.fieldByName("NOME").displayLabel = "Nome";
    t.open();
    t.append();
    try {
        t.post();
        FAIL();
    } catch (const db::DatabaseError& e) {
        // The message uses displayLabel, not the field name NOME.
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Nome' must have a value"));
    }
    // The refused post keeps the record in Insert state, so the value can be filled in and post()
    // called again.
    EXPECT_EQ(t.state(), db::DatasetState::Insert);
    t.fieldByName("NOME").setAsString("x");
    t.post();
    EXPECT_EQ(t.recordCount(), 1);
}

TEST(DatasetFields, CalculatedLookupAndFilteredRecords)
{
    db::MemTable cidades;
    cidades.addField("CODIGO", db::FieldType::Integer);
    cidades.addField("NOME", db::FieldType::String, 30);
    cidades.open();
    // Only codes 1 and 2 exist; the third record below points to code 3 to cover a lookup without
    // a match.
    for (auto [c, n] : {std::pair{1, "Curitiba"}, std::pair{2, "Londrina"}}) {
        cidades.append();
        cidades.fieldByName("CODIGO").setAsInteger(c);
        cidades.fieldByName("NOME").setAsString(n);
        cidades.post();
    }

    db::MemTable t;
    t.addField("QTD", db::FieldType::Integer);
    t.addField("PRECO", db::FieldType::Float);
    t.addField("ID_CIDADE", db::FieldType::Integer);
    t.addField("TOTAL", db::FieldType::Float, 0, db::FieldKind::Calculated);
    // The lookup finds the record in cidades whose CODIGO equals this record's ID_CIDADE and shows
    // its NOME. The field keeps a pointer to cidades, which is declared before t and so outlives
    // it.
    db::Field& cidade = t.addField("CIDADE", db::FieldType::String, 30, db::FieldKind::Lookup);
    cidade.keyFields = "ID_CIDADE";
    cidade.lookupDataSet = &cidades;
    cidade.lookupKeyFields = "CODIGO";
    cidade.lookupResultField = "NOME";
    QList<db::DatasetState> statesSeen;
    // Notes the state during each calculation; it must be CalcFields there and back to Browse
    // afterwards.
    t.onCalcFields = [&](db::Dataset& ds) {
        statesSeen << ds.state();
        ds.fieldByName("TOTAL").setAsFloat(ds.fieldByName("QTD").asFloat() * ds.fieldByName("PRECO").asFloat());
    };
    t.open();
    // The totals are 2 × 1.5 = 3, 1 × 10 = 10 and 3 × 0.5 = 1.5.
    for (auto [q, p, c] : {std::tuple{2, 1.5, 1}, std::tuple{1, 10.0, 2}, std::tuple{3, 0.5, 3}}) {
        t.append();
        t.fieldByName("QTD").setAsInteger(q);
        t.fieldByName("PRECO").setAsFloat(p);
        t.fieldByName("ID_CIDADE").setAsInteger(c);
        t.post();
    }
    t.first();
    EXPECT_DOUBLE_EQ(t.fieldByName("TOTAL").asFloat(), 3.0);
    EXPECT_EQ(t.fieldByName("cidade").asString(), QStringLiteral("Curitiba"));
    ASSERT_FALSE(statesSeen.isEmpty());
    EXPECT_EQ(statesSeen.last(), db::DatasetState::CalcFields);
    EXPECT_EQ(t.state(), db::DatasetState::Browse);
    t.edit();
    t.fieldByName("QTD").setAsInteger(4);
    // QTD went from 2 to 4, so 4 × 1.5 = 6 before the record is even posted.
    EXPECT_DOUBLE_EQ(t.fieldByName("TOTAL").asFloat(), 6.0); // recalculated on each change
    t.post();
    t.last();
    EXPECT_TRUE(t.fieldByName("CIDADE").isNull());

    // The filter reads a calculated field, so TOTAL must be computed for each record before the
    // filter sees it. With totals 6, 10 and 1.5, the last record drops out.
    t.onFilterRecord = [](db::Dataset& ds, bool& accept) { accept = ds.fieldByName("TOTAL").asFloat() > 2; };
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 2);
    QStringList totals;
    for (t.first(); !t.eof(); t.next())
        totals << t.fieldByName("TOTAL").asString();
    EXPECT_EQ(totals.join(' '), QStringLiteral("6 10"));
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 3);
}

TEST(DatasetFields, FailingCalculationOrFilterLeavesStateAndCurrentRecordAsTheyWere)
{
    db::MemTable t;
    t.addField("QTD", db::FieldType::Integer);
    t.addField("DOBRO", db::FieldType::Integer, 0, db::FieldKind::Calculated);
    // Captured by reference, so the records load normally and the calculation starts failing only
    // when the test says so.
    bool failCalc = false;
    t.onCalcFields = [&](db::Dataset& ds) {
        if (failCalc)
            throw db::DatabaseError("cálculo recusado");
        ds.fieldByName("DOBRO").setAsInteger(2 * ds.fieldByName("QTD").asInteger());
    };
    t.open();
    for (int q : {1, 2, 3}) {
        t.append();
        t.fieldByName("QTD").setAsInteger(q);
        t.post();
    }
    t.first();

    failCalc = true;
    t.edit();
    // The error from the calculation comes out of the setter, and the state must return to Edit
    // instead of staying in CalcFields.
    EXPECT_THROW(t.fieldByName("QTD").setAsInteger(5), db::DatabaseError);
    EXPECT_EQ(t.state(), db::DatasetState::Edit);
    // Runs while failCalc is still set, so cancelling has to succeed even though a calculation
    // would throw.
    t.cancel();
    failCalc = false;

    // The filter fails on the second record it looks at; reads go on to the current record.
    t.onFilterRecord = [](db::Dataset& ds, bool& accept) {
        if (ds.fieldByName("QTD").asInteger() == 2)
            throw db::DatabaseError("filtro recusado");
        accept = true;
    };
    // The scan accepts QTD 1 and throws on QTD 2, with another record loaded than the current one.
    EXPECT_THROW(t.setFiltered(true), db::DatabaseError);
    EXPECT_EQ(t.state(), db::DatasetState::Browse);
    EXPECT_EQ(t.fieldByName("QTD").asInteger(), 1);
    // Both fields must belong to the first record again: QTD 1, and DOBRO 2 × 1 = 2, not the 4 of
    // the record that failed.
    EXPECT_EQ(t.fieldByName("DOBRO").asInteger(), 2);
}

} // namespace
