/*
 * Exercises an in-memory dataset with no server: record order, searches, bookmarks, copying,
 * conversion by field type, and the events a data source passes to its links. Most tests start
 * from one helper that defines two fields, opens the table and posts three records. A change
 * starts with edit, insert or append, goes through the field setters and ends with post or cancel.
 * The data source test compares whole event sequences, so the order of notifications is part of
 * what is checked.
 */
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/mem_table.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

// Keeps the notifications as text in the order they arrive. A recordChanged without a field is
// written as "record", one with a field as "field:" and its name, so a change of the whole record
// can be told from a change of one value.
struct RecordingLink : db::DataLink {
    QStringList events;
    void activeChanged() override { events << "active"; }
    void dataSetChanged() override { events << "dataset"; }
    void recordChanged(db::Field* f) override { events << (f ? "field:" + f->fieldName() : QStringLiteral("record")); }
    void stateChanged() override { events << "state"; }
    void updateData() override { events << "update"; }
};

// Leaves the table open on the third record, the last one appended, so a test that needs another
// position has to move first. Fields are added in upper case and looked up in lower case, which
// works only because names ignore case.
void fill(db::MemTable& t)
{
    t.addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
    t.addField(QStringLiteral("NOME"), db::FieldType::String, 30);
    t.open();
    const std::pair<int, const char*> rows[] = {{1, "Ana"}, {2, "Bruno"}, {3, "carla"}};
    for (auto [c, n] : rows) {
        t.append();
        t.fieldByName(QStringLiteral("codigo")).setAsInteger(c);
        t.fieldByName(QStringLiteral("nome")).setAsString(QString::fromUtf8(n));
        t.post();
    }
}

TEST(MemTable, AppendInsertDeleteAndEmpty)
{
    db::MemTable t(QStringLiteral("T"));
    fill(t);
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.recNo(), 3);
    t.first();
    t.next();
    t.insert(); // before the current record
    t.fieldByName(QStringLiteral("CODIGO")).setAsInteger(9);
    t.post();
    // The new record takes the position of the one it was inserted before: code 9 is now record 2
    // and code 2 is record 3.
    EXPECT_EQ(t.recNo(), 2);
    t.first();
    QStringList order;
    for (; !t.eof(); t.next())
        order << t.fieldByName(QStringLiteral("codigo")).asString();
    EXPECT_EQ(order.join(","), QStringLiteral("1,9,2,3"));
    t.setRecNo(2);
    t.del();
    EXPECT_EQ(t.recordCount(), 3);
    // Deleting record 2 (code 9) keeps the cursor at that position, where the next record, code 2,
    // has moved up.
    EXPECT_EQ(t.fieldByName(QStringLiteral("codigo")).asInteger(), 2);
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.active());
}

TEST(MemTable, LocateAndLookupWithOptions)
{
    db::MemTable t;
    fill(t);
    EXPECT_FALSE(t.locate(QStringLiteral("NOME"), QStringLiteral("CARLA")));
    EXPECT_TRUE(t.locate(QStringLiteral("NOME"), QStringLiteral("CARLA"), db::LocateCaseInsensitive));
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_TRUE(t.locate(QStringLiteral("nome"), QStringLiteral("Br"), db::LocatePartialKey));
    // The search began with the cursor on record 3 and found record 2, so it also covers the
    // records before the current one.
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_TRUE(t.locate(QStringLiteral("CODIGO;NOME"), QVariantList{1, QStringLiteral("Ana")}));
    EXPECT_EQ(t.recNo(), 1);
    // Both keys have to match in one record: code 1 belongs to Ana and Bruno has code 2. A failed
    // search leaves the cursor where it was.
    EXPECT_FALSE(t.locate(QStringLiteral("CODIGO;NOME"), QVariantList{1, QStringLiteral("Bruno")}));
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.locate(QStringLiteral("codigo"), QStringLiteral("3"))); // text key against a number
    EXPECT_EQ(t.lookup(QStringLiteral("CODIGO"), 2, QStringLiteral("NOME")).toString(), QStringLiteral("Bruno"));
    EXPECT_EQ(t.recNo(), 3); // lookup does not move
    // Several result fields come back as a list in the order they were asked for, NOME first and
    // CODIGO second, while a single one comes back as a plain value.
    const QVariantList both = t.lookup(QStringLiteral("CODIGO"), 1, QStringLiteral("NOME;CODIGO")).toList();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].toLongLong(), 1);
    EXPECT_FALSE(t.lookup(QStringLiteral("CODIGO"), 7, QStringLiteral("NOME")).isValid());
}

