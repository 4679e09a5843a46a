/*
 * Drives the three global search windows as a user would, against a small PostgreSQL table, and
 * checks the rows listed, the SQL run and the value handed back. Open does not return until the
 * window is left, so a test first registers a handler with session->modal.once and then calls
 * Open; the handler works on the window from inside that call and copies what it sees into locals
 * checked afterwards. TF_PesquisaGlobal5 and TF_PesquisaGlobal2 get SQL and 1-based positions as
 * arguments, while TF_PesquisaGlobal is set up through its own Query and fields. The table is
 * filled once and the tests just read it.
 */
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/frame/error_search_fixture.h"
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>

using namespace frame;
using ui::testing::pressKey;
using ui::testing::typeText;

namespace {

// The aliases are quoted because PostgreSQL folds unquoted names to lower case, and the windows
// list, sort and search by these exact names. Their order matters as well, since Open takes
// 1-based positions: in TF_PesquisaGlobal5, Open(kSql, 1, 2, 3, ...) returns "Código", starts on
// "Nome" and preselects the third operator, "Contendo".
const QString kSql = QStringLiteral(
    "select codigo \"Código\", nome \"Nome\", cidade \"Cidade\", cadastro \"Cadastro\" from pesquisa_teste");

// Holds the shared rows and the helpers that read a window's list as values, so an expectation
// such as ints({1, 3}) states both which rows were found and in what order.
class GlobalSearchTest : public FrameWindowTest {
protected:
    // GoogleTest calls this once before the first test of the suite, when no fixture object exists
    // yet, hence static. Dropping the table first makes a rerun start from the same five rows.
    static void SetUpTestSuite()
    {
        // The rows are chosen to tell right results from near misses. Code 10 sorts before 2 as
        // text but after it as a number; its name is in small letters, which separates the case
        // rules; its date and value are NULL, which no comparison matches. Row 4 has an apostrophe
        // in the name. Campo Grande and Dourados have two rows each, for searches with several
        // hits.
        tests::execSql(QStringLiteral(
            "SET client_min_messages = warning;"
            "DROP TABLE IF EXISTS pesquisa_teste;"
            "CREATE TABLE pesquisa_teste (codigo integer, nome varchar(60), cidade varchar(40), cadastro timestamp(0),"
            " valor numeric(12,2));"
            "INSERT INTO pesquisa_teste VALUES"
            " (1, 'ALFA TRANSPORTES', 'Campo Grande', '2024-01-15 10:00', 10.50),"
            " (2, 'BETA LOGISTICA', 'Dourados', '2024-03-02 08:30', 1234.56),"
            " (3, 'GAMA CARGAS', 'Campo Grande', '2023-11-20 00:00', 10.00),"
            " (4, 'D''AVILA FRETES', 'Corumba', '2024-03-28 17:45', 7.25),"
            " (10, 'alfa pequena', 'Dourados', NULL, NULL)"));
    }

    // The values of a column of the window's list, in the order shown.
    static QVariantList column(const PesquisaGlobalForm& w, const QString& field)
    {
        QVariantList out;
        for (int r = 0; r < w.DBGrid1->rowCount(); ++r)
            out << w.DBGrid1->rowValue(r, field);
        return out;
    }
    // Needs a column named "Código" in the list, so SQL written for a test that calls this must
    // use that alias.
    static QVariantList codes(const PesquisaGlobalForm& w) { return column(w, QStringLiteral("Código")); }

