#include "platform/db/bind_buffer.h"
#include "platform/db/params.h"
#include "platform/db/sql_scanner.h"
#include "platform/ui/check_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/speed_button.h"
#include "tests/cte/cte_fixture.h"
#include "tests/support/test_database.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <algorithm>
#include <functional>

namespace {

// The register on lists of thousands of CTe.
class CteLongListTest : public CteTest {
protected:
    // `n` copies of CTe 9000 of the first emitter, numbered and keyed 10001.., one a day back from today,
    // with the statistics the server plans with.
    static void addMany(int n)
    {
        addCte(9000);
        exec(QStringLiteral("INSERT INTO talmo_fis.cte SELECT (jsonb_populate_record(c, jsonb_build_object("
                            "'id_cte', 10000 + g, 'numero_documento', 10000 + g, 'data_emissao', current_date - g % 365"
                            "))).* FROM talmo_fis.cte c, generate_series(1, %1) g WHERE c.id_cte = 9000")
                 .arg(n));
        exec(QStringLiteral("ANALYZE talmo_fis.cte"));
    }

    // The plan the server chooses for the register's list cursor, on the session that reads it.
    QJsonObject cursorPlan(cte::TF_Cte& w)
    {
        w.B_Localiza->click();
        db::Connection* reader = conn->reader();
        EXPECT_NE(reader, nullptr);
        w.MainTable->close(); // its block ends; the session is as it was for the open
        db::BindBuffer b;
        for (const db::Param& p : w.MainTable->params().items())
            b.add(p.value(), p.dataType);
        const QByteArray sql = "EXPLAIN (FORMAT JSON) DECLARE plano NO SCROLL CURSOR FOR "
                               + db::substituteParams(w.MainTable->sqlText()).toUtf8();
        const db::Result r = reader->execParams(sql, b);
        return QJsonDocument::fromJson(QByteArray(r.rawValue(0, 0))).array().first().toObject()[u"Plan"].toObject();
    }
};

// Each node of a plan, sub-plans included.
void walk(const QJsonObject& node, const std::function<void(const QJsonObject&)>& visit)
{
    visit(node);
    for (const QJsonValue& child : node[u"Plans"].toArray())
        walk(child.toObject(), visit);
}

// The most joins above a read of the CTe table, from the plan's root down.
int joinsAboveCteRows(const QJsonObject& node, int above = 0)
{
    if (node[u"Relation Name"].toString() == QLatin1String("cte"))
        return above;
    const QString type = node[u"Node Type"].toString();
    const bool join = type == QLatin1String("Nested Loop") || type == QLatin1String("Hash Join")
                      || type == QLatin1String("Merge Join");
    int most = -1;
    for (const QJsonValue& child : node[u"Plans"].toArray())
        most = std::max(most, joinsAboveCteRows(child.toObject(), above + (join ? 1 : 0)));
    return most;
}

// Each filter of the list as the server plans it on its own statistics: no sort of more than a screenful of
// rows before the first comes out, the CTe table read by index only, where many CTe match the rows come in
// the list's order from the index on emitter and order, and the look-ups of a row come in one join above
// the CTe rows (sixteen joins planned beside them for the first rows cost the planner 100 ms and more).
TEST_F(CteLongListTest, EveryFilterOfTheListHandsOutItsFirstRowsWithoutSortingTheRest)
{
    addMany(4000);
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo) "
                        "SELECT id_cte, id_cte, %1, 'AAA1234' FROM talmo_fis.cte")
             .arg(fx::kCavalo));
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete) "
                        "SELECT id_cte, id_cte, 8801 FROM talmo_fis.cte"));
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, numero) "
                        "SELECT id_cte, id_cte, id_cte::text FROM talmo_fis.cte"));
    exec(QStringLiteral("ANALYZE talmo_fis.cte_veiculo; ANALYZE talmo_fis.cte_carta_frete; "
                        "ANALYZE talmo_fis.cte_documento"));
    const struct {
        const char* caso;
        std::function<void(cte::TF_Cte&)> filtro;
        bool ordenado; // many CTe match: read in order from the list's index
    } casos[] = {
        {"today, as the register opens", [](cte::TF_Cte&) {}, false},
        {"period unticked", [](cte::TF_Cte& w) { w.ckbPeriodo->setChecked(false); }, true},
        {"a year", [](cte::TF_Cte& w) { w.edtDataInicial->setDate(tests::serverToday().addYears(-1)); }, true},
        {"every company",
         [](cte::TF_Cte& w) {
             w.ckbPeriodo->setChecked(false);
             w.Q_Empresa->close();
         },
         true},
        {"typing only",
         [](cte::TF_Cte& w) {
             w.ckbPeriodo->setChecked(false);
             w.CkbEmitidas->setChecked(false);
             w.CkbCancelado->setChecked(false);
             w.CkbDenegado->setChecked(false);
         },
         true},
        {"vehicle",
         [](cte::TF_Cte& w) {
             w.ckbPeriodo->setChecked(false);
             w.edtVeiculo->setText(QString::number(fx::kCavalo));
         },
         true},
        {"freight letter",
         [](cte::TF_Cte& w) {
             w.ckbPeriodo->setChecked(false);
             w.edtCarta->setText(QStringLiteral("8801"));
         },
         true},
        {"shipped invoice",
         [](cte::TF_Cte& w) {
             w.ckbPeriodo->setChecked(false);
             w.edtNotaEmbarcada->setText(QStringLiteral("10500"));
         },
         false},
        {"CTe number",
         [](cte::TF_Cte& w) {
             w.ckbPeriodo->setChecked(false);
             w.edtCTe->setText(QStringLiteral("10500"));
         },
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto fresh = openRegister();
        c.filtro(*fresh);
        const QJsonObject plan = cursorPlan(*fresh);
        bool listIndex = false;
        walk(plan, [&](const QJsonObject& n) {
            const QString type = n[u"Node Type"].toString();
            if (type == QLatin1String("Sort"))
                EXPECT_LE(n[u"Plan Rows"].toDouble(), 100) << QJsonDocument(plan).toJson().toStdString();
            if (n[u"Relation Name"].toString() == QLatin1String("cte"))
                EXPECT_NE(type, QStringLiteral("Seq Scan")) << QJsonDocument(plan).toJson().toStdString();
            if (n[u"Index Name"].toString() == QLatin1String("ix_cte_lista"))
                listIndex = true;
        });
        if (c.ordenado)
            EXPECT_TRUE(listIndex) << QJsonDocument(plan).toJson().toStdString();
        EXPECT_EQ(joinsAboveCteRows(plan), 1) << QJsonDocument(plan).toJson().toStdString();
    }
}

