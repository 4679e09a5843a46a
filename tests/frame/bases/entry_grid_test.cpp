/*
 * Checks the register windows of the newer base (TF_PessoaRegistro5) and the older one
 * (TF_PessoaRegistro2): which buttons the rights and rows enable, how filters and listings are
 * opened, how title clicks sort and how a row is read again. The rights cases run through one
 * template, so both bases face the same checks with different expected values. The filter and
 * listing tests create StandIns first, then script the fake filter windows or read the calls the
 * fake listings recorded. Rows are stored before a window is shown, since the main table is open
 * once it is.
 */
#include "platform/ui/lang_dispatcher.h"
#include "platform/ui/menu_item.h"
#include "tests/frame/bases/register_windows.h"

namespace {

// Walks the whole query in its current order and leaves the cursor at the end, so a caller that
// needs a certain row must move there again. An empty query gives an empty list.
QStringList columnValues(db::Query& q, const QString& field)
{
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.fieldByName(field).asString();
    return values;
}

// The expected states of the four buttons. The first three also apply to the matching menu items;
// print is compared with its button alone.
struct ButtonStates {
    bool novo, altera, exclui, print;
};

// A 1 in the first three numbers forbids the action. The rows flag does not create anything: it
// states what the caller has prepared and is checked against the table.
struct RightsCase {
    const char* name;
    int noInsert, noUpdate, noDelete;
    bool rows;
    ButtonStates expected;
    const char* alteraCaption;
};

template <class Register>
void checkRights(const RightsCase& c)
{
    SCOPED_TRACE(c.name);
    // The rights must be in place before the window is created and shown, since that is when they
    // take effect on the buttons.
    BaseWindowTest::setRights(c.noInsert, c.noUpdate, c.noDelete);
    ui::FormPtr<Register> w(ui::createForm<Register>());
    // Enabled beforehand, so a disabled print button afterwards is the window's own doing.
    w->B_Print->setEnabled(true);
    w->show();
    ASSERT_TRUE(w->MainTable->active());
    EXPECT_EQ(w->MainTable->isEmpty(), !c.rows);
    EXPECT_EQ(w->B_Novo->enabled(), c.expected.novo);
    EXPECT_EQ(w->B_Altera->enabled(), c.expected.altera);
    EXPECT_EQ(w->B_Exclui->enabled(), c.expected.exclui);
    EXPECT_EQ(w->B_Print->enabled(), c.expected.print);
    EXPECT_EQ(w->B_Altera->caption(), QString::fromUtf8(c.alteraCaption));
    EXPECT_EQ(w->Novo1->enabled(), c.expected.novo);
    EXPECT_EQ(w->Altera1->enabled(), c.expected.altera);
    EXPECT_EQ(w->Exclui1->enabled(), c.expected.exclui);
}

} // namespace

class RegisterWindowTest : public BaseWindowTest { };

TEST_F(RegisterWindowTest, RightsAndRowsEnableTheButtonsOfTheNewBase)
{
    addPessoa(1, QStringLiteral("Ana"), 10);
    // One right is taken away at a time. Without the update right Altera stays enabled under its
    // usual caption, because it still opens the record for reading.
    const RightsCase cases[] = {
        {"every right", 0, 0, 0, true, {true, true, true, true}, "&Altera"},
        {"no delete right", 0, 0, 1, true, {true, true, false, true}, "&Altera"},
        {"no update right: Altera opens the editor read-only", 0, 1, 0, true, {true, true, true, true}, "&Altera"},
        {"no insert right", 1, 0, 0, true, {false, true, true, true}, "&Altera"},
    };
    for (const RightsCase& c : cases)
        checkRights<TF_PessoaRegistro5>(c);
    tests::execSql(QStringLiteral("DELETE FROM bt_pessoa"));
    // With no rows everything that needs a record is disabled, print included, while Novo stays
    // available.
    checkRights<TF_PessoaRegistro5>({"no rows", 0, 0, 1, false, {true, false, false, false}, "&Altera"});
}