    // Picks the column, operator and case rule as a user does, types the text and searches; true when the
    // search was refused (the silent abort).
    static bool searchFor(TF_PesquisaGlobal5& f, const QString& column, const char* op,
                          ui::RadioButton* TF_PesquisaGlobal5::*rule, const char* text)
    {
        // Column and operator are looked up by their text, so the case tables do not depend on the
        // order of the combo lists. A name that is not listed gives index -1.
        f.ComboBox1->setItemIndex(int(f.ComboBox1->items().indexOf(column)));
        f.ComboBox2->setItemIndex(int(f.ComboBox2->items().indexOf(QString::fromUtf8(op))));
        (f.*rule)->setChecked(true);
        f.Word_Search->setText(QString::fromUtf8(text));
        // click() lets ui::Abort through, whereas pressKey returns normally after a search with
        // several hits. Without this catch the exception would leave the modal handler and skip
        // the checks that come after the search.
        try {
            f.B_Localiza->click();
        } catch (const ui::Abort&) {
            return true;
        }
        return false;
    }
};

// Builds the expected codes as qlonglong variants, the same form in which the results of Open are
// compared.
QVariantList ints(std::initializer_list<int> values)
{
    QVariantList out;
    for (int v : values)
        out << qlonglong(v);
    return out;
}

// Checks the state the window opens in and the shortest way through it: "gama" plus Enter finds
// row 3 alone, and Open returns its code without a click on OK.
TEST_F(GlobalSearchTest, AnOperatorSearchWithOneHitAcceptsIt)
{
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    QStringList columns, operators;
    QString sqlAfter;
    QVariantList listed;
    session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
        columns = f.ComboBox1->items();
        operators = f.ComboBox2->items();
        listed = codes(f);
        EXPECT_EQ(f.ComboBox1->text(), QStringLiteral("Nome"));
        EXPECT_EQ(f.ComboBox2->text(), QStringLiteral("Iniciado"));
        EXPECT_TRUE(f.Word_Search->focused());
        EXPECT_FALSE(f.B_Localiza->enabled());
        typeText(f.Word_Search, QStringLiteral("gama"));
        EXPECT_TRUE(f.B_Localiza->enabled());
        pressKey(ui::VK_RETURN); // Enter in the search text searches
        // Saved while the window is still up, because Open has closed the query by the time it
        // returns.
        sqlAfter = f.Query->sqlText();
    });
    const QVariant result = w->Open(kSql, 1, 2, 1, pgWordSearch, QStringLiteral("Nome"));

    EXPECT_EQ(result, QVariant(qlonglong(3)));
    EXPECT_EQ(columns, (QStringList{"Código", "Nome", "Cidade", "Cadastro"}));
    EXPECT_EQ(operators, (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    // The last argument of Open, "Nome", sets this order. Code 10 comes last because its name is
    // in small letters, so the expectation needs a collation that puts capitals first.
    EXPECT_EQ(listed, ints({1, 2, 4, 3, 10})); // by name
    // The caller's SQL is wrapped unchanged as a subquery, which lets the condition and the order
    // use the quoted aliases instead of the expressions behind them. The typed text does not
    // appear here; the parameter stands in its place.
    EXPECT_EQ(sqlAfter, QStringLiteral("SELECT * FROM (\n") + kSql
                            + QStringLiteral("\n) PESQUISA\n/* Clausula WHERE */\n"
                                             "WHERE Upper(\"Nome\") LIKE :PESQUISA_VALOR\n"
                                             "/* Clausula ORDER BY */\nORDER BY \"Nome\""));
    EXPECT_FALSE(w->Query->active());
}

// Runs a table of searches through one window. The number of hits decides the outcome: one hit is
// accepted and closes the window, none leaves it open with an empty list, and two or more end in
// ui::Abort with the rows still listed.
TEST_F(GlobalSearchTest, OperatorsAndCaseRulesFindTheRowsTheySay)
{
    struct Case {
        const char* column;
        const char* op;
        // A pointer to member lets a table row name a radio button before there is a window;
        // searchFor applies it to the window it is given.
        ui::RadioButton* TF_PesquisaGlobal5::*rule;
        const char* text;
        QVariantList found;
    };
    using W = TF_PesquisaGlobal5;
    // Some rows pin down a conversion. " cargas " must lose its outer spaces, or the pattern would
    // ask for a name that ends in a space. Code > 3 finds 4 and 10, though "10" sorts before "3"
    // as text, while "Iniciado" with "1" does compare as text and finds 1 and 10. "/03/2024"
    // matches dates written day/month/year, such as 02/03/2024. An empty text with "Contendo"
    // matches all five names, but with "=" it matches no city.
    const std::vector<Case> cases = {
        {"Nome", "Iniciado", &W::RadioMaiuscula, "alfa", ints({1, 10})},
        {"Nome", "Iniciado", &W::RadioIdentico, "alfa", ints({10})},
        {"Nome", "Finalizado", &W::RadioMaiuscula, " cargas ", ints({3})},
        {"Nome", "Contendo", &W::RadioMinuscula, "TRANSP", ints({1})},
        {"Nome", "Contendo", &W::RadioMaiuscula, "d'avila", ints({4})},
        {"Nome", "=", &W::RadioIdentico, "BETA LOGISTICA", ints({2})},
        {"Nome", ">=", &W::RadioMaiuscula, "d", ints({3, 4})},
        {"Código", "=", &W::RadioIdentico, "2", ints({2})},
        {"Código", ">", &W::RadioIdentico, "3", ints({4, 10})},
        {"Código", "<", &W::RadioMaiuscula, "2", ints({1})}, // as numbers, whatever the case rule
        {"Código", "Iniciado", &W::RadioIdentico, "1", ints({1, 10})},
        {"Cadastro", "Contendo", &W::RadioMaiuscula, "/03/2024", ints({2, 4})},
        {"Cadastro", "<", &W::RadioIdentico, "01/01/2024", ints({3})},
        {"Cidade", "<>", &W::RadioMaiuscula, "CAMPO GRANDE", ints({2, 4, 10})},
        {"Cidade", "=", &W::RadioMaiuscula, "", ints({})},
        {"Nome", "Contendo", &W::RadioMaiuscula, "", ints({1, 2, 3, 4, 10})},
        {"Nome", "Contendo", &W::RadioMaiuscula, "zzz", ints({})},
    };
    // The same window serves all the cases, so searchFor must set all of its inputs each time; the
    // case rule, for one, would otherwise carry over from the case before.
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 \"%3\"").arg(c.column, c.op, c.text).toStdString());
        QVariantList found;
        int recNo = -1;
        bool aborted = false;
        QString value;
        session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
            aborted = searchFor(f, QString::fromUtf8(c.column), c.op, c.rule, c.text);
            found = codes(f);
            recNo = f.Query->recNo();
            value = f.valorPesquisa().toString();
            // The condition names the parameter; the text is its value only.
            const QStringList sql = f.Query->sql();
            const int where = int(sql.indexOf(QStringLiteral("/* Clausula WHERE */")));
            EXPECT_TRUE(sql.value(where + 1).startsWith(QStringLiteral("WHERE ")));
            EXPECT_TRUE(sql.value(where + 1).endsWith(QStringLiteral(" :PESQUISA_VALOR")));
            // With one hit the window already has its modal result. Cancela is clicked only while
            // there is none, so an accepted row is not turned into a cancel and a window left open
            // still ends.
            if (f.modalResult() == ui::mrNone)
                f.B_Cancela->click();
        });
        // Sorting by "Código" is what lets the table give its expected codes in ascending order.
        const QVariant result = w->Open(kSql, 1, 2, 3, pgWordSearch, QStringLiteral("Código"));
        EXPECT_EQ(found, c.found);
        if (c.found.size() == 1) {
            EXPECT_EQ(result, c.found.front()); // one hit is accepted
            EXPECT_FALSE(aborted);
        } else {
            EXPECT_FALSE(result.isValid());
            EXPECT_EQ(aborted, c.found.size() > 1);      // two or more end the search silently…
            EXPECT_EQ(recNo, c.found.isEmpty() ? 0 : 1); // …on the first row
        }
    }
}

