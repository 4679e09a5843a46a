// The route register and its editor: the list by the active flag, the checks before a route is stored,
// the listing, and a route that a CTe names.
#include "cte/api/install_windows.h"
#include "cte/routes/tf_rota_transportadora.h"
#include "cte/routes/tf_rota_transportadora_detalhe.h"
#include "frame/print/tf_preview.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"

namespace {

using Registro = cte::TF_RotaTransportadora;
using Detalhe = cte::TF_RotaTransportadoraDetalhe;

// Each test starts from the same three routes: 9801 and 9802 active, 9803 inactive. Cities 1 and 2
// have to exist already; the tests read them as CAMPO GRANDE/MS and SAO PAULO/SP.
class RotaTransportadoraTest : public CteTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the statements below go through the fixture. Emptying
        // the table lets the tests compare whole lists and a row count of exactly 3. The added
        // city has the same number as id and as code, so a code typed in the editor can be
        // compared directly with the id that is stored.
        CteTest::SetUp();
        cte::installWindows();
        exec(QStringLiteral(
            "DELETE FROM talmo_fis.rota_transportadora;"
            "INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (9703, 9703, 'TRES LAGOAS ROTA', 'MS') "
            "ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_fis.rota_transportadora (id_rota_transportadora, descricao, id_cidade_origem, "
            " id_cidade_destino, km, ativo) VALUES "
            " (9801, 'CG - SP', 1, 2, 1014.4, 1), (9802, 'SP - CWB', 2, 9703, 408, 1), (9803, 'CG - CWB', 1, 9703, 991, 0)"));
    }
    // Creates the register and activates it, as showing it would; the caller owns the form through
    // the returned pointer.
    static ui::FormPtr<Registro> shown()
    {
        ui::FormPtr<Registro> w(ui::createForm<Registro>());
        ui::testing::activate(*w);
        return w;
    }
    // Reads the ids from the grid's rows in display order, so comparing with a list checks the
    // order as well as the content. The current record of MainTable plays no part.
    static QList<qint64> listed(const Registro& w)
    {
        QList<qint64> out;
        for (int r = 0; r < w.cxGridPrincipalDBTableView1->rowCount(); ++r)
            out << w.cxGridPrincipalDBTableView1->rowValue(r, QStringLiteral("ID_ROTA_TRANSPORTADORA")).toLongLong();
        return out;
    }
};

TEST_F(RotaTransportadoraTest, TheListShowsTheActiveOrTheInactiveRoutesWithBothCities)
{
    auto w = shown();
    // Index 0 stands for the active routes and index 1 for the inactive ones.
    EXPECT_EQ(w->rdgAtivo->itemIndex(), 0);
    EXPECT_EQ(listed(*w), (QList<qint64>{9801, 9802}));
    // No row was chosen, so this reads the first one, 9801, which runs from city 1 to city 2.
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("CIDADE_ORIGEM")).asString(), QStringLiteral("CAMPO GRANDE/MS"));
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("CIDADE_DESTINO")).asString(), QStringLiteral("SAO PAULO/SP"));
    // The stored 1014.4 is shown without its fraction and with a dot between the thousands.
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("KM")).displayText(), QStringLiteral("1.014"));
    w->rdgAtivo->setItemIndex(1);
    EXPECT_EQ(listed(*w), QList<qint64>{9803});
    w->rdgAtivo->setItemIndex(0);
    EXPECT_EQ(listed(*w), (QList<qint64>{9801, 9802}));

    // driven without its show, as the CTe editor drives it: the active ones
    ui::FormPtr<Registro> hidden(ui::createForm<Registro>());
    // Opening the table by hand, with no activation, must already apply the filter for active
    // routes.
    hidden->MainTable->open();
    EXPECT_EQ(listed(*hidden), (QList<qint64>{9801, 9802}));
}