TEST_F(RegisterWindowTest, RightsEnableTheButtonsOfTheOldBaseOnceWhateverTheRows)
{
    addPessoa(1, QStringLiteral("Ana"), 10);
    // The older base differs in the caption: without the update right the button reads
    // "&Visualiza".
    const RightsCase cases[] = {
        {"no delete right", 0, 0, 1, true, {true, true, false, true}, "&Altera"},
        {"no update right", 0, 1, 0, true, {true, true, true, true}, "&Visualiza"},
        {"no insert right", 1, 0, 0, true, {false, true, true, true}, "&Altera"},
    };
    for (const RightsCase& c : cases)
        checkRights<TF_PessoaRegistro2>(c);
    tests::execSql(QStringLiteral("DELETE FROM bt_pessoa"));
    // The same empty table as in the newer base's test, yet all four buttons stay enabled: rows
    // play no part here.
    checkRights<TF_PessoaRegistro2>({"no rows", 0, 0, 0, false, {true, true, true, true}, "&Altera"});
}

TEST_F(RegisterWindowTest, FilterWindowsAndListingsNotYetInstalledAreNamedWhenCalled)
{
    // The real windows install themselves when the module loads; here they must be missing.
    frame::filtroGlobal2Creation().install({});
    frame::filtroGlobalCreation().install({});
    frame::listagem5Creation().install({});
    frame::listagemCreation().install({});
    ui::FormPtr<TF_PessoaRegistro5> w5(ui::createForm<TF_PessoaRegistro5>());
    ui::FormPtr<TF_PessoaRegistro2> w2(ui::createForm<TF_PessoaRegistro2>());
    w5->show();
    w2->show();
    // Turns the expected exception into "name | message" and gives an empty string when nothing
    // was thrown. Any other exception passes through and fails the test.
    auto failure = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const frame::WindowNotAvailable& e) {
            return e.windowName() + QStringLiteral(" | ") + QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(failure([&] { w5->B_FiltroClick(); }),
              QStringLiteral("TF_FiltroGlobal2 | A janela TF_FiltroGlobal2 não está disponível."));
    // Cutting at the first space leaves the bare window name, so TF_FiltroGlobal2 would not pass
    // for TF_FiltroGlobal.
    EXPECT_EQ(failure([&] { w2->AplicaFiltro(QStringLiteral("1 = 1")); }).section(QLatin1Char(' '), 0, 0),
              QStringLiteral("TF_FiltroGlobal"));
    // No grid named: printing does nothing at all.
    EXPECT_EQ(failure([&] { w5->B_PrintClick(); }), QString());
    // With a grid named, the same click gets as far as asking for the listing and fails there.
    w5->Grid = w5->DBGrid1;
    w2->Grid = w2->DBGrid1;
    EXPECT_EQ(failure([&] { w5->B_PrintClick(); }).section(QLatin1Char(' '), 0, 0), QStringLiteral("TF_Listagem5"));
    EXPECT_EQ(failure([&] { w2->B_PrintClick(); }).section(QLatin1Char(' '), 0, 0), QStringLiteral("TF_Listagem"));
}

TEST_F(RegisterWindowTest, ListingsAreChosenByGridKindAndTitledInTheActiveLanguage)
{
    StandIns standIns;
    ui::FormPtr<TF_PessoaRegistro5> w5(ui::createForm<TF_PessoaRegistro5>());
    ui::FormPtr<TF_PessoaRegistro2> w2(ui::createForm<TF_PessoaRegistro2>());
    // The view gets w2 as its owner, so the test does not delete it.
    auto* view = new ui::GridView(w2.get(), QStringLiteral("cxGridDBTableView1"));
    w5->Grid = w5->DBGrid1;
    w5->B_PrintClick();
    w2->Grid = w2->DBGrid1;
    w2->B_PrintClick();
    // The plain grid is cleared so that the banded view is the one left to print.
    w2->Grid = nullptr;
    w2->cxGridBandTV = view;
    w2->B_PrintClick();
    // Three clicks in order: three calls for the newer base, four for the older with a plain grid,
    // three for the older with the banded view. The preview comes last, after the title is set.
    EXPECT_EQ(FakeListing::calls, (QStringList{QStringLiteral("grid:DBGrid1"), QStringLiteral("title:Listagem Pessoas"),
                                               QStringLiteral("preview"), QStringLiteral("TF_Listagem"),
                                               QStringLiteral("grid:DBGrid1"), QStringLiteral("title:Listagem Pessoas"),
                                               QStringLiteral("preview"), QStringLiteral("banded:cxGridDBTableView1"),
                                               QStringLiteral("title:Listagem Pessoas"), QStringLiteral("preview")}));

    // The recorded calls are shared by all fake listings; clearing them puts the next title at
    // index 1.
    FakeListing::calls.clear();
    ui::LangDispatcher::instance().setLanguage(3);
    // The captions change in a window that already exists, without creating it again.
    EXPECT_EQ(w5->B_Novo->caption(), QStringLiteral("&New"));
    EXPECT_EQ(w5->Sair1->caption(), QStringLiteral("E&xit"));
    w5->B_PrintClick();
    // The title was recorded at the click, so the language can be put back before the checks and
    // later tests start in Portuguese.
    ui::LangDispatcher::instance().setLanguage(1);
    EXPECT_EQ(FakeListing::calls.value(1), QStringLiteral("title:ReportPessoas"));
    EXPECT_EQ(w5->B_Novo->caption(), QStringLiteral("&Novo"));
}

