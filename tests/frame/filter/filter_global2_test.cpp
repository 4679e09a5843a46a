/*
 * Drives the filter window that takes its criteria as rows of connector, column, operator and
 * values, and checks the SQL it leaves in a register query. A test opens the query, scripts the
 * window, then calls Filtro, which shows the window and so runs the script. Accepted criteria
 * become lines with bound parameters after the WHERE marker, and the query is then read back for
 * the ids found. Refused or cancelled ones must leave the SQL as it was.
 */
#include "frame/filter/tf_filtro_global2.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/frame/filter/filter_fixture.h"

using frame::TF_FiltroGlobal2;

namespace {

// One criteria line. In these tests valor2 matters to ENTRE alone; the other operators pass it
// empty, and NULO passes both values empty.
struct Row {
    QString conector, campo, operador, valor1, valor2;
};

// Each entry is one line of the query, and the tests address them by position: 0 the wrapped
// SELECT, 1 the WHERE marker, 2 and 3 the order block that a filter has to push down unchanged.
QStringList registerSql()
{
    return {QStringLiteral("SELECT * FROM (") + FilterFixture::baseSelect() + QStringLiteral(") X"),
            QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral("ORDER BY \"id\"")};
}

class FiltroGlobal2 : public FilterFixture {
protected:
    // Runs the filter window on the query: the rows go into the criteria, then OK.
    bool filtra(db::Query& q, const std::vector<Row>& rows)
    {
        // The script is registered first and runs inside Filtro below, on the window shown there.
        // If Filtro throws, as for an unreadable date, the caller gets the exception instead of a
        // result.
        session->modal.once<TF_FiltroGlobal2>([&](TF_FiltroGlobal2& w) {
            // Rows already present would join the condition, so the criteria start empty.
            while (!w.Q_Criterio->isEmpty())
                w.Q_Criterio->del();
            for (const Row& r : rows) {
                w.Q_Criterio->append();
                w.Q_Criterio->fieldByName("CONECTOR").setAsString(r.conector);
                w.Q_Criterio->fieldByName("CAMPO").setAsString(r.campo);
                w.Q_Criterio->fieldByName("OPERADOR").setAsString(r.operador);
                w.Q_Criterio->fieldByName("VALOR1").setAsString(r.valor1);
                w.Q_Criterio->fieldByName("VALOR2").setAsString(r.valor2);
                w.Q_Criterio->post();
            }
            w.B_OK->click();
        });
        ui::FormPtr<TF_FiltroGlobal2> w(ui::createForm<TF_FiltroGlobal2>());
        w->Filtro(q);
        return w->OK;
    }
};

TEST_F(FiltroGlobal2, AValueWithAnApostropheFindsItsRowAndChangesNothingElse)
{
    auto q = registerQuery(registerSql());
    session->modal.once<TF_FiltroGlobal2>([](TF_FiltroGlobal2& w) {
        ui::testing::activate(w);
        ui::testing::click(w.nbInsert);
        // A new row: "E", "IGUAL" and the register's first column.
        EXPECT_EQ(w.Q_Criterio->fieldByName("CONECTOR").asString(), "E");
        EXPECT_EQ(w.Q_Criterio->fieldByName("OPERADOR").asString(), "IGUAL");
        EXPECT_EQ(w.Q_Criterio->fieldByName("CAMPO").asString(), "id");
        w.Q_Criterio->fieldByName("CAMPO").setAsString("nome");
        ui::testing::typeAndLeave(w.DBEdit1, QString::fromUtf8("D'Ávila"));
        ui::testing::click(w.B_OK);
    });
    ui::FormPtr<TF_FiltroGlobal2> w(ui::createForm<TF_FiltroGlobal2>());
    w->Filtro(*q);

    ASSERT_TRUE(w->OK);
    EXPECT_EQ(ids(*q), std::vector<int>{1});
    EXPECT_EQ(q->fieldByName("nome").asString(), QString::fromUtf8("D'Ávila"));
    // The value is a bound parameter; the register's own lines, parameter and order stay as they were.
    const QStringList sql = q->sql();
    EXPECT_FALSE(q->sqlText().contains(QString::fromUtf8("Ávila")));
    EXPECT_EQ(sql.first(), registerSql().first());
    EXPECT_EQ(sql.mid(1, 3).join('|').toStdString(), "/* Clausula WHERE */|WHERE |  \"nome\" = :pCriterioFiltro1");
    EXPECT_EQ(sql.mid(sql.size() - 2), registerSql().mid(2));
    EXPECT_EQ(q->paramByName("ID_MINIMO").asInteger(), 1);
    EXPECT_EQ(tableRows(), 4);
    // The criteria row stays for the register to keep.
    EXPECT_EQ(w->Q_Criterio->recordCount(), 1);
}

TEST_F(FiltroGlobal2, ValuesThatLookLikeSqlAreOnlyValues)
{
    // Written into the text as a literal, the first value would give nome = 'x' OR '1'='1' and
    // find all rows, and the second would empty the table. As parameters they equal no nome, so
    // nothing is found and four rows remain.
    auto q = registerQuery(registerSql());
    for (const QString& v :
         {QStringLiteral("x' OR '1'='1"), QStringLiteral("'; delete from frame_filtro_cliente; --")}) {
        ASSERT_TRUE(filtra(*q, {{"E", "nome", "IGUAL", v, ""}}));
        EXPECT_TRUE(ids(*q).empty()) << v.toStdString();
    }
    EXPECT_EQ(tableRows(), 4);
}

// Oracle's LIKE has no escape character: a typed backslash is a backslash.
TEST_F(FiltroGlobal2, ABackslashInAPatternStandsForItself)
{
    // In the database the texts hold one, no and two backslashes, for ids 1, 2 and 3. Were the
    // backslash an escape, the pattern C:\d would mean C:d and find id 2 instead of 1.
    auto q = registerQuery({QStringLiteral("SELECT * FROM (SELECT * FROM (VALUES (1, 'C:\\dados'), (2, 'C:dados'),"
                                           " (3, 'C:\\\\dados')) v (id, nome) WHERE id >= :ID_MINIMO) X"),
                            QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */")});
    const struct {
        const char* operador;
        const char* valor;
        std::vector<int> expected;
    } cases[] = {
        {"CONTENDO", "C:\\d", {1}}, {"INICIADO", "C:\\", {1, 3}}, {"FINALIZADO", "\\dados", {1, 3}},
        {"CONTENDO", "\\\\", {3}},  {"IGUAL", "C:\\dados", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.operador, c.valor).toStdString());
        ASSERT_TRUE(filtra(*q, {{"E", "nome", c.operador, c.valor, ""}}));
        EXPECT_EQ(ids(*q), c.expected);
    }
}

struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<int> expected;
};

TEST_F(FiltroGlobal2, OperatorsConnectorsAndValueTypes)
{
    // Row 3 has no cidade, and a comparison with null is not true, so DIFERENTE finds just 2.
    // MENOR IGUAL 10/01/2024 includes row 1, dated that day at exactly midnight. In the case with
    // a leading OU the connector is dropped and the second row joins with AND: names with D give 1
    // and 2, valor above 15 gives 2 and 3, together 2.
    const Case cases[] = {
        {"different", {{"E", "cidade", "DIFERENTE", "Curitiba", ""}}, {2}},
        {"greater, number", {{"E", "valor", "MAIOR", "20", ""}}, {3}},
        {"greater or equal, decimal comma", {{"E", "valor", "MAIOR IGUAL", "20,00", ""}}, {2, 3}},
        {"less or equal, date", {{"E", "cadastro", "MENOR IGUAL", "10/01/2024", ""}}, {1, 4}},
        {"less", {{"E", "id", "MENOR", "3", ""}}, {1, 2}},
        {"between dates", {{"E", "cadastro", "ENTRE", "01/01/2024", "29/02/2024"}}, {1, 2}},
        {"starting", {{"E", "nome", "INICIADO", "D", ""}}, {1, 2}},
        {"ending", {{"E", "nome", "FINALIZADO", "'Brien", ""}}, {3}},
        {"containing an apostrophe", {{"E", "nome", "CONTENDO", "'", ""}}, {1, 3}},
        {"containing, number column", {{"E", "valor", "CONTENDO", ".25", ""}}, {3}},
        {"in a list", {{"E", "id", "DENTRO", "1, 3,'4'", ""}}, {1, 3, 4}},
        {"in a list of texts", {{"E", "nome", "DENTRO", "'D''Ávila', Davila", ""}}, {1, 2}},
        {"null", {{"E", "cidade", "NULO", "", ""}}, {3}},
        {"a first OU writes no connector",
         {{"OU", "nome", "INICIADO", "D", ""}, {"E", "valor", "MAIOR", "15", ""}},
         {2}},
        {"or", {{"E", "nome", "IGUAL", "Davila", ""}, {"OU", "cidade", "NULO", "", ""}}, {2, 3}},
    };
    auto q = registerQuery(registerSql());
    // One query serves all cases, so each filter must replace the one before: if they piled up,
    // the second case, which wants 3 after a filter that kept 2, would find nothing.
    for (const Case& c : cases) {
        ASSERT_TRUE(filtra(*q, c.rows)) << c.name;
        EXPECT_EQ(ids(*q), c.expected) << c.name;
    }
}

TEST_F(FiltroGlobal2, LinesOfBetweenListsAndNull)
{
    auto q = registerQuery(registerSql());
    // Parameter numbers run on across the rows: 1 and 2 for the two dates, 3 to 5 for the three
    // list entries, none for NULO.
    ASSERT_TRUE(filtra(*q, {{"OU", "cadastro", "ENTRE", "01/01/2024", "29/02/2024"},
                            {"OU", "id", "DENTRO", "1,2,3", ""},
                            {"E", "cidade", "NULO", "", ""}}));
    EXPECT_EQ(q->sql().mid(1, 5).join('|').toStdString(),
              "/* Clausula WHERE */|WHERE |  \"cadastro\" BETWEEN :pCriterioFiltro1 AND :pCriterioFiltro2"
              "|OR  \"id\" IN (:pCriterioFiltro3, :pCriterioFiltro4, :pCriterioFiltro5)|AND  \"cidade\" IS NULL ");
    // The upper bound is the start of the day, so a time later on 29 February would fall outside
    // the range.
    EXPECT_EQ(q->paramByName("pCriterioFiltro2").value().toDateTime().toString(Qt::ISODate).toStdString(),
              "2024-02-29T00:00:00");
}

TEST_F(FiltroGlobal2, TheRegistersParametersKeepTheirValuesAndNoRowsRemoveTheFilter)
{
    auto q = registerQuery(registerSql());
    ASSERT_TRUE(filtra(*q, {{"E", "nome", "INICIADO", "D", ""}}));
    EXPECT_EQ(ids(*q), (std::vector<int>{1, 2}));

    q->close();
    // Raising the minimum shows that the register's value survives: a small a occurs in the names
    // of rows 1, 2 and 4, and ID_MINIMO 2 leaves 2 and 4.
    q->paramByName("ID_MINIMO").setAsInteger(2);
    q->open();
    ASSERT_TRUE(filtra(*q, {{"E", "nome", "CONTENDO", "a", ""}}));
    EXPECT_EQ(ids(*q), (std::vector<int>{2, 4}));

    // Every row deleted: the former block goes, the register's parameter stays.
    ui::FormPtr<TF_FiltroGlobal2> w(ui::createForm<TF_FiltroGlobal2>());
    session->modal.once<TF_FiltroGlobal2>([](TF_FiltroGlobal2& f) { f.B_OK->click(); });
    w->Filtro(*q);
    ASSERT_TRUE(w->OK);
    EXPECT_EQ(q->sql(), (QStringList{registerSql().first(), "/* Clausula ORDER BY */", "ORDER BY \"id\""}));
    EXPECT_EQ(ids(*q), (std::vector<int>{2, 3, 4}));
    // The trial query ends in a condition that is never true, so it can be run without returning
    // rows.
    EXPECT_EQ(w->QryTeste->sql().last(), "WHERE 1 = 0");
}

TEST_F(FiltroGlobal2, FaultyCriteriaLeaveTheRegisterUntouched)
{
    auto q = registerQuery(registerSql());
    ASSERT_TRUE(filtra(*q, {{"E", "nome", "INICIADO", "D", ""}}));
    // The snapshot already holds a good filter, so a refusal has to keep that one, not merely the
    // bare SELECT.
    const QStringList before = q->sql();

    const std::vector<Row> faulty[] = {
        {{"E", "nome\" = 'x' OR \"id", "IGUAL", "1", ""}}, // not a column of the register
        {{"E", "senha", "IGUAL", "1", ""}},
        {{"E", "nome", "PARECIDO", "D", ""}}, // not an operator
        {{"E", "nome", "IGUAL", "D", ""}, {"X", "id", "IGUAL", "1", ""}},
        {{"E", "valor", "IGUAL", "abc", ""}}, // the database refuses the value
    };
    for (const auto& rows : faulty) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Erro no Critério de Seleção!"));
        EXPECT_FALSE(filtra(*q, rows)) << rows.front().campo.toStdString();
        EXPECT_EQ(q->sql(), before);
        EXPECT_TRUE(q->active());
        EXPECT_EQ(ids(*q), (std::vector<int>{1, 2}));
    }
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(FiltroGlobal2, AnUnreadableDateEndsSilentlyWithItsMessage)
{
    auto q = registerQuery(registerSql());
    const QStringList before = q->sql();
    session->dialogs.answer(ui::mrOk, QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
    // There is no 31 February. The abort passes through Filtro and filtra to the test, and the SQL
    // must not have been replaced by then.
    EXPECT_THROW(filtra(*q, {{"E", "cadastro", "IGUAL", "31/02/2024", ""}}), ui::Abort);
    EXPECT_EQ(q->sql(), before);
    EXPECT_EQ(ids(*q), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
}

TEST_F(FiltroGlobal2, OperatorChangesClearTheValuesAndLockTheSecondOne)
{
    auto q = registerQuery(registerSql());
    session->modal.once<TF_FiltroGlobal2>([](TF_FiltroGlobal2& w) {
        ui::testing::activate(w);
        w.nbInsert->click();
        // The reference stays on the field of the inserted row, so each setAsString acts as a
        // change of operator: MAIOR keeps VALOR1 and clears VALOR2, NULO clears VALOR1 too.
        auto& op = w.Q_Criterio->fieldByName("OPERADOR");
        op.setAsString("ENTRE");
        w.Q_Criterio->fieldByName("VALOR1").setAsString("1");
        w.Q_Criterio->fieldByName("VALOR2").setAsString("3");
        // The lock follows the operator at the time of the click, so the handler is called again
        // after each change.
        w.DBEdit2Click();
        EXPECT_FALSE(w.DBEdit2->readOnly());
        op.setAsString("MAIOR");
        EXPECT_EQ(w.Q_Criterio->fieldByName("VALOR1").asString(), "1");
        EXPECT_TRUE(w.Q_Criterio->fieldByName("VALOR2").isNull());
        w.DBEdit2Click();
        EXPECT_TRUE(w.DBEdit2->readOnly());
        w.DBEdit1Click();
        EXPECT_FALSE(w.DBEdit1->readOnly());
        op.setAsString("NULO");
        EXPECT_TRUE(w.Q_Criterio->fieldByName("VALOR1").isNull());
        w.DBEdit1Click();
        EXPECT_TRUE(w.DBEdit1->readOnly());
        w.B_Cancela->click();
    });
    ui::FormPtr<TF_FiltroGlobal2> w(ui::createForm<TF_FiltroGlobal2>());
    w->Filtro(*q);
    EXPECT_FALSE(w->OK);
    EXPECT_EQ(q->sql(), registerSql());
}

} // namespace