TEST_F(RotaTransportadoraTest, ANewRouteIsRefusedForWhatItLacksInOrderAndStoredWhenComplete)
{
    // The first case lacks everything and must be told about the description, which is therefore
    // checked first. In the others a single field is at fault. A city of 0 counts as not filled
    // in, like a null, while 77 is filled in but unknown and gets a different text. A distance of
    // -5 is answered like a missing one.
    const struct {
        const char* descricao;
        QVariant origem, destino, km;
        const char* text;
    } cases[] = {
        {"", QVariant(), QVariant(), QVariant(), "ATENÇÃO! É necessário preencher a Descrição. Por favor verifique."},
        {"CG - CWB", QVariant(), 2, 10, "ATENÇÃO! É necessário preencher a Cidade Origem. Por favor verifique."},
        {"CG - CWB", 0, 2, 10, "ATENÇÃO! É necessário preencher a Cidade Origem. Por favor verifique."},
        {"CG - CWB", 77, 2, 10, "ATENÇÃO! Cidade Origem não localizada. Por favor verifique."},
        {"CG - CWB", 1, QVariant(), 10, "ATENÇÃO! É necessário preencher a Cidade Destino. Por favor verifique."},
        {"CG - CWB", 1, 77, 10, "ATENÇÃO! Cidade Destino não localizada. Por favor verifique."},
        {"CG - CWB", 1, 9703, QVariant(), "ATENÇÃO! É necessário preencher a Distância (Km). Por favor verifique."},
        {"CG - CWB", 1, 9703, -5, "ATENÇÃO! É necessário preencher a Distância (Km). Por favor verifique."},
    };
    auto w = shown();
    // Copied out of the editor because the form is out of reach once the click on B_Novo returns,
    // and the stored row is looked up by this id.
    QVariant drawn;
    session->modal.once<Detalhe>([&](Detalhe& ed) {
        // The id is already in the new record when the editor opens, before anything is saved.
        drawn = ed.MainTable->fieldByName(QStringLiteral("ID_ROTA_TRANSPORTADORA")).value();
        EXPECT_TRUE(ed.dbcAtivo->checked());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            db::Query& row = *ed.MainTable;
            row.fieldByName(QStringLiteral("DESCRICAO")).setValue(QString::fromUtf8(c.descricao));
            row.fieldByName(QStringLiteral("CODIGO_CIDADE_ORIGEM")).setValue(c.origem);
            row.fieldByName(QStringLiteral("CODIGO_CIDADE_DESTINO")).setValue(c.destino);
            row.fieldByName(QStringLiteral("KM")).setValue(c.km);
            // Clearing first means messages() holds this case's text alone.
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk);
            // The abort leaves the editor open on the same record, so the next case simply
            // overwrites its fields.
            EXPECT_THROW(ed.B_Grava->click(), ui::Abort);
            EXPECT_EQ(session->dialogs.messages(), QStringList{QString::fromUtf8(c.text)});
            // Still the three routes from SetUp: a refused save stores nothing.
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.rota_transportadora")), QStringLiteral("3"));
        }
        // The last case left a valid description and valid cities, so replacing its -5 is enough
        // to make the record complete.
        ed.MainTable->fieldByName(QStringLiteral("KM")).setValue(991);
        // Typed through the edit this time, so that leaving it also has to fill in the city's
        // name.
        ui::testing::typeAndLeave(ed.edtCidadeDestino, QStringLiteral("9703"));
        EXPECT_EQ(ed.txtCidadeDestino->caption(), QStringLiteral("TRES LAGOAS ROTA/MS"));
        ed.B_Grava->click();
    });
    w->B_Novo->click();
    // Null here would mean that the editor never opened or had no id, and the query below would
    // then look for a wrong route.
    ASSERT_FALSE(drawn.isNull());
    // Joining the columns compares the whole row at once; a NULL in any of them would make the
    // entire text NULL. The distance 991 comes back as 991.00.
    EXPECT_EQ(value(QStringLiteral("SELECT descricao || '|' || id_cidade_origem || '|' || id_cidade_destino || '|' || "
                                   "km || '|' || ativo FROM talmo_fis.rota_transportadora WHERE "
                                   "id_rota_transportadora = %1")
                        .arg(drawn.toLongLong())),
              QStringLiteral("CG - CWB|1|9703|991.00|1"));
    EXPECT_TRUE(listed(*w).contains(drawn.toLongLong())); // the list read again
}