TEST_F(RegisterWindowTest, FilterOfTheNewBaseKeepsTheConfirmedCriteriaAndFollowsTheRows)
{
    addPessoa(1, QStringLiteral("Ana"), 10);
    StandIns standIns;
    ui::FormPtr<TF_PessoaRegistro5> w(ui::createForm<TF_PessoaRegistro5>());
    w->show();
    // Kept so that the second run of the script can put the unfiltered query back.
    const QStringList original = w->MainTable->sql();
    QStringList seen;
    // The same script serves two clicks and chooses its branch by the criteria it is given: none
    // the first time, the kept one the second time.
    FakeFiltroGlobal2::script = [&](FakeFiltroGlobal2& f, db::Query& mtable) {
        EXPECT_EQ(w->F_FiltroGlobal2, &f);
        EXPECT_EQ(&mtable, w->MainTable);
        db::Query& c = *f.Q_Criterio;
        seen << QString::number(c.recordCount());
        if (c.isEmpty()) {
            // The user adds one criterion that finds nothing.
            c.append();
            c.fieldByName(QStringLiteral("campo")).setAsString(QStringLiteral("nome"));
            c.fieldByName(QStringLiteral("operador")).setAsString(QStringLiteral("IGUAL"));
            c.fieldByName(QStringLiteral("valor1")).setAsString(QStringLiteral("Zé"));
            c.post();
            // The query is closed before its text is replaced and opened again, since the window
            // looks at the resulting rows after the filter.
            mtable.close();
            mtable.setSql(QStringLiteral("select id, nome, valor from bt_pessoa where 1 = 0"));
            mtable.open();
        } else {
            seen << c.fieldByName(QStringLiteral("valor1")).asString();
            c.first();
            c.del();
            mtable.close();
            mtable.setSql(original);
            mtable.open();
        }
        // Stands for the user's confirmation; without it the criteria would not be kept.
        f.OK = true;
    };

    // The first click finds 0 criteria, adds "Zé" and leaves an empty table, so the buttons that
    // need a row go off.
    w->B_FiltroClick();
    EXPECT_EQ(w->F_FiltroGlobal2, nullptr);
    // The criterion outlives the filter window, which is already gone: the register holds it in a
    // query of its own.
    EXPECT_EQ(w->Q_Criterio_Filtro2->recordCount(), 1);
    EXPECT_TRUE(w->MainTable->isEmpty());
    EXPECT_FALSE(w->B_Altera->enabled());
    EXPECT_FALSE(w->B_Exclui->enabled());
    EXPECT_FALSE(w->B_Print->enabled());
    EXPECT_FALSE(w->Altera1->enabled());

    // The second click gets the kept criterion back, which explains "1" and "Zé" in the list, and
    // removes it.
    w->B_FiltroClick();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Zé")}));
    // Confirming an emptied list empties the kept one too, and the returned rows enable the
    // buttons again.
    EXPECT_EQ(w->Q_Criterio_Filtro2->recordCount(), 0);
    EXPECT_FALSE(w->MainTable->isEmpty());
    EXPECT_TRUE(w->B_Altera->enabled());
    EXPECT_TRUE(w->B_Exclui->enabled());
    EXPECT_TRUE(w->B_Print->enabled());

    // A cancelled filter leaves the kept criteria as they were.
    FakeFiltroGlobal2::script = [](FakeFiltroGlobal2& f, db::Query&) {
        f.Q_Criterio->append();
        f.Q_Criterio->fieldByName(QStringLiteral("campo")).setAsString(QStringLiteral("valor"));
        f.Q_Criterio->post();
        f.OK = false;
    };
    w->B_FiltroClick();
    // The criterion added before cancelling went into the filter window's own rows and did not
    // reach the register's.
    EXPECT_EQ(w->Q_Criterio_Filtro2->recordCount(), 0);
}