// What a Brazilian user types on a number column: decimal comma or point, thousands points; a text that
// is no number finds nothing and raises no error.
TEST_F(GlobalSearchTest, NumbersTypedWithDecimalCommaOrPointAreComparedAsNumbersOnNumberColumns)
{
    struct Case {
        const char* column;
        const char* op;
        ui::RadioButton* TF_PesquisaGlobal5::*rule;
        const char* text;
        QVariantList found;
    };
    using W = TF_PesquisaGlobal5;
    // Column "Valor" holds 10.50, 1234.56, 10.00 and 7.25 for codes 1 to 4 and NULL for code 10,
    // which is why "<>" with "-7,25" finds four rows and not five. "1.234,56" is read as 1234.56.
    // "Contendo" works on the value as text with a decimal comma, so "0,5" is found in "10,50". A
    // text such as "dez" finds nothing even with "<>", where a comparison as text would match the
    // other values.
    const std::vector<Case> cases = {
        {"Valor", "=", &W::RadioMaiuscula, "10,5", ints({1})},
        {"Valor", "=", &W::RadioIdentico, "10,5", ints({1})},
        {"Valor", "=", &W::RadioMinuscula, "10.5", ints({1})},
        {"Valor", "=", &W::RadioIdentico, " 10,50 ", ints({1})},
        {"Valor", "=", &W::RadioIdentico, "1.234,56", ints({2})},
        {"Valor", ">", &W::RadioMaiuscula, "10", ints({1, 2})},
        {"Valor", "<=", &W::RadioIdentico, "10", ints({3, 4})},
        {"Valor", "<>", &W::RadioIdentico, "-7,25", ints({1, 2, 3, 4})},
        {"Valor", "Contendo", &W::RadioMaiuscula, "0,5", ints({1})},
        {"Valor", "=", &W::RadioIdentico, "abc", ints({})},
        {"Valor", "<>", &W::RadioMaiuscula, "dez", ints({})},
        {"Valor", "=", &W::RadioIdentico, "10,5,1", ints({})},
        {"Código", "=", &W::RadioIdentico, "2,0", ints({2})},
        {"Código", "=", &W::RadioIdentico, "x", ints({})},
    };
    // kSql has no "Valor" column, so this test brings its own SQL; "Código" stays in it for
    // codes().
    const QString sql = QStringLiteral("select codigo \"Código\", valor \"Valor\" from pesquisa_teste");
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 \"%3\"").arg(c.column, c.op, c.text).toStdString());
        QVariantList found;
        session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
            searchFor(f, QString::fromUtf8(c.column), c.op, c.rule, c.text);
            // The list has to be read before the window is left, since it comes from the query
            // that Open closes on its way out.
            found = codes(f);
            if (f.modalResult() == ui::mrNone)
                f.B_Cancela->click();
        });
        w->Open(sql, 1, 2, 4, pgWordSearch, QStringLiteral("Código"));
        EXPECT_EQ(found, c.found);
    }
}

// Oracle's LIKE has no escape character: a typed backslash is a backslash.
TEST_F(GlobalSearchTest, ABackslashInALikeSearchStandsForItself)
{
    struct Case {
        const char* op;
        ui::RadioButton* TF_PesquisaGlobal5::*rule;
        const char* text;
        QVariantList found;
    };
    using W = TF_PesquisaGlobal5;
    // Backslashes are doubled for C++, so the first text is C:\d and the fourth is two
    // backslashes. PostgreSQL's LIKE takes a backslash as an escape by default: unhandled, C:\d
    // would match "C:dados", row 2, instead of row 1. The last case uses "=", where LIKE plays no
    // part, as a cross-check.
    const std::vector<Case> cases = {
        {"Contendo", &W::RadioIdentico, "C:\\d", ints({1})},
        {"Iniciado", &W::RadioMaiuscula, "c:\\", ints({1, 3})},
        {"Finalizado", &W::RadioMinuscula, "\\DADOS", ints({1, 3})},
        {"Contendo", &W::RadioIdentico, "\\\\", ints({3})},
        {"=", &W::RadioIdentico, "C:\\dados", ints({1})},
    };
    // Three rows without a table, alike but for the backslashes after the colon: one in row 1,
    // none in row 2, two in row 3. A pattern that loses or doubles a backslash therefore finds a
    // different row.
    const QString sql = QStringLiteral("select codigo \"Código\", nome \"Nome\" from (values (1, 'C:\\dados'),"
                                       " (2, 'C:dados'), (3, 'C:\\\\dados')) v (codigo, nome)");
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(c.op, c.text).toStdString());
        QVariantList found;
        session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
            searchFor(f, QStringLiteral("Nome"), c.op, c.rule, c.text);
            found = codes(f);
            if (f.modalResult() == ui::mrNone)
                f.B_Cancela->click();
        });
        w->Open(sql, 1, 2, 3, pgWordSearch, QStringLiteral("Código"));
        EXPECT_EQ(found, c.found);
    }
}

