// The register bases with the real filter windows, listings and viewer behind their creation points.
#include "frame/filter/tf_filtro_global.h"
#include "frame/filter/tf_filtro_global2.h"
#include "frame/print/tf_listagem.h"
#include "frame/print/tf_listagem5.h"
#include "frame/print/tf_preview.h"
#include "platform/ui/application.h"
#include "platform/ui/memo.h"
#include "tests/frame/bases/register_windows.h"

namespace {

// Each test opens a register over the same three rows, queues what the user does in the modal
// window, and then triggers the command that opens it.
class RegisterPrintFilter : public BaseWindowTest {
protected:
    void SetUp() override
    {
        BaseWindowTest::SetUp();
        // Other tests of this program put stand-ins in the creation points; these are the module's own.
        frame::filtroGlobal2Creation().install([](ui::Form* owner) -> frame::CriteriaFilterWindow* {
            return ui::createForm<frame::TF_FiltroGlobal2>(owner);
        });
        // This window takes no owner: the application creates it and the global keeps hold of it.
        // The last test checks that the global is null again after use.
        frame::filtroGlobalCreation().install([]() -> frame::ConditionFilterWindow* {
            frame::F_FiltroGlobal = ui::Application::instance().createForm<frame::TF_FiltroGlobal>();
            return frame::F_FiltroGlobal;
        });
        frame::listagem5Creation().install([] { return std::unique_ptr<frame::ViewListing>(new frame::TF_Listagem5); });
        frame::listagemCreation().install([] { return std::unique_ptr<frame::GridListing>(new frame::TF_Listagem); });
        // The quotes are doubled for SQL, so the stored names are D'Ávila and O'Brien. The values
        // 10, 20 and 30 let a condition on valor tell the rows apart.
        addPessoa(1, QString::fromUtf8("D''Ávila"), 10);
        addPessoa(2, QStringLiteral("Davila"), 20);
        addPessoa(3, QStringLiteral("O''Brien"), 30);
    }
    // Returns the ids in the query's own order and leaves its cursor at the end.
    static std::vector<qint64> ids(db::Query& q)
    {
        std::vector<qint64> out;
        for (q.first(); !q.eof(); q.next())
            out.push_back(q.fieldByName(QStringLiteral("id")).asInteger());
        return out;
    }
};

TEST_F(RegisterPrintFilter, ARegistersListingShowsItsGridsColumnsAndRows)
{
    ui::FormPtr<TF_PessoaRegistro5> w(ui::createForm<TF_PessoaRegistro5>());
    // The window's constructor adds no columns, so those to be listed are defined here; their
    // titles must turn up in the printed texts.
    w->DBGrid1->addColumn(QStringLiteral("id"), QStringLiteral("Código"))->setWidth(60);
    w->DBGrid1->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"))->setWidth(200);
    w->DBGrid1->addColumn(QStringLiteral("valor"), QStringLiteral("Valor"))->setWidth(80);
    w->Grid = w->DBGrid1;
    w->show();
    QStringList texts;
    // The texts are copied out while the preview is open, because the handler is the only place
    // that has it.
    session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        texts = p.document().texts();
        p.B_SairClick();
    });
    w->B_PrintClick();
    EXPECT_TRUE(texts.contains("Listagem Pessoas"));
    for (const char* t : {"Código", "Nome", "Valor", "D'Ávila", "Davila", "O'Brien", "30"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(session->modal.shown(), QStringList{"TF_Preview"});
}

TEST_F(RegisterPrintFilter, TheCriteriaFilterFindsAnApostropheAndKeepsItsRows)
{
    ui::FormPtr<TF_PessoaRegistro5> w(ui::createForm<TF_PessoaRegistro5>());
    w->show();
    session->modal.once<frame::TF_FiltroGlobal2>([](frame::TF_FiltroGlobal2& f) {
        // The value is typed with a single apostrophe, unlike the SQL text in SetUp, so the filter
        // has to cope with the quote itself.
        f.nbInsert->click();
        f.Q_Criterio->fieldByName(QStringLiteral("CAMPO")).setAsString(QStringLiteral("nome"));
        f.Q_Criterio->fieldByName(QStringLiteral("VALOR1")).setAsString(QString::fromUtf8("D'Ávila"));
        f.B_OK->click();
    });
    w->B_FiltroClick();
    EXPECT_EQ(ids(*w->MainTable), std::vector<qint64>{1});
    EXPECT_EQ(w->Q_Criterio_Filtro2->recordCount(), 1);
    // The table still holds all three rows: the filter narrows what the register shows and deletes
    // nothing.
    EXPECT_EQ(tests::queryValue(QStringLiteral("select count(*) from bt_pessoa")), "3");

    // The next filter starts from the kept row; a cancel changes nothing.
    session->modal.once<frame::TF_FiltroGlobal2>([](frame::TF_FiltroGlobal2& f) {
        EXPECT_EQ(f.Q_Criterio->recordCount(), 1);
        EXPECT_EQ(f.Q_Criterio->fieldByName(QStringLiteral("VALOR1")).asString(), QString::fromUtf8("D'Ávila"));
        f.B_Cancela->click();
    });
    w->B_FiltroClick();
    EXPECT_EQ(ids(*w->MainTable), std::vector<qint64>{1});
}

TEST_F(RegisterPrintFilter, TheConditionFilterOfTheOldBase)
{
    ui::FormPtr<TF_PessoaRegistro2> w(ui::createForm<TF_PessoaRegistro2>());
    w->show();
    session->modal.once<frame::TF_FiltroGlobal>([](frame::TF_FiltroGlobal& f) {
        // This text is SQL, so its quotes are doubled. It matches D'Ávila and O'Brien but not
        // Davila, giving ids 1 and 3.
        f.MemoWhere->setText(QString::fromUtf8("nome = 'D''Ávila' or nome like 'O''%'"));
        f.B_OKClick();
    });
    w->B_FiltroClick();
    EXPECT_EQ(ids(*w->MainTable), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(w->GetCriterioFiltro(), QString::fromUtf8("nome = 'D''Ávila' or nome like 'O''%'"));

    // Applied without the window, with the register's extra condition.
    w->AplicaFiltro(QStringLiteral("valor > 15"));
    EXPECT_EQ(ids(*w->MainTable), std::vector<qint64>{3});
    EXPECT_EQ(frame::F_FiltroGlobal, nullptr);
}

} // namespace