TEST_F(RegisterWindowTest, FilterOfTheOldBaseChangesNothingWhenTheSqlIsTheSameIgnoringCase)
{
    addPessoa(1, QStringLiteral("Ana"), 10);
    addPessoa(2, QStringLiteral("Beto"), 20);
    addPessoa(3, QStringLiteral("Bia"), 30);
    StandIns standIns;
    ui::FormPtr<TF_PessoaRegistro2> w(ui::createForm<TF_PessoaRegistro2>());
    w->show();
    int opens = 0;
    // Set after show(), so the first opening is not counted and each later one stands for a filter
    // applied.
    w->MainTable->afterOpen = [&](db::Dataset&) { ++opens; };
    const QString base = w->GetSQLPrincipal();
    EXPECT_EQ(base, QStringLiteral("select id, nome, valor from bt_pessoa where valor >= :minimo"));

    FakeFiltroGlobal::script = [&](FakeFiltroGlobal& f, db::Query& mtable, bool oculto) {
        EXPECT_FALSE(oculto);
        EXPECT_EQ(&mtable, w->MainTable);
        EXPECT_EQ(f.SQL_MAINTABLE, base);
        EXPECT_EQ(f.criterio(), QString());
        f.setCriterio(QStringLiteral("nome like 'B%'"));
        f.setOrdem(QStringLiteral("nome"));
        f.ParametersCount = 1;
        // The filter also hands over the value of the base query's parameter. With minimo at 25,
        // Beto (20) falls out although the name begins with B, and only Bia (30) is left.
        f.ParametersValues = {{QVariant(25.0), QStringLiteral("minimo"), db::FieldType::Float}};
        return QStringLiteral("SELECT * FROM ( ") + f.SQL_MAINTABLE + QStringLiteral(") X where (nome like 'B%')");
    };
    w->B_FiltroClick();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(w->GetCriterioFiltro(), QStringLiteral("nome like 'B%'"));
    EXPECT_EQ(w->ULTIMO_ORDER_BY_Filtro, QStringLiteral("nome"));
    EXPECT_EQ(columnValues(*w->MainTable, QStringLiteral("nome")), QStringList{QStringLiteral("Bia")});

    // The same text in other letters: no reopening, the kept criteria stay.
    FakeFiltroGlobal::script = [](FakeFiltroGlobal& f, db::Query& mtable, bool) {
        EXPECT_EQ(f.criterio(), QStringLiteral("nome like 'B%'"));
        f.setCriterio(QStringLiteral("outro"));
        // Only the case differs from the current text, so the register takes it as unchanged and
        // also drops the criterion "outro" set above.
        return mtable.sqlText().toUpper();
    };
    w->B_FiltroClick();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(w->GetCriterioFiltro(), QStringLiteral("nome like 'B%'"));

    // Applied directly, with an extra condition that is kept.
    FakeFiltroGlobal::script = [](FakeFiltroGlobal& f, db::Query&, bool oculto) {
        EXPECT_TRUE(oculto);
        EXPECT_EQ(f.CONDICAO_EXTRA, QStringLiteral("valor < 30"));
        f.ParametersCount = 1;
        // With minimo back at 0 all three rows pass the base query, and "valor < 30" then removes
        // Bia, whose value is exactly 30.
        f.ParametersValues = {{QVariant(0.0), QStringLiteral("minimo"), db::FieldType::Float}};
        return QStringLiteral("SELECT * FROM ( ") + f.SQL_MAINTABLE + QStringLiteral(") X where (") + f.CONDICAO_EXTRA
               + QStringLiteral(")");
    };
    // This way the filter window is told to work hidden. The statement is built on the base query
    // again, so the earlier condition on the name no longer applies and Ana comes back.
    w->AplicaFiltro(QStringLiteral("valor < 30"));
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(w->ULTIMA_CONDICAO_EXTRA, QStringLiteral("valor < 30"));
    EXPECT_EQ(columnValues(*w->MainTable, QStringLiteral("nome")),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Beto")}));
}

TEST_F(RegisterWindowTest, TitleClicksOfTheOldBaseAlternateAscendingAndDescending)
{
    addPessoa(1, QStringLiteral("Bia"), 10);
    addPessoa(2, QStringLiteral("Ana"), 20);
    addPessoa(3, QStringLiteral("Caio"), 30);
    ui::FormPtr<TF_PessoaRegistro2> w(ui::createForm<TF_PessoaRegistro2>());
    w->show();
    // The column is given in capitals, while the sort clause uses the field's lower-case name in
    // quotes.
    ui::GridColumn* nome = w->DBGrid1->addColumn(QStringLiteral("NOME"));

    // The first click sorts upwards. The direction is written at the end of the statement, and the
    // kept order holds the field alone.
    w->OnCliqueTitulo(nome);
    EXPECT_EQ(w->MainTable->sql().last(), QStringLiteral("ORDER BY \"nome\" ASC /* ORDER ASC */"));
    EXPECT_EQ(columnValues(*w->MainTable, QStringLiteral("nome")),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio")}));
    EXPECT_EQ(w->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"nome\""));

    // The second click on the same column finds the ascending order in place and turns it round.
    w->OnCliqueTitulo(nome);
    EXPECT_EQ(w->MainTable->sql().last(), QStringLiteral("ORDER BY \"nome\" DESC /* ORDER DESC */"));
    EXPECT_EQ(columnValues(*w->MainTable, QStringLiteral("nome")),
              (QStringList{QStringLiteral("Caio"), QStringLiteral("Bia"), QStringLiteral("Ana")}));
    // The sub-select was made once; the parameter keeps its value.
    EXPECT_EQ(w->MainTable->sqlText().count(QStringLiteral("SELECT * FROM (")), 1);

    // The free function does not alternate: two calls in a row leave the same plain ascending
    // clause.
    frame::OrdenaDBGridClausula(w->DBGrid1, nome);
    frame::OrdenaDBGridClausula(w->DBGrid1, nome);
    EXPECT_EQ(w->MainTable->sql().last(), QStringLiteral("ORDER BY \"nome\""));
    EXPECT_EQ(columnValues(*w->MainTable, QStringLiteral("nome")).first(), QStringLiteral("Ana"));
}

TEST_F(RegisterWindowTest, AtualizaValueFieldsReadsTheRowAgainWithoutWritingIt)
{
    addPessoa(1, QStringLiteral("Ana"), 10);
    ui::FormPtr<TF_PessoaRegistro2> w(ui::createForm<TF_PessoaRegistro2>());
    w->show();
    db::Query& q = *w->MainTable;
    // The update statement is remembered so that the end of the test can show it was left as it
    // was.
    const QStringList modify = w->upd.modifySql;

    // The row changes behind the window's back; its query still holds "Ana" and 10 until it is
    // told to read again.
    tests::execSql(QStringLiteral("UPDATE bt_pessoa SET nome = 'Ana Maria', valor = 11 WHERE id = 1"));
    // The argument names the key field by which the current row is found again.
    w->AtualizaValueFields(QStringLiteral("id"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 11.0);
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
    // The new values must not count as edits, or the next save would write them back to the table.
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(w->upd.modifySql, modify);

    // A key the base query no longer returns (its value fails the parameter): the row stays as it is.
    tests::execSql(QStringLiteral("UPDATE bt_pessoa SET nome = 'Outra', valor = -1 WHERE id = 1"));
    w->AtualizaValueFields(QStringLiteral("id"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Ana Maria"));
    // The table says "Outra" while the window still shows "Ana Maria", so the stale row was not
    // written over the newer one.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT nome FROM bt_pessoa WHERE id = 1")), QStringLiteral("Outra"));
}