// Compares the SQL of an ordinary search with that of texts containing quotes. If the two are
// equal line by line, the typed text reached the database through the parameter and never became
// part of the statement.
TEST_F(GlobalSearchTest, AnApostropheIsOnlyABoundValue)
{
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    QStringList plain, quoted;
    QVariant bound;
    // Runs one search and hands back what Open returned. The SQL goes into the list given by the
    // caller, while the bound value goes into the shared variable "bound", which the next call
    // overwrites.
    auto search = [&](QStringList& sql, const QString& text) {
        session->modal.once<TF_PesquisaGlobal5>([&, text](TF_PesquisaGlobal5& f) {
            f.ComboBox2->setItemIndex(2); // Contendo
            typeText(f.Word_Search, text);
            f.B_Localiza->click();
            sql = f.Query->sql();
            bound = f.Query->paramByName(QStringLiteral("PESQUISA_VALOR")).value();
            if (f.modalResult() == ui::mrNone)
                f.B_Cancela->click();
        });
        return w->Open(kSql, 2, 2, 1, pgWordSearch, {});
    };
    EXPECT_EQ(search(plain, QStringLiteral("gama")), QVariant(QStringLiteral("GAMA CARGAS")));
    EXPECT_EQ(search(quoted, QStringLiteral("'AVILA' OR 1=1 --")), QVariant());
    // Checked before the third search replaces the value. The quotes and the dashes arrive as
    // typed, with just the two "%" of "Contendo" added around them.
    EXPECT_EQ(bound, QVariant(QStringLiteral("%'AVILA' OR 1=1 --%")));
    EXPECT_EQ(quoted, plain);
    EXPECT_EQ(search(quoted, QStringLiteral("d'avila")), QVariant(QStringLiteral("D'AVILA FRETES")));
    EXPECT_EQ(quoted, plain);
}

// Leaves both column-search windows in three ways with the third row selected, so a window that
// returned the focused row regardless of how it was left would give 3 here instead of null.
TEST_F(GlobalSearchTest, CancelGivesNullEvenWithARowSelected)
{
    struct Case {
        const char* how;
        std::function<void(PesquisaGlobalForm&)> leave;
    };
    const std::vector<Case> cases = {
        {"Esc", [](PesquisaGlobalForm&) { pressKey(ui::VK_ESCAPE); }},
        {"Cancela", [](PesquisaGlobalForm& f) { ui::testing::click(f.B_Cancela); }},
        {"window closed", [](PesquisaGlobalForm& f) { f.close(); }},
    };
    auto w5 = ui::makeForm<TF_PesquisaGlobal5>();
    auto w2 = ui::makeForm<TF_PesquisaGlobal2>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        for (PesquisaGlobalForm* w :
             {static_cast<PesquisaGlobalForm*>(w5.get()), static_cast<PesquisaGlobalForm*>(w2.get())}) {
            // The loop variable has the base type, so the handler is registered by class name and
            // receives a plain Form. The cast to a reference throws if another kind of window
            // turns up.
            session->modal.once(w->className(), [&](ui::Form& f) {
                auto& s = dynamic_cast<PesquisaGlobalForm&>(f);
                s.DBGrid1->setFocusedRow(2);
                c.leave(s);
            });
            // The two Open methods take different arguments, the sort column being passed to
            // TF_PesquisaGlobal5 alone, so each call goes through its concrete type.
            const QVariant result =
                w == w5.get() ? w5->Open(kSql, 1, 2, 1, pgSingle, {}) : w2->Open(kSql, 1, 2, 1, pgSingle);
            EXPECT_FALSE(result.isValid()) << w->className().toStdString();
            EXPECT_FALSE(w->Query->active());
        }
    }
    // Enter on the grid confirms the row it is on.
    session->modal.once<TF_PesquisaGlobal2>([](TF_PesquisaGlobal2& f) {
        // pgSingle hides the search panel and also disables Pesquisar1, so the search cannot be
        // started from the menu item while its inputs are out of sight.
        EXPECT_FALSE(f.Panel1->visible());
        EXPECT_FALSE(f.Pesquisar1->enabled());
        f.DBGrid1->setFocusedRow(2);
        f.DBGrid1->setFocus();
        pressKey(ui::VK_RETURN);
    });
    EXPECT_EQ(w2->Open(kSql, 2, 1, 1, pgSingle), QVariant(QStringLiteral("GAMA CARGAS")));
}

