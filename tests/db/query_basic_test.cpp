/*
 * Runs queries on a small PostgreSQL table and checks navigation, typed reads, parameters,
 * statements without a result, errors, and how long field objects live. The statement is set
 * first, parameters get their values by name, and open or execSql then sends it; setting another
 * statement closes the query, so it has to be opened again. Several tests hold field pointers
 * across reopens, because a field whose column comes back must remain the same object. The fixture
 * rebuilds the table before each test, so a test may change rows freely.
 */
#include "db_fixture.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"

namespace {

class QueryBasic : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Row 2 has no date and row 3 no value, which gives the null checks something to read. The
        // quantity equals the key in each row, so a self-join on it pairs every row with itself.
        exec("drop table if exists qb_item; create table qb_item (id_item bigint primary key, descricao varchar(40), "
             "valor numeric(15,2), data timestamp(0), qtd integer); "
             "insert into qb_item values (1, 'Um', 10.5, '2024-01-02 00:00', 1), (2, 'Dois', 20, null, 2), "
             "(3, 'Tres', null, '2024-03-04 10:20:30', 3)");
    }
};

TEST_F(QueryBasic, OpensNavigatesAndReadsTypedFieldsWithoutCase)
{
    db::Query q(QStringLiteral("Q_Item"), QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select * from qb_item where id_item >= :ID order by id_item"));
    q.paramByName(QStringLiteral("id")).setAsInteger(1);
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_ITEM")).asInteger(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Descricao")).asString(), QStringLiteral("Um"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).dataType(), db::FieldType::Numeric);
    // For a numeric column the size is its scale, 2 for numeric(15,2), while for a varchar it is
    // the declared length.
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).size(), 2);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 10.5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("descricao")).size(), 40);
    int seen = 0;
    qint64 sum = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++seen;
        sum += q.fieldByName(QStringLiteral("QTD")).asInteger();
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(sum, 6);
    // Stepping past the end sets eof but leaves the cursor on the last record, so the fields still
    // read row 3 and prior goes to row 2.
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("valor")).isNull());
    q.prior();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("data")).isNull());
    q.last();
    EXPECT_TRUE(q.eof());
    // findField answers an unknown name with null, whereas fieldByName throws, so only the first
    // suits a column that may be absent.
    EXPECT_EQ(q.findField(QStringLiteral("nope")), nullptr);
    try {
        q.fieldByName(QStringLiteral("XYZ"));
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Field 'XYZ' not found"))) << e.message().toStdString();
    }
}

TEST_F(QueryBasic, FieldsSurviveReopeningAndJoinsNameTheirSecondColumn)
{
    db::Query q;
    q.setSql(QStringLiteral("select a.id_item, a.descricao, b.id_item from qb_item a join qb_item b on b.qtd = a.qtd "
                            "order by 1"));
    q.open();
    db::Field* desc = &q.fieldByName(QStringLiteral("DESCRICAO"));
    desc->displayLabel = QStringLiteral("Descrição");
    // The join returns id_item twice; the second one gets the suffix _1 so that both can be
    // reached by name.
    ASSERT_NE(q.findField(QStringLiteral("ID_ITEM_1")), nullptr);
    q.last();
    q.refresh();
    // The refresh reads the rows again but keeps the position, here the last record.
    EXPECT_EQ(q.recNo(), 3);
    q.close();
    q.open();
    // Closing and opening keeps the field object along with the label set on it, so a pointer
    // taken before the close can still be used.
    EXPECT_EQ(&q.fieldByName(QStringLiteral("descricao")), desc);
    EXPECT_EQ(desc->displayLabel, QStringLiteral("Descrição"));
    EXPECT_EQ(desc->asString(), QStringLiteral("Um"));
    q.setSql(QStringLiteral("select qtd from qb_item"));
    q.open();
    EXPECT_EQ(q.findField(QStringLiteral("descricao")), nullptr);
    EXPECT_TRUE(desc->value().isNull()); // a field that left the dataset reads null, it is not freed
}

TEST_F(QueryBasic, AFieldKeptAcrossStatementsTakesTheNewSpellingOfItsName)
{
    db::Query q;
    q.setSql(QStringLiteral("select descricao as \"CEP\" from qb_item order by id_item"));
    q.open();
    db::Field* kept = &q.fieldByName(QStringLiteral("cep"));
    EXPECT_EQ(kept->displayName(), QStringLiteral("CEP"));
    q.setSql(QStringLiteral("select descricao as \"Cep\" from qb_item order by id_item"));
    q.open();
    // The two spellings differ only in case, so they count as one column and the object stays;
    // just the name it displays follows the new statement.
    EXPECT_EQ(&q.fieldByName(QStringLiteral("CEP")), kept);
    EXPECT_EQ(kept->displayName(), QStringLiteral("Cep"));
    EXPECT_EQ(kept->asString(), QStringLiteral("Um"));
}