TEST(MemTable, BookmarksSurviveInsertsAndFailOnDeletedRecords)
{
    db::MemTable t;
    fill(t);
    t.setRecNo(2);
    const db::Bookmark b = t.bookmark();
    t.first();
    t.insert();
    t.fieldByName(QStringLiteral("codigo")).setAsInteger(0);
    t.post();
    // The insert at the top moved Bruno from record 2 to record 3, so the bookmark has to follow
    // the record and not its number.
    t.gotoBookmark(b);
    EXPECT_EQ(t.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Bruno"));
    t.del();
    EXPECT_FALSE(t.bookmarkValid(b));
    EXPECT_THROW(t.gotoBookmark(b), db::DatabaseError);
}

TEST(MemTable, LoadFromCopiesStructureAndRecords)
{
    db::MemTable src;
    fill(src);
    src.fieldByName(QStringLiteral("NOME")).displayLabel = QStringLiteral("Nome");
    db::MemTable copy;
    // The target has no fields and was never opened; the load gives it the fields with their
    // labels as well as the records.
    copy.loadFrom(src);
    ASSERT_EQ(copy.fieldCount(), 2);
    EXPECT_EQ(copy.recordCount(), 3);
    EXPECT_EQ(copy.fieldByName(QStringLiteral("NOME")).displayLabel, QStringLiteral("Nome"));
    copy.last();
    EXPECT_EQ(copy.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("carla"));
}

TEST(MemTable, EmptyTextPostsNullAndConversionsFollowTheFieldType)
{
    db::MemTable t;
    t.addField(QStringLiteral("S"), db::FieldType::String, 10);
    t.addField(QStringLiteral("N"), db::FieldType::Float);
    t.addField(QStringLiteral("I"), db::FieldType::Integer);
    t.addField(QStringLiteral("D"), db::FieldType::DateTime);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("S")).setAsString(QString());
    // Number text is read the Brazilian way: the point groups thousands and the comma starts the
    // decimals, giving 1234.5.
    t.fieldByName(QStringLiteral("N")).setAsString(QStringLiteral("1.234,5"));
    t.fieldByName(QStringLiteral("I")).setAsString(QStringLiteral("42"));
    t.fieldByName(QStringLiteral("D")).setAsString(QStringLiteral("15/12/2024 10:30"));
    t.post();
    EXPECT_TRUE(t.fieldByName(QStringLiteral("S")).isNull());
    EXPECT_FALSE(t.fieldByName(QStringLiteral("S")).value().isValid());
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("N")).asFloat(), 1234.5);
    EXPECT_EQ(t.fieldByName(QStringLiteral("I")).value().typeId(), QMetaType::LongLong);
    EXPECT_EQ(t.fieldByName(QStringLiteral("D")).asDateTime(), QDateTime(QDate(2024, 12, 15), QTime(10, 30)));
    t.edit();
    // The conversion fails before the value is replaced, so the field still holds 42 and the
    // record stays in edit until the cancel.
    EXPECT_THROW(t.fieldByName(QStringLiteral("I")).setAsString(QStringLiteral("abc")), db::DatabaseError);
    EXPECT_EQ(t.fieldByName(QStringLiteral("I")).asInteger(), 42);
    t.cancel();
}

TEST(DataSource, LinksFollowTheDatasetAndAutoEditEdits)
{
    db::MemTable t;
    db::DataSource ds(QStringLiteral("DS"), &t);
    RecordingLink link;
    ds.addLink(&link);
    int dataChanges = 0;
    ds.onDataChange = [&](db::DataSource&, db::Field*) { ++dataChanges; };
    // The link and the handler are attached before the table has fields or is open, so they also
    // see the open itself.
    fill(t);
    EXPECT_TRUE(link.events.contains("active"));
    link.events.clear();
    t.first();
    EXPECT_EQ(link.events, QStringList{"dataset"});
    link.events.clear();
    EXPECT_TRUE(ds.edit());
    EXPECT_EQ(t.state(), db::DatasetState::Edit);
    t.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("X"));
    t.post();
    // Editing starts with the state change, and setting NOME gives the field event. The post then
    // asks the links for their pending input ("update") before the state returns to browse and the
    // rows are shown again.
    EXPECT_EQ(link.events, (QStringList{"state", "record", "field:NOME", "update", "state", "dataset"}));
    ds.autoEdit = false;
    EXPECT_FALSE(ds.edit());
    EXPECT_EQ(t.state(), db::DatasetState::Browse);
    EXPECT_GT(dataChanges, 0);

    link.events.clear();
    t.disableControls();
    t.next();
    t.next();
    EXPECT_TRUE(link.events.isEmpty());
    t.enableControls();
    // The two moves made while controls were disabled arrive as a single event once they are
    // enabled.
    EXPECT_EQ(link.events, QStringList{"dataset"});
    ds.removeLink(&link);
}

} // namespace

// A text that is not of the field's kind: a Portuguese message naming the field by its label.
TEST(MemTable, AConversionFailureSpeaksPortugueseAndNamesTheFieldsLabel)
{
    db::MemTable t(QStringLiteral("T"));
    fill(t);
    t.first();
    db::Field& nome = t.fieldByName(QStringLiteral("NOME"));
    nome.displayLabel = QStringLiteral("Nome do Cliente");
    const struct {
        std::function<void()> leitura;
        const char* texto;
    } casos[] = {
        {[&] { (void)nome.asInteger(); }, "\"Ana\" não é um número inteiro válido para o campo \"Nome do Cliente\""},
        {[&] { (void)nome.asDecimal(); }, "\"Ana\" não é um número válido para o campo \"Nome do Cliente\""},
        {[&] { (void)nome.asDateTime(); }, "\"Ana\" não é uma data e hora válida para o campo \"Nome do Cliente\""},
    };
    for (const auto& c : casos) {
        try {
            c.leitura();
            // ADD_FAILURE records the failure and goes on, so one missing error does not hide the
            // remaining cases.
            ADD_FAILURE() << "no error for " << c.texto;
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.texto));
        }
    }
}

namespace {

TEST(MemTable, AMoveAfterAPostThatEditsAgainLeavesTheRecordItPosted)
{
    db::MemTable t(QStringLiteral("T"));
    fill(t);
    t.afterPost = [](db::Dataset& d) { d.edit(); };
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Ana Maria"));
    // The move first posts the pending edit, and the handler at once puts the same record back in
    // edit. The move still has to leave that record and end on record 2 in browse state, with the
    // posted name kept on record 1.
    t.next();
    EXPECT_EQ(t.state(), db::DatasetState::Browse);
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Bruno"));
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ana Maria"));
    // a post from code keeps the handler's edit
    t.edit();
    t.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Ana"));
    t.post();
    EXPECT_EQ(t.state(), db::DatasetState::Edit);
}

} // namespace