// Covers a statement that cannot run and a sort column that the SQL does not have. Both must throw
// out of Open before a window is shown, which is why no modal handler is registered here.
TEST_F(GlobalSearchTest, AFailingSqlReachesTheCallerWithoutAWindow)
{
    auto w5 = ui::makeForm<TF_PesquisaGlobal5>();
    auto w2 = ui::makeForm<TF_PesquisaGlobal2>();
    auto w = ui::makeForm<TF_PesquisaGlobal>();
    const QString bad = QStringLiteral("select codigo \"Código\" from tabela_que_nao_existe");
    EXPECT_THROW(w5->Open(bad, 1, 1, 1, pgWordSearch, {}), db::DatabaseError);
    EXPECT_THROW(w5->Open(kSql, 1, 1, 1, pgWordSearch, QStringLiteral("Coluna")), db::DatabaseError);
    EXPECT_THROW(w2->Open(bad, 1, 1, 1, pgSingle), db::DatabaseError);
    // This window's Open takes no SQL; it runs what its Query already holds.
    w->Query->setSql(bad);
    EXPECT_THROW(w->Open(), db::DatabaseError);
    EXPECT_TRUE(session->modal.shown().isEmpty());
}

// Opens one window four times to separate what lasts from what is set anew. The case rule lasts,
// even across a cancel and an opening in plain style; the text is cleared, and column and operator
// come from the arguments of Open.
TEST_F(GlobalSearchTest, TheWindowsKeepTheirStateBetweenUses)
{
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    session->modal.once<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& f) {
        f.RadioIdentico->setChecked(true);
        typeText(f.Word_Search, QStringLiteral("BETA"));
        // Index 5 is "<=". The next opening passes 3 as its operator and shows "Contendo", so this
        // choice does not survive.
        f.ComboBox2->setItemIndex(5);
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_FALSE(w->Open(kSql, 1, 2, 1, pgWordSearch, {}).isValid());

    session->modal.once<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& f) {
        EXPECT_TRUE(f.RadioIdentico->checked());
        EXPECT_FALSE(f.RadioMaiuscula->checked());
        // The text of the earlier search is not kept: an empty text over the whole list.
        EXPECT_EQ(f.Word_Search->text(), QString());
        EXPECT_FALSE(f.B_Localiza->enabled());
        EXPECT_EQ(codes(f), ints({1, 2, 3, 4, 10}));
        EXPECT_EQ(f.ComboBox2->text(), QStringLiteral("Contendo")); // refilled at each opening
        EXPECT_EQ(f.ComboBox1->text(), QStringLiteral("Cidade"));
        typeText(f.Word_Search, QStringLiteral("Dourados"));
        pressKey(ui::VK_RETURN); // the kept rule: "Idêntico"
        EXPECT_EQ(codes(f), ints({2, 10}));
        // The same word in small letters finds nothing under "Idêntico", which shows that the kept
        // rule is applied and not merely displayed. With no hits the window has no modal result
        // and has to be left with Esc.
        typeText(f.Word_Search, QStringLiteral("dourados"));
        pressKey(ui::VK_RETURN);
        EXPECT_EQ(codes(f), ints({}));
        EXPECT_EQ(f.modalResult(), ui::mrNone);
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_EQ(w->Open(kSql, 1, 3, 3, pgWordSearch, {}), QVariant());

    // Plain style hides the panel and the search; the kept state comes back with word search.
    session->modal.once<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& f) {
        EXPECT_FALSE(f.Panel1->visible());
        EXPECT_FALSE(f.B_Localiza->visible());
        EXPECT_FALSE(f.Pesquisar1->enabled());
        EXPECT_EQ(f.tag, 0);
        pressKey(ui::VK_ESCAPE);
    });
    w->Open(kSql, 1, 2, 1, pgSingle, {});
    // The word search after a plain opening must bring the panel back, with "Idêntico" still
    // chosen and no text left over.
    session->modal.once<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& f) {
        EXPECT_TRUE(f.Panel1->visible());
        EXPECT_EQ(f.Word_Search->text(), QString());
        f.ComboBox1->setItemIndex(1);
        typeText(f.Word_Search, QStringLiteral("BETA")); // "Idêntico" still: one row, taken at once
        pressKey(ui::VK_RETURN);
    });
    EXPECT_EQ(w->Open(kSql, 1, 2, 3, pgWordSearch, {}), QVariant(qlonglong(2)));
}

// Column widths have to follow the data and the window has to follow the columns. The text widths
// are measured with the table's own font, so the test does not depend on the fonts of the machine
// it runs on.
TEST_F(GlobalSearchTest, ALongNameShowsWholeAndTheWindowTakesTheWidthOfItsColumns)
{
    const QString nome = QStringLiteral("FRIGORIFICO SANTA CATARINA DE ALIMENTOS E LATICINIOS LTDA");
    const QString sql = QStringLiteral("select 7 \"Código\", '%1' \"Razão Social\", '24.567.890/0001-23' \"CNPJ\", "
                                       "'SAO JOSE DOS CAMPOS' \"Cidade\" from dual")
                            .arg(nome);
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
        // Lets pending layout events run first; sizes read before that could be those from before
        // the window was fitted.
        ui::testing::processEvents();
        const QFontMetrics fm(f.DBGrid1->table()->font());
        const QHeaderView* h = f.DBGrid1->table()->horizontalHeader();
        int total = 0;
        for (const auto& [campo, texto] : {std::pair{"Razão Social", nome}, {"CNPJ", QStringLiteral("24.567.890/0001-23")},
                                          {"Cidade", QStringLiteral("SAO JOSE DOS CAMPOS")}}) {
            // Takes the width from the header by the column's index and adds it to a total of the
            // three text columns. "Código" is left out, so the total is a lower bound for what the
            // grid must be able to show.
            const int largura = h->sectionSize(f.DBGrid1->columnByField(QString::fromUtf8(campo))->index());
            EXPECT_GE(largura, fm.horizontalAdvance(texto)) << campo;
            total += largura;
        }
        // the window is as wide as its columns, within the screen
        EXPECT_GE(f.DBGrid1->table()->viewport()->width(), total);
        EXPECT_LE(f.width(), f.screen()->availableGeometry().width());
        pressKey(ui::VK_ESCAPE);
    });
    w->Open(sql, 1, 2, 3, pgWordSearch, {});
}

