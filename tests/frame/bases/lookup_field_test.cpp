/*
 * Drives a LookupField against a real table and follows a code from the keyboard or the search
 * window to the description beside it. The suite creates the table once, while each test gets a
 * fresh form, panel and search window and builds its own field on that panel. Leaving the edit
 * runs the look-up; F3 or the button opens the search window, which a handler queued on
 * session->modal answers. Handlers and expected dialogs therefore have to be queued before the
 * action that raises them.
 */
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/errors.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/frame/error_search_fixture.h"

using frame::LookupEntity;
using frame::LookupField;

namespace {

// Codes 1 to 4 (3 inactive, 4 without a name) in two groups; the search lists code, name and group.
LookupEntity pessoa()
{
    // The alias p belongs to entity and its two columns, so a condition for the look-up is written
    // with p. as well. searchSql has no alias, and text appended to it uses bare column names. Its
    // quoted result names matter too: the search window shows them as column choices and picks()
    // locates by "Código".
    LookupEntity e;
    e.entity = QStringLiteral("lookup_pessoa p");
    e.codeColumn = QStringLiteral("p.codigo");
    e.descriptionColumn = QStringLiteral("p.nome");
    e.searchSql = QStringLiteral("select codigo \"Código\", nome \"Nome\", grupo \"Grupo\" from lookup_pessoa");
    e.notFound = QStringLiteral("Pessoa não cadastrada.");
    return e;
}

class LookupFieldTest : public FrameWindowTest {
protected:
    // Runs once, so the tests share these four rows and must leave them unchanged. Dropping the
    // table first lets a run start over whatever an earlier one left behind.
    static void SetUpTestSuite()
    {
        // The raised message level keeps PostgreSQL from reporting a notice when there is no table
        // to drop yet.
        tests::execSql(QStringLiteral(
            "SET client_min_messages = warning;"
            "DROP TABLE IF EXISTS lookup_pessoa;"
            "CREATE TABLE lookup_pessoa (codigo bigint PRIMARY KEY, nome varchar(40), ativo integer, grupo integer);"
            "INSERT INTO lookup_pessoa VALUES"
            " (1, 'ALFA', 1, 10), (2, 'BETA', 1, 20), (3, 'GAMA', 0, 10), (4, NULL, 1, 20)"));
    }

    // The base fixture goes first. The global then has to point at a live search window before a
    // test triggers a search, so it is set before the form is built.
    void SetUp() override
    {
        FrameWindowTest::SetUp();
        search = ui::makeForm<frame::TF_PesquisaGlobal5>();
        frame::F_PesquisaGlobal5 = search.get();
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Lookup"));
        panel = new ui::Panel(form.get(), QStringLiteral("pnlCodigos"));
        // Gives the focus somewhere to be other than the field's edit.
        other = new ui::Edit(panel, QStringLiteral("edtOutro"));
    }

    // Undoes SetUp in reverse: the form and its fields go while the search window still exists,
    // and the global is cleared before the window it points to is destroyed, so it does not
    // dangle.
    void TearDown() override
    {
        form.reset();
        frame::F_PesquisaGlobal5 = nullptr;
        search.reset();
        FrameWindowTest::TearDown();
    }

    // A plain field with an integer edit, "<Todos>" for no code.
    LookupField* integerField(LookupEntity entity)
    {
        auto* f = new LookupField(
            panel, {QStringLiteral("edtPessoa"), QStringLiteral("btnPessoa"), QStringLiteral("lblPessoa")},
            std::move(entity));
        // Settings are assigned after construction, and the form is activated last, when the
        // field's controls exist on it.
        f->edit()->setKeyFilter(ui::KeyFilter::Integer);
        f->emptyText = QStringLiteral("<Todos>");
        ui::testing::activate(*form);
        return f;
    }