TEST_F(RotaTransportadoraTest, ACitysExitShowsItsNameAndStateOrNothing)
{
    auto w = shown();
    // B_Altera works on the current record, so the route is located before the click.
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_ROTA_TRANSPORTADORA"), 9801));
    session->modal.once<Detalhe>([&](Detalhe& ed) {
        // Codes that are found alternate with ones that are not. When 404 follows 2, the caption
        // must lose SAO PAULO/SP, which shows that it is cleared and not just left as it was.
        const struct {
            const char* code;
            const char* shown;
        } cases[] = {{"2", "SAO PAULO/SP"}, {"404", ""}, {"9703", "TRES LAGOAS ROTA/MS"}, {"", ""}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            ui::testing::typeAndLeave(ed.edtCidadeOrigem, QString::fromLatin1(c.code));
            EXPECT_EQ(ed.txtCidadeOrigem->caption(), QString::fromUtf8(c.shown));
        }
        // Puts back the route's own cities, 1 and 2, so the picture below shows it as it is
        // stored.
        ui::testing::typeAndLeave(ed.edtCidadeOrigem, QStringLiteral("1"));
        ui::testing::typeAndLeave(ed.edtCidadeDestino, QStringLiteral("2"));
        // the editor of a route, for a look
        EXPECT_TRUE(ed.grab().save(QStringLiteral(CTE_BINARY_DIR "/rota_transportadora_detalhe.png")));
        // The typed codes are still pending in the record; cancelling drops them before the form
        // closes.
        ed.MainTable->cancel();
        ed.close();
    });
    w->B_Altera->click();
}

TEST_F(RotaTransportadoraTest, TheFirstPrintClickListsTheGrid)
{
    auto w = shown();
    QStringList texts;
    session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        // The texts are copied while the preview is open, because the document is only reached
        // through it. Leaving the preview then lets the click on B_Print return.
        texts = p.document().texts();
        p.B_SairClick();
    });
    w->B_Print->click();
    EXPECT_TRUE(texts.contains(QStringLiteral("Listagem Rota Transportadora")));
    // Column headings and the two active routes, which are what the grid shows when the register
    // opens.
    for (const char* t : {"Código", "Descrição", "Origem", "Destino", "Distância (Km)", "CG - SP", "SP - CWB"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
}

TEST_F(RotaTransportadoraTest, ARouteThatACteNamesIsNotDeleted)
{
    // The reference from this CTe is what must stop the deletion of route 9801.
    addCte(9811, {{QStringLiteral("id_rota_transportadora"), QStringLiteral("9801")}});
    auto w = shown();
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_ROTA_TRANSPORTADORA"), 9801));
    // The user says yes, so what prevents the deletion is the database and not the question.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    // Caught by hand rather than with EXPECT_THROW, because the error's message is needed
    // afterwards.
    try {
        w->B_Exclui->click();
        ADD_FAILURE() << "deleted";
    } catch (const db::DatabaseError& e) {
        db::Query q;
        // The raw database message is passed through pkg_erro.mensagem_erro, and the test checks
        // the sentence that this function makes of it for the user.
        q.setSql(QStringLiteral("SELECT pkg_erro.mensagem_erro(:m) M"));
        q.params().setValue(QStringLiteral("m"), e.message());
        q.open();
        EXPECT_EQ(q.field(0).asString(), QStringLiteral("A rota não pode ser excluída: está em uso em CTe."))
            << e.message().toStdString();
    }
    // The route must still be in the table after the failed attempt.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.rota_transportadora WHERE "
                                   "id_rota_transportadora = 9801")),
              QStringLiteral("1"));
}

} // namespace