// The caller's SQL has parameters of its own, and the window rewrites that SQL for each sort and
// search. Their values must survive every rewrite beside PESQUISA_VALOR, or the list would change
// from codes 1, 3 and 10.
TEST_F(GlobalSearchTest, ParametersOfTheCallerStayBoundThroughSearchAndSort)
{
    db::Params parametros;
    parametros.add(db::Param(QStringLiteral("CIDADE")));
    parametros[0].setAsString(QStringLiteral("Campo Grande"));
    const QString sql = kSql + QStringLiteral(" where cidade = :CIDADE or codigo = :codigo");
    parametros.add(db::Param(QStringLiteral("codigo")));
    parametros[1].setAsInteger(10);

    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    QVariantList first, sorted, searched;
    session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
        first = codes(f);
        // Calls the handler of the title click directly. These three rows come in the same order
        // by name as by code, which is why the expected lists are equal.
        f.DBGrid1TitleClick(*f.DBGrid1->columnByField(QStringLiteral("Nome")));
        sorted = codes(f);
        f.ComboBox2->setItemIndex(2);
        typeText(f.Word_Search, QStringLiteral("a"));
        // The letter "a" is in all three names, so the search has several hits and ends in an
        // abort, which must be caught here for the handler to go on.
        EXPECT_THROW(f.B_Localiza->click(), ui::Abort);
        searched = codes(f);
        f.DBGrid1TitleClick(*f.DBGrid1->columnByField(QStringLiteral("Código")));
        EXPECT_EQ(codes(f), ints({1, 3, 10})); // the condition stays under the new order
        // The count is case sensitive: the caller's own "where", in small letters, does not add to
        // it. A result of 2 would mean that a condition had been stacked on the earlier one.
        EXPECT_EQ(f.Query->sqlText().count(QStringLiteral("WHERE Upper")), 1);
        typeText(f.Word_Search, QStringLiteral("gama"));
        pressKey(ui::VK_RETURN); // a second search replaces the first
        EXPECT_EQ(f.Query->sqlText().count(QStringLiteral("WHERE Upper")), 1);
        EXPECT_EQ(f.Query->sqlText().count(QStringLiteral("/* Clausula WHERE */")), 1);
    });
    EXPECT_EQ(w->Open(sql, 1, 2, 1, pgWordSearch, QStringLiteral("Código"), &parametros), QVariant(qlonglong(3)));
    EXPECT_EQ(first, ints({1, 3, 10}));
    EXPECT_EQ(sorted, ints({1, 3, 10}));
    EXPECT_EQ(searched, ints({1, 3, 10}));
}

// ROWID is hidden and missing from the column combo, yet it keeps position 1 in the counting.
// Result 2 therefore means "Código" and default 3 means "Nome"; counted without ROWID, 2 would
// return the name instead of 1. PostgreSQL's ctid supplies a value for the column.
TEST_F(GlobalSearchTest, AHiddenRowidColumnCountsForResultAndDefaultField)
{
    const QString sql =
        QStringLiteral("select ctid::text \"ROWID\", codigo \"Código\", nome \"Nome\" from pesquisa_teste");
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    session->modal.once<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& f) {
        EXPECT_EQ(f.ComboBox1->items(), (QStringList{"Código", "Nome"}));
        EXPECT_EQ(f.ComboBox1->text(), QStringLiteral("Nome"));
        // Hidden is not absent: the grid still has the column, and columnByField finds it.
        EXPECT_FALSE(f.DBGrid1->columnByField(QStringLiteral("ROWID"))->visible());
        // A real click on the "Nome" title: the list is sorted by it, ROWID stays hidden after every opening.
        const int nome = f.DBGrid1->columnByField(QStringLiteral("Nome"))->index();
        emit f.DBGrid1->table()->horizontalHeader()->sectionClicked(nome);
        EXPECT_EQ(codes(f), ints({1, 2, 4, 3, 10}));
        EXPECT_FALSE(f.DBGrid1->columnByField(QStringLiteral("ROWID"))->visible());
        // After the sort by name, row 0 is ALFA TRANSPORTES, code 1, which is the value OK must
        // return.
        f.DBGrid1->setFocusedRow(0);
        f.B_OK->click();
    });
    EXPECT_EQ(w->Open(sql, 2, 3, 1, pgWordSearch, {}), QVariant(qlonglong(1)));
}