    // The search window picks the row of the code, after recording the column and operator preselected
    // and the codes listed.
    struct Opened {
        // Stays empty until the search window opens; picks() only queues the handler that fills
        // it.
        QString column, op;
        QList<qint64> codes;
    };
    // The code is copied into the handler but opened is captured by reference, so the caller's
    // Opened must outlive the modal call. The handler serves one opening; each further search
    // needs its own picks().
    void picks(const QVariant& code, Opened& opened)
    {
        session->modal.once<frame::TF_PesquisaGlobal5>([code, &opened](frame::TF_PesquisaGlobal5& s) {
            opened.column = s.ComboBox1->text();
            opened.op = s.ComboBox2->text();
            // Column 0 is the code because searchSql selects it first. The walk ends at eof, so
            // locate() has to follow it to put the cursor on the chosen row before OK reads it.
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                opened.codes << s.Query->field(0).asInteger();
            s.Query->locate(QStringLiteral("Código"), code);
            s.B_OKClick();
        });
    }

    ui::FormPtr<frame::TF_PesquisaGlobal5> search;
    ui::FormPtr<ui::Form> form;
    ui::Panel* panel = nullptr;
    ui::Edit* other = nullptr;
};

TEST_F(LookupFieldTest, TheControlsAreFoundByTheirNames)
{
    LookupField* f = integerField(pessoa());
    EXPECT_EQ(form->findComponent(QStringLiteral("edtPessoa")), f->edit());
    EXPECT_EQ(form->findComponent(QStringLiteral("btnPessoa")), f->button());
    EXPECT_EQ(form->findComponent(QStringLiteral("lblPessoa")), f->label());
    // Without a data source the field builds a plain edit and label; given one, it builds a DBEdit
    // and DBText.
    EXPECT_EQ(f->edit()->kind(), ui::ControlKind::Edit);
    EXPECT_EQ(f->button()->caption(), QStringLiteral("..."));
    EXPECT_EQ(f->label()->kind(), ui::ControlKind::Label);
}

TEST_F(LookupFieldTest, LeavingTheEditDescribesAKnownCodeAndRefusesAnUnknownOne)
{
    LookupField* f = integerField(pessoa());
    const struct {
        const char* typed;
        const char* description;
        bool refused;
    } cases[] = {
        {"2", "BETA", false},    {"9", "<Todos>", true},
        {"1", "ALFA", false},    {"4", "", false}, // known, with no description
        {"0", "<Todos>", false}, {"", "<Todos>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A marker text, so that a label the look-up failed to touch cannot pass for a correct
        // result.
        f->label()->setCaption(QStringLiteral("antes"));
        session->dialogs.clear();
        // Only the refused case queues an answer; the others must show no dialog at all.
        if (c.refused)
            session->dialogs.answer(ui::mrOk, QStringLiteral("Pessoa não cadastrada."));
        ui::testing::typeAndLeave(f->edit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(f->label()->caption(), QString::fromUtf8(c.description));
        if (c.refused) {
            // Asserted rather than expected, since the next line reads the first entry.
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Warning);
            EXPECT_TRUE(f->edit()->focused());
        } else {
            EXPECT_TRUE(session->dialogs.shown().empty());
            EXPECT_FALSE(f->edit()->focused());
        }
    }

    // without a not-found text an unknown code only clears the description
    LookupEntity quiet = pessoa();
    quiet.notFound.clear();
    auto* g = new LookupField(
        panel, {QStringLiteral("edtQuieto"), QStringLiteral("btnQuieto"), QStringLiteral("lblQuieto")}, quiet);
    ui::testing::activate(*form);
    g->label()->setCaption(QStringLiteral("antes"));
    ui::testing::typeAndLeave(g->edit(), QStringLiteral("9"));
    EXPECT_EQ(g->label()->caption(), QString());
    EXPECT_FALSE(g->edit()->focused());
}

TEST_F(LookupFieldTest, NoCodeClearsTheDescriptionWithoutAQuery)
{
    LookupEntity missing = pessoa();
    // With a table that does not exist, a query would throw, so the loop below passing proves that
    // none was sent. Null, "0" and blanks all count as no code.
    missing.entity = QStringLiteral("lookup_tabela_inexistente");
    LookupField* f = integerField(missing);
    for (const QString& none : {QString(), QStringLiteral("0"), QStringLiteral("  ")}) {
        f->label()->setCaption(QStringLiteral("antes"));
        f->setCode(none);
        EXPECT_FALSE(f->hasCode());
        f->lookUp();
        EXPECT_EQ(f->label()->caption(), QStringLiteral("<Todos>"));
    }
    // The same field with a real code does throw, which shows that the loop would have noticed a
    // query.
    f->setCode(qint64(1));
    EXPECT_THROW(f->lookUp(), db::DatabaseError); // a code does query
}

TEST_F(LookupFieldTest, F3AndTheButtonSearchAndTheChosenRowFillsCodeAndDescription)
{
    LookupField* f = integerField(pessoa());
    int exits = 0;
    // Assigning onExit puts this handler in charge of leaving the edit, so it has to call lookUp()
    // itself for the description to follow the code.
    f->edit()->onExit = [f, &exits] {
        ++exits;
        f->lookUp();
    };
    // F3 in the edit, and the button clicked while another control has the focus
    const struct {
        ui::Control* start;
        std::function<void()> act;
        qint64 chosen;
    } cases[] = {
        {f->edit(), [f] { ui::testing::pressKey(ui::VK_F3, 0, f->edit()); }, 1},
        {other, [f] { ui::testing::click(f->button()); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ui::testing::focus(c.start);
        // Reset after the focus move, because that move can itself run the exit: the second case
        // starts by going from the edit, where the first case ended, to the other control.
        exits = 0;
        Opened opened;
        picks(c.chosen, opened);
        c.act();
        // Nothing pending means the search window really opened; otherwise the values in opened
        // would be meaningless.
        ASSERT_EQ(session->modal.pending(), 0);
        // These are the preselections for an entity that sets neither searchField nor
        // searchOperator.
        EXPECT_EQ(opened.column, QStringLiteral("Nome"));
        EXPECT_EQ(opened.op, QStringLiteral("Contendo"));
        EXPECT_EQ(opened.codes, (QList<qint64>{1, 2, 3, 4}));
        EXPECT_EQ(f->edit()->text(), QString::number(c.chosen));
        EXPECT_EQ(f->label()->caption(), c.chosen == 1 ? QStringLiteral("ALFA") : QStringLiteral("BETA"));
        EXPECT_EQ(form->activeControl(), f->edit());
        // Choosing a row runs the exit once, although the focus ends in the edit.
        EXPECT_EQ(exits, 1);
    }

    // cancelled: code and description stay, the exit does not run
    exits = 0;
    // Starts from code 2 and BETA, left by the last case.
    session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) { s.B_CancelaClick(); });
    f->button()->click();
    EXPECT_EQ(f->edit()->text(), QStringLiteral("2"));
    EXPECT_EQ(f->label()->caption(), QStringLiteral("BETA"));
    EXPECT_EQ(exits, 0);
}

TEST_F(LookupFieldTest, ParametersRestrictTheLookUpAndTheSearchAndFoundChecksTheRow)
{
    LookupEntity ativos = pessoa();
    // The condition restricts only the look-up and the where clause only the search list, while
    // one parameter map supplies both. Code 3 shows the difference: it is in group 10, so the
    // search lists it, but it is inactive, so the look-up refuses it.
    ativos.condition = QStringLiteral("p.ativo = :ativo");
    ativos.searchSql += QStringLiteral(" where grupo = :grupo");
    // Here 1 preselects "Código" and 4 preselects "=", in place of "Nome" and "Contendo".
    ativos.searchField = 1;
    ativos.searchOperator = 4;
    LookupField* f = integerField(ativos);
    f->parameters = [] { return QVariantMap{{QStringLiteral("ativo"), 1}, {QStringLiteral("grupo"), 10}}; };
    QString shownWhenFound;
    // Copying the caption inside found shows the order: the description is already in the label
    // when found runs. For the refused code found does not run and the copy stays empty.
    f->found = [f, &shownWhenFound] { shownWhenFound = f->label()->caption(); };

    session->dialogs.answer(ui::mrOk, QStringLiteral("Pessoa não cadastrada."));
    ui::testing::typeAndLeave(f->edit(), QStringLiteral("3")); // inactive
    EXPECT_EQ(f->label()->caption(), QStringLiteral("<Todos>"));
    EXPECT_EQ(shownWhenFound, QString());

    Opened opened;
    picks(qint64(1), opened);
    f->button()->click();
    EXPECT_EQ(opened.codes, (QList<qint64>{1, 3}));
    EXPECT_EQ(opened.column, QStringLiteral("Código"));
    EXPECT_EQ(opened.op, QStringLiteral("="));
    EXPECT_EQ(f->label()->caption(), QStringLiteral("ALFA"));
    EXPECT_EQ(shownWhenFound, QStringLiteral("ALFA"));

    // a refusal of found leaves the edit where it is
    f->found = [] { ui::abort(); };
    // Code 2 is active, so it passes the condition and reaches found, whose abort leaves lookUp()
    // as ui::Abort.
    f->setCode(qint64(2));
    EXPECT_THROW(f->lookUp(), ui::Abort);
}

TEST_F(LookupFieldTest, ADataAwareFieldWritesCodeAndDescriptionIntoTheRecord)
{
    auto* t = form->add(new db::MemTable(QStringLiteral("T_Registro")));
    t->addField(QStringLiteral("CODIGO_PESSOA"), db::FieldType::Integer);
    t->addField(QStringLiteral("NOME_PESSOA"), db::FieldType::String, 40);
    auto* ds = form->add(new db::DataSource(QStringLiteral("DS_Registro"), t));
    t->createDataSet();
    // The field needs a current record to write into, so an empty one is posted first.
    t->append();
    t->post();
    auto* f =
        new LookupField(panel, {QStringLiteral("edtPessoa"), QStringLiteral("btnPessoa"), QStringLiteral("txtPessoa")},
                        pessoa(), {ds, QStringLiteral("CODIGO_PESSOA"), QStringLiteral("NOME_PESSOA")});
    ui::testing::activate(*form);
    EXPECT_EQ(f->edit()->kind(), ui::ControlKind::DBEdit);
    EXPECT_EQ(f->label()->kind(), ui::ControlKind::DBText);

    ui::testing::typeAndLeave(f->edit(), QStringLiteral("2"));
    // The record is checked as well as the label, since the description has to be stored and not
    // merely shown.
    EXPECT_EQ(t->fieldByName(QStringLiteral("NOME_PESSOA")).asString(), QStringLiteral("BETA"));
    EXPECT_EQ(f->label()->caption(), QStringLiteral("BETA"));

    Opened opened;
    picks(qint64(1), opened);
    f->button()->click();
    EXPECT_EQ(t->fieldByName(QStringLiteral("CODIGO_PESSOA")).asInteger(), 1);
    EXPECT_EQ(t->fieldByName(QStringLiteral("NOME_PESSOA")).asString(), QStringLiteral("ALFA"));

    // Clearing the code leaves both fields null, not 0 and an empty string.
    f->setCode(QVariant());
    f->lookUp();
    EXPECT_TRUE(t->fieldByName(QStringLiteral("CODIGO_PESSOA")).isNull());
    EXPECT_TRUE(t->fieldByName(QStringLiteral("NOME_PESSOA")).isNull());
    // Discards an edit still open on the record before the form is torn down.
    t->cancel();
}

} // namespace