// A list whose rest takes the server seconds: the window's next statement does not wait for it (1 s
// statement time-out on the connection), the list reads to its end in order, and a CTe saved meanwhile
// is seen by the re-read.
TEST_F(CteLongListTest, TheNextStatementDoesNotWaitForALongListAndTheReReadSeesTheSave)
{
    constexpr int kCtes = 1500;
    addMany(kCtes);
    // each row's vehicle description costs a millisecond: the rest of the list about 1.5 s
    const QString original =
        value(QStringLiteral("SELECT pg_get_functiondef('talmo_fro.descricao_equipamento(numeric)'::regprocedure)"));
    exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION talmo_fro.descricao_equipamento(p_codigo_equipamento numeric) RETURNS varchar "
        "LANGUAGE plpgsql VOLATILE AS $$ BEGIN PERFORM pg_sleep(0.001); RETURN NULL; END $$"));
    const auto restore = qScopeGuard([&] { exec(original); });
    auto w = openRegister();
    w->ckbPeriodo->setChecked(false);
    w->B_Localiza->click();
    ASSERT_FALSE(w->MainTable->allFetched());

    conn->execScript(QStringLiteral("SET statement_timeout = '1s'"));
    conn->exec(QStringLiteral("UPDATE talmo_fis.cte SET destinatario_razao_social = 'GRAVADO' WHERE id_cte = 11400"));
    EXPECT_EQ(value(QStringLiteral("SELECT destinatario_razao_social FROM talmo_fis.cte WHERE id_cte = 11400")),
              QStringLiteral("GRAVADO"));
    QList<qint64> expected{9000};
    for (int i = 1; i <= kCtes; ++i)
        expected << 10000 + i;
    EXPECT_EQ(ids(*w), expected);
    conn->execScript(QStringLiteral("RESET statement_timeout"));

    w->B_Localiza->click();
    gotoCte(*w, 11400);
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("DESTINATARIO_RAZAO_SOCIAL")).asString(),
              QStringLiteral("GRAVADO"));
}

TEST_F(CteLongListTest, TheServerEndingTheListsSessionGivesAClearErrorAndTheWindowReadsAgain)
{
    addMany(800);
    auto w = openRegister();
    w->ckbPeriodo->setChecked(false);
    w->B_Localiza->click();
    ASSERT_FALSE(w->MainTable->allFetched());
    const int read = w->MainTable->fetchedCount();
    conn->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(conn->reader()->backendPid()));
    try {
        w->MainTable->last();
        FAIL() << "rows read from an ended session";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("The server ended the session"))) << e.message().toStdString();
    }
    EXPECT_EQ(w->MainTable->fetchedCount(), read);
    EXPECT_EQ(w->cxgCTeDBTableView1->loadedRowCount() <= read, true);

    // the window goes on: its statements run, and the search reads the whole list again
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte")), QStringLiteral("801"));
    w->B_Localiza->click();
    EXPECT_EQ(w->MainTable->recordCount(), 801);
}

} // namespace