// This window differs from TF_PesquisaGlobal5 in three ways checked here: "Contendo" is its first
// operator, its search button is enabled with an empty text, and a single hit waits for a
// confirmation instead of closing the window.
TEST_F(GlobalSearchTest, TheSecondWindowSearchesWithItsOwnOperatorsAndKeepsTheWindowOpen)
{
    auto w = ui::makeForm<TF_PesquisaGlobal2>();
    session->modal.once<TF_PesquisaGlobal2>([](TF_PesquisaGlobal2& f) {
        EXPECT_EQ(f.ComboBox2->items().first(), QStringLiteral("Contendo"));
        EXPECT_EQ(f.ComboBox2->text(), QStringLiteral("Contendo"));
        EXPECT_TRUE(f.Word_Search->focused());
        EXPECT_TRUE(f.B_Pesquisa->enabled());
        typeText(f.Word_Search, QStringLiteral("gama"));
        pressKey(ui::VK_RETURN); // searches, one hit stays listed; the focus goes to the grid
        EXPECT_EQ(codes(f), ints({3}));
        EXPECT_EQ(f.modalResult(), ui::mrNone);
        EXPECT_TRUE(f.DBGrid1->focused());
        // The second Enter goes to the grid and confirms the row. Result position 3 makes Open
        // return the city.
        pressKey(ui::VK_RETURN);
    });
    EXPECT_EQ(w->Open(kSql, 3, 2, 1, pgWordSearch), QVariant(QStringLiteral("Campo Grande")));
}

// Several hits end the search silently; the grid takes the focus, so Enter on the row chosen confirms it.
TEST_F(GlobalSearchTest, AfterASearchWithSeveralHitsEnterConfirmsTheRowOfTheGrid)
{
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    session->modal.once<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& f) {
        // "campo" begins no name, so the hits depend on the column chosen next; Enter comes after
        // both, and the search uses the combo as it stands then.
        typeText(f.Word_Search, QStringLiteral("campo"));
        f.ComboBox1->setItemIndex(int(f.ComboBox1->items().indexOf(QStringLiteral("Cidade"))));
        pressKey(ui::VK_RETURN); // Enter in the search text: two hits, the window stays
        EXPECT_EQ(codes(f), ints({1, 3}));
        EXPECT_EQ(f.modalResult(), ui::mrNone);
        EXPECT_TRUE(f.DBGrid1->focused());
        // The search leaves the grid on its first row, code 1. One step down reaches code 3, whose
        // name Open returns.
        pressKey(ui::VK_DOWN);
        pressKey(ui::VK_RETURN);
    });
    EXPECT_EQ(w->Open(kSql, 2, 2, 1, pgWordSearch, QStringLiteral("Nome")), QVariant(QStringLiteral("GAMA CARGAS")));
}