// A statement read again with the same columns keeps its fields and shows the new rows; other columns of the
// same names, or a field defined between the reads, make the fields again.
TEST_F(QueryBasic, AStatementReadAgainKeepsItsFieldsAndColumnsOfAnotherTypeMakeThemAgain)
{
    db::Query q;
    q.setSql(QStringLiteral("select id_item, descricao, valor from qb_item order by id_item"));
    q.open();
    db::Field* desc = &q.fieldByName(QStringLiteral("DESCRICAO"));
    db::Field* valor = &q.fieldByName(QStringLiteral("VALOR"));
    EXPECT_EQ(valor->precision, 15);
    valor->precision = 5;
    q.close();
    exec("update qb_item set descricao = 'Um lido de novo', valor = 11.25 where id_item = 1");
    q.open();
    EXPECT_EQ(&q.fieldByName(QStringLiteral("descricao")), desc);
    EXPECT_EQ(&q.fieldByName(QStringLiteral("valor")), valor);
    EXPECT_EQ(valor->index(), 2);
    EXPECT_EQ(valor->precision, 15) << "the column's precision again, as at every open";
    EXPECT_EQ(desc->asString(), QStringLiteral("Um lido de novo"));
    EXPECT_EQ(valor->asDecimal().toString(), QStringLiteral("11.25"));
    q.last();
    EXPECT_EQ(desc->asString(), QStringLiteral("Tres"));

    // the same names, another type: the field takes it
    q.setSql(QStringLiteral("select id_item, descricao, valor::text valor from qb_item order by id_item"));
    q.open();
    EXPECT_EQ(&q.fieldByName(QStringLiteral("VALOR")), valor);
    EXPECT_EQ(valor->dataType(), db::FieldType::String);
    // The column is text now, so the value reads as the server wrote it, with a decimal point.
    EXPECT_EQ(valor->asString(), QStringLiteral("11.25"));

    // a field defined between two reads of the same columns
    q.close();
    // The field is added while the query is closed. The next open has to keep it and place it
    // after the three selected columns, at index 3, without shifting their values.
    db::Field& dobro = q.addField(QStringLiteral("DOBRO"), db::FieldType::Integer, 0, db::FieldKind::Calculated);
    q.onCalcFields = [](db::Dataset& d) {
        d.fieldByName(QStringLiteral("DOBRO")).setValue(d.fieldByName(QStringLiteral("ID_ITEM")).asInteger() * 2);
    };
    q.open();
    EXPECT_EQ(&q.fieldByName(QStringLiteral("DOBRO")), &dobro);
    EXPECT_EQ(dobro.index(), 3);
    q.setRecNo(2);
    // The handler doubles the key of the current record, so record 2 gives 4.
    EXPECT_EQ(dobro.asInteger(), 4);
    EXPECT_EQ(desc->asString(), QStringLiteral("Dois"));
}

TEST_F(QueryBasic, ReadOnlyWithoutUpdateObject)
{
    db::Query q;
    q.setSql(QStringLiteral("select * from qb_item"));
    q.open();
    // Without an update object, both starting an edit and assigning to a field throw, and the
    // query stays in browse state.
    EXPECT_THROW(q.edit(), db::DatabaseError);
    EXPECT_THROW(q.fieldByName(QStringLiteral("qtd")).setAsInteger(3), db::DatabaseError);
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
}

TEST_F(QueryBasic, ExecSqlCountsRowsAndEmptyTextBindsNull)
{
    db::Query q;
    q.setSql(QStringLiteral("update qb_item set descricao = :d where id_item <= :id"));
    q.paramByName(QStringLiteral("d")).setAsString(QString());
    q.paramByName(QStringLiteral("id")).setAsInteger(2);
    q.execSql();
    // Keys 1 and 2 satisfy the condition. The empty text was bound as null, so both descriptions
    // are null afterwards.
    EXPECT_EQ(q.rowsAffected(), 2);
    EXPECT_EQ(value("select count(*) from qb_item where descricao is null"), QStringLiteral("2"));
}

TEST_F(QueryBasic, ChangingSqlKeepsValuesOfSameNamedParameters)
{
    db::Query q;
    q.setSql(QStringLiteral("select * from qb_item where id_item = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(2);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("descricao")).asString(), QStringLiteral("Dois"));
    q.setSql(QStringLiteral("select * from qb_item where id_item = :ID or qtd = :other"));
    EXPECT_FALSE(q.active());
    EXPECT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.paramByName(QStringLiteral("id")).asInteger(), 2);
    q.open(); // :other unbound binds NULL
    // A comparison with null is not true for any row, so only the kept value 2 selects a record.
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(QueryBasic, RepeatedNameTakesTheAssignedValue)
{
    db::Query q;
    q.setSql(QStringLiteral("select count(*) n from qb_item where id_item = :id or qtd = :id + 1"));
    q.paramByName(QStringLiteral("id")).setAsInteger(1);
    q.open();
    // With 1 in both places the condition is id_item = 1 or qtd = 2, which matches rows 1 and 2.
    // If only the first occurrence got the value, the count would be 1.
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 2);
}

TEST_F(QueryBasic, UnterminatedCommentFailsBeforeRunning)
{
    db::Query q;
    q.addSql(QStringLiteral("delete from qb_item /* where"));
    q.addSql(QStringLiteral("id_item = :id"));
    // The open comment is found while the text is parsed, so the delete is not sent and the three
    // rows remain.
    EXPECT_THROW(q.execSql(), db::DatabaseError);
    EXPECT_EQ(value("select count(*) from qb_item"), QStringLiteral("3"));
    // This line closes the comment, which now swallows the earlier condition with its :id. What
    // runs is a delete of row 3 alone, with no parameter to fill.
    q.addSql(QStringLiteral("*/ where id_item = 3"));
    q.execSql();
    EXPECT_EQ(q.rowsAffected(), 1);
}

TEST_F(QueryBasic, ServerErrorCarriesPrimaryMessageAndState)
{
    db::Query q;
    q.setSql(QStringLiteral("select * from qb_nothing"));
    try {
        q.open();
        FAIL();
    } catch (const db::DatabaseError& e) {
        // The text is compared whole, so the test needs a server session that reports its messages
        // in English.
        EXPECT_EQ(e.message(), QStringLiteral("relation \"qb_nothing\" does not exist"));
        // 42P01 is PostgreSQL's code for an undefined table, and unlike the message it does not
        // depend on the language.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
    }
    EXPECT_FALSE(q.active());
}

} // namespace