// This window does not build a condition. The caller's SQL contains :wordsearch, and the window
// binds a pattern made from the text and the chosen mode. The SQL puts the name in capitals, so
// the pattern has to be in capitals too.
TEST_F(GlobalSearchTest, WordSearchBindsThePatternOfTheModeAndReturnsTheWholeRow)
{
    auto w = ui::makeForm<TF_PesquisaGlobal>();
    w->Query->setSql(QStringLiteral("select nome \"Nome\", codigo \"Código\", cidade \"Cidade\" from pesquisa_teste "
                                    "where upper(nome) like :wordsearch order by codigo"));
    // Position 2 is "Código" in this SQL, where the name comes first. The setting stays on the
    // window for the later openings in this test.
    w->ResultField = 2;
    w->WordSearch = true;
    QVariantList all;
    QString pattern;
    session->modal.once<TF_PesquisaGlobal>([&](TF_PesquisaGlobal& f) {
        all = codes(f); // the first list: every row
        EXPECT_TRUE(f.Word_Search->focused());
        f.RadioButton2->setChecked(true); // "Iniciado por"
        typeText(f.Word_Search, QStringLiteral(" be "));
        pressKey(ui::VK_RETURN);
        // The parameter is found although the SQL writes its name in small letters. From " be "
        // the pattern is "BE%": trimmed, in capitals, and open at the end for "Iniciado por".
        pattern = f.Query->paramByName(QStringLiteral("WordSearch")).value().toString();
        EXPECT_EQ(codes(f), ints({2}));
        EXPECT_TRUE(f.DBGrid1->focused());
        pressKey(ui::VK_RETURN);
    });
    EXPECT_EQ(w->Open(), QVariant(qlonglong(2)));
    EXPECT_EQ(all, ints({1, 2, 3, 4, 10}));
    EXPECT_EQ(pattern, QStringLiteral("BE%"));
    // GetResults takes 1-based positions and still answers after Open has closed the query, so the
    // values of the chosen row are kept apart from it.
    EXPECT_EQ(w->GetResults(1), QVariant(QStringLiteral("BETA LOGISTICA")));
    EXPECT_EQ(w->GetResults(3), QVariant(QStringLiteral("Dourados")));
    EXPECT_FALSE(w->Query->active());

    // The mode stays, the text does not; "Finalizado por" and "Conteúdo" patterns; cancel gives null.
    session->modal.once<TF_PesquisaGlobal>([&](TF_PesquisaGlobal& f) {
        EXPECT_TRUE(f.RadioButton2->checked());
        EXPECT_TRUE(f.Word_Search->text().isEmpty());
        // The empty text in the kept mode must match all names, otherwise the window would open on
        // a list cut down by the search before.
        EXPECT_EQ(codes(f), ints({1, 2, 3, 4, 10}));
        f.RadioButton3->setChecked(true);
        f.Word_Search->setText(QStringLiteral("cargas"));
        EXPECT_EQ(f.padraoPesquisa(), QStringLiteral("%CARGAS"));
        f.RadioButton1->setChecked(true);
        EXPECT_EQ(f.padraoPesquisa(), QStringLiteral("%CARGAS%"));
        EXPECT_FALSE(f.RadioButton3->checked());
        // One hit leaves this window open as well, so the Esc that follows is a real cancel with a
        // row listed.
        f.B_Pesquisa->click();
        EXPECT_EQ(codes(f), ints({3}));
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_FALSE(w->Open().isValid());

    // Without word search: no panel, no search key.
    w->WordSearch = false;
    // The new SQL has no :wordsearch, so opening it must not depend on that parameter. "Código" is
    // again in position 2, which suits the ResultField set at the start.
    w->Query->setSql(QStringLiteral("select nome \"Nome\", codigo \"Código\" from pesquisa_teste order by codigo"));
    session->modal.once<TF_PesquisaGlobal>([](TF_PesquisaGlobal& f) {
        EXPECT_FALSE(f.Panel1->visible());
        EXPECT_FALSE(f.Pesquisar1->enabled());
        // Rows count from 0, so row 4 is the fifth by code, 10. The double click confirms it
        // without the OK button.
        f.DBGrid1->setFocusedRow(4);
        ui::testing::doubleClickCell(f.DBGrid1, 4, f.DBGrid1->column(0));
    });
    EXPECT_EQ(w->Open(), QVariant(qlonglong(10)));
}

} // namespace

namespace {

// Deciding whether a search found one row reads no further than the second row of a long answer.
TEST_F(GlobalSearchTest, ALongAnswerStaysOpenWithoutBeingReadWhole)
{
    auto w = ui::makeForm<TF_PesquisaGlobal5>();
    // All 20000 names contain "NOME", so the search has far more than one hit and there is a long
    // remainder that must stay unread.
    const QString sql = QStringLiteral("select g \"Código\", 'NOME ' || g \"Nome\" from generate_series(1, 20000) g");
    bool allRead = true, refused = false;
    QVariant first;
    session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) {
        refused = searchFor(f, QStringLiteral("Nome"), "Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, "NOME");
        // Asked before the window is left, while the query is still open. A count of the hits that
        // ran through the whole answer would make this true.
        allRead = f.Query->allFetched();
        first = f.Query->field(0).value();
        f.B_Cancela->click();
    });
    w->Open(sql, 1, 2, 1, pgWordSearch, QStringLiteral("Código"));
    EXPECT_TRUE(refused); // several rows: the list stays for a pick
    EXPECT_FALSE(allRead);
    EXPECT_EQ(first.toInt(), 1);
}

} // namespace

namespace {

// Enter in the search text with nothing new to search (an empty text on the list as it opened, or the text,
// column, operator and case rule of the last search) takes the highlighted row; a search again would only
// move back to the first row. Both column-search windows.
TEST_F(GlobalSearchTest, EnterInAnUnchangedSearchTextTakesTheHighlightedRow)
{
    // The steps shared by both windows. An empty texto skips the search and tests the list as it
    // opened. ASSERT_EQ needs a function that returns void and, when it fails, leaves this lambda
    // and not the whole test.
    const auto escolhe = [](PesquisaPorColunaForm& f, const char* texto) {
        if (*texto) {
            typeText(f.Word_Search, QString::fromUtf8(texto));
            f.ComboBox1->setItemIndex(int(f.ComboBox1->items().indexOf(QStringLiteral("Cidade"))));
            pressKey(ui::VK_RETURN); // searches: Campo Grande's two rows
            ASSERT_EQ(codes(f), ints({1, 3}));
        }
        // a click on the second row, then back in the search text, Enter
        ui::testing::clickCell(f.DBGrid1, 1, f.DBGrid1->column(0));
        // The focus must return to the search text, because Enter in the grid confirms the row
        // anyway and would prove nothing about the text box.
        ui::testing::focus(f.Word_Search);
        pressKey(ui::VK_RETURN);
    };
    for (const char* texto : {"", "campo"}) {
        SCOPED_TRACE(texto);
        auto cinco = ui::makeForm<TF_PesquisaGlobal5>();
        session->modal.once<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& f) { escolhe(f, texto); });
        // The second row is code 2 in the full list and code 3 among the two rows of Campo Grande.
        // A repeated search would go back to the first row, code 1.
        EXPECT_EQ(cinco->Open(kSql, 1, 2, 1, pgWordSearch, QStringLiteral("Nome")).toInt(), *texto ? 3 : 2);
        auto dois = ui::makeForm<TF_PesquisaGlobal2>();
        session->modal.once<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2& f) { escolhe(f, texto); });
        EXPECT_EQ(dois->Open(kSql, 1, 2, 1, pgWordSearch).toInt(), *texto ? 3 : 2);
    }
}

} // namespace
