// The CTe editor's route: which typed route is accepted for the parties' postal codes, the search, a new
// route from "Incluir Nova Rota" and the default route after a party changes.
#include "cte/api/install_windows.h"
#include "cte/register/tf_cte.h"
#include "cte/routes/tf_rota_transportadora_detalhe.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"

namespace {

// Postal codes of three cities.
const char* const kCg = "'79100-001'";  // CAMPO GRANDE (1)
// The single quotes belong to the constant, because cte() passes the text on as a finished SQL
// literal and not as a plain value.
const char* const kSp = "'01100-001'";  // SAO PAULO (2)
const char* const kCwb = "'80100-001'"; // TRES LAGOAS ROTA (9703)

// Every test stores its own CTes under ids of its own and works on the same five routes, which
// SetUp() writes afresh each time. A test can therefore expect exact route keys and exact lists.
class CteEditorRotaTest : public CteEditorTest {
protected:
    // The route table is emptied first because the insert of the routes has no conflict clause and
    // because the search test expects a complete list. Cities and postal codes may already be
    // there, so their inserts skip existing rows.
    void SetUp() override
    {
        CteEditorTest::SetUp();
        cte::installWindows();
        // Between cities 1 and 2 there are 9701 and 9706 one way and 9705 back. Between 2 and 9703
        // only 9702 exists, with no route back. Cities 1 and 9703 are joined only by the inactive
        // 9703. The number 9703 is both a city and a route here.
        exec(QStringLiteral(R"SQL(
DELETE FROM talmo_fis.rota_transportadora;
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (9703, 9703, 'TRES LAGOAS ROTA', 'MS') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.cep (cep, codigo_cidade) VALUES ('79100-001', 1), ('01100-001', 2), ('80100-001', 9703),
  ('79002-100', 1) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.rota_transportadora (id_rota_transportadora, descricao, id_cidade_origem, id_cidade_destino, km, ativo) VALUES
  (9701, 'CG - SP', 1, 2, 1014, 1), (9702, 'SP - CWB', 2, 9703, 408, 1), (9703, 'CG - CWB INATIVA', 1, 9703, 991, 0),
  (9705, 'SP - CG', 2, 1, 1015, 1), (9706, 'CG - SP 2', 1, 2, 1020, 1);
)SQL"));
    }
    // A CTe with the parties' postal codes (SQL literals; nullptr leaves the column empty) and, when
    // given, its dispatcher and receiving party.
    static void cte(int id, const char* remetente, const char* expedidor, const char* recebedor,
                    const char* destinatario, bool comExpedidor = false, bool comRecebedor = false)
    {
        // A column that gets no entry in this map is not passed to addCte() at all, which is how a
        // nullptr postal code ends up as an empty column.
        QMap<QString, QString> c;
        const auto put = [&](const char* column, const char* v) {
            if (v)
                c[QLatin1String(column)] = QLatin1String(v);
        };
        put("remetente_cep", remetente);
        put("expedidor_cep", expedidor);
        put("recebedor_cep", recebedor);
        put("destinatario_cep", destinatario);
        put("remetente_id_entidade", "111");
        put("destinatario_id_entidade", "112");
        // A postal code brings its party along. The flag alone sets the party without a postal
        // code, which is the state the "dispatcher without CEP" cases need.
        if (comExpedidor || expedidor)
            put("expedidor_id_entidade", "113");
        if (comRecebedor || recebedor)
            put("recebedor_id_entidade", "114");
        addCte(id, c);
    }
};

TEST_F(CteEditorRotaTest, ATypedRouteIsAcceptedWhenItJoinsTheCitiesOfThePartiesPostalCodes)
{
    // The typed route is checked against the city pair in either direction. A dispatcher's postal
    // code replaces the sender's and a receiving party's replaces the recipient's. For example,
    // with the dispatcher in city 9703 and the recipient in city 2, route 9701 (1 to 2) no longer
    // fits, although the sender's own city would have matched.
    const struct {
        const char* name;
        int rota;
        const char *remetente, *expedidor, *recebedor, *destinatario;
        bool comExpedidor;
        bool accepted;
    } cases[] = {
        {"its own direction", 9701, kCg, nullptr, nullptr, kSp, false, true},
        {"the opposite direction", 9701, kSp, nullptr, nullptr, kCg, false, true},
        {"the dispatcher's CEP over the sender's", 9701, kCwb, kCg, nullptr, kSp, false, true},
        {"the dispatcher's CEP that does not match", 9701, kCg, kCwb, nullptr, kSp, false, false},
        {"the receiving party's CEP over the recipient's", 9702, kSp, nullptr, kCwb, kCg, false, true},
        {"a dispatcher without CEP falls back on the sender's", 9701, kCg, nullptr, nullptr, kSp, true, true},
        {"an inactive route", 9703, kCwb, nullptr, nullptr, kCg, false, true},
        {"other cities", 9702, kCg, nullptr, nullptr, kSp, false, false},
    };
    int id = 9700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cte(++id, c.remetente, c.expedidor, c.recebedor, c.destinatario, c.comExpedidor);
        // The CTe starts on 9706, which no case types. A description or distance left over from
        // the start can therefore not pass for the result of the exit.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET id_rota_transportadora = 9706 WHERE id_cte = %1").arg(id));
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            EXPECT_EQ(field(ed, "DESCRICAO_ROTA").asString(), QStringLiteral("CG - SP 2"));
            // Setting the field does not run the check. The exit handler is called directly below,
            // as if the user had left the edit.
            field(ed, "ID_ROTA_TRANSPORTADORA").setValue(c.rota);
            if (c.accepted) {
                ed.edtRotaExit();
                // The expected texts are read from the route's own row, so the inactive route 9703
                // must show its own description and its 991 km like an active one.
                EXPECT_EQ(field(ed, "DESCRICAO_ROTA").asString(),
                          value(QStringLiteral("SELECT descricao FROM talmo_fis.rota_transportadora WHERE "
                                               "id_rota_transportadora = %1")
                                    .arg(c.rota)));
                EXPECT_EQ(field(ed, "DISTANCIA_ROTA").asFloat(),
                          value(QStringLiteral("SELECT km FROM talmo_fis.rota_transportadora WHERE "
                                               "id_rota_transportadora = %1")
                                    .arg(c.rota))
                              .toDouble());
            } else {
                // The answer has to be queued before the exit, since the message is raised inside
                // edtRotaExit() and the call ends by throwing Abort.
                session->dialogs.answer(ui::mrOk);
                EXPECT_THROW(ed.edtRotaExit(), ui::Abort);
                EXPECT_EQ(session->dialogs.messages(),
                          QStringList{QStringLiteral("ATENÇÃO! Rota não localizado, por favor verifique!")});
                // A refusal empties only what was looked up, the description and the distance. The
                // typed key stays in the field.
                EXPECT_TRUE(field(ed, "DESCRICAO_ROTA").isNull());
                EXPECT_TRUE(field(ed, "DISTANCIA_ROTA").isNull());
                EXPECT_EQ(field(ed, "ID_ROTA_TRANSPORTADORA").asInteger(), c.rota); // kept until changed
                // The messages are compared as a complete list, so those of this case must be gone
                // before the next refused one.
                session->dialogs.clear();
            }
            closeEditor(ed);
        });
    }
}

// Both directions between the parties' cities are offered. Routes 9702 and 9703 each have an end
// in city 9703, so neither may be listed for a CTe from city 1 to city 2.
TEST_F(CteEditorRotaTest, TheSearchListsTheAcceptedRoutesAndTheChoiceIsTaken)
{
    cte(9711, kCg, nullptr, nullptr, kSp);
    auto w = openRegister();
    altera(*w, 9711, [&](cte::TF_CteDetalhe& ed) {
        QList<qint64> listed;
        // The handler must be registered before the click, because the search window runs modally
        // inside it and the click returns only after the choice.
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                listed << s.Query->field(0).asInteger();
            // The walk above leaves the cursor at the end, so the row to take is located anew. It
            // is the reverse route 9705, which shows that the opposite direction can be chosen as
            // well.
            s.Query->locate(QStringLiteral("Código"), 9705);
            s.B_OKClick();
        });
        ed.btnRota->click();
        // Sorting keeps the comparison independent of the order in which the search returns its
        // rows.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (QList<qint64>{9701, 9705, 9706}));
        EXPECT_EQ(field(ed, "ID_ROTA_TRANSPORTADORA").asInteger(), 9705);
        EXPECT_EQ(field(ed, "DESCRICAO_ROTA").asString(), QStringLiteral("SP - CG"));
        closeEditor(ed);
    });
}

TEST_F(CteEditorRotaTest, ANewRouteBecomesTheCtesWhenSavedAndMatching)
{
    // A null refusal means that the click must end without a message. The new route always starts
    // in city 1, so destination 2 fits the CTe's parties and destination 9703 does not.
    const struct {
        const char* name;
        int destino; // city code of the new route's destination; 0 cancels
        const char* refusal;
    } cases[] = {
        {"saved between the parties' cities", 2, nullptr},
        {"saved between other cities", 9703,
         "ATENÇÃO! A Rota Cadastrada deverá ter como Cidade Origem e Cidade Destino as cidades do Expedidor e "
         "Recebedor, por favor verifique!"},
        {"cancelled", 0, nullptr},
    };
    int id = 9720;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cte(++id, kCg, nullptr, nullptr, kSp);
        exec(QStringLiteral("UPDATE talmo_fis.cte SET id_rota_transportadora = 9701 WHERE id_cte = %1").arg(id));
        const int before = count(QStringLiteral("talmo_fis.rota_transportadora"));
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            // Holds the key the new row already carries when the window opens, before anything is
            // saved. It is compared later with the key the editor took over.
            QVariant drawn;
            session->modal.once<cte::TF_RotaTransportadoraDetalhe>([&](cte::TF_RotaTransportadoraDetalhe& r) {
                drawn = r.MainTable->fieldByName(QStringLiteral("ID_ROTA_TRANSPORTADORA")).value();
                if (!c.destino) {
                    // The pending insert is cancelled before closing, so the window goes away with
                    // no row left in edit.
                    r.MainTable->cancel();
                    r.close();
                    return;
                }
                db::Query& row = *r.MainTable;
                row.fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("NOVA ROTA"));
                row.fieldByName(QStringLiteral("CODIGO_CIDADE_ORIGEM")).setValue(1);
                row.fieldByName(QStringLiteral("CODIGO_CIDADE_DESTINO")).setValue(c.destino);
                row.fieldByName(QStringLiteral("KM")).setValue(500);
                r.B_Grava->click();
            });
            // The refusal comes from the editor after the route window has saved, so the same
            // click both adds a route and throws Abort.
            if (c.refusal) {
                session->dialogs.answer(ui::mrOk);
                EXPECT_THROW(ed.btnNovaRotaClick(), ui::Abort);
                EXPECT_EQ(session->dialogs.messages(), QStringList{QString::fromUtf8(c.refusal)});
                session->dialogs.clear();
            } else {
                ed.btnNovaRotaClick();
            }
            // A null here would mean that the route window never opened or that its new row had no
            // key, and the comparisons below would say nothing.
            ASSERT_FALSE(drawn.isNull());
            // A saved route stays in the table even when it is refused, and its key stays in the
            // CTe's field. Only the empty description tells the refused case from the accepted
            // one. Cancelling leaves both the table and route 9701 as they were.
            if (c.destino) {
                EXPECT_EQ(count(QStringLiteral("talmo_fis.rota_transportadora")), before + 1);
                EXPECT_EQ(field(ed, "ID_ROTA_TRANSPORTADORA").asInteger(), drawn.toLongLong());
                EXPECT_EQ(field(ed, "DESCRICAO_ROTA").isNull(), c.refusal != nullptr);
            } else {
                EXPECT_EQ(count(QStringLiteral("talmo_fis.rota_transportadora")), before);
                EXPECT_EQ(field(ed, "ID_ROTA_TRANSPORTADORA").asInteger(), 9701);
                EXPECT_EQ(field(ed, "DESCRICAO_ROTA").asString(), QStringLiteral("CG - SP"));
            }
            // the next exit is an ordinary one again
            field(ed, "ID_ROTA_TRANSPORTADORA").setValue(9702);
            // Route 9702 joins cities 2 and 9703, which never fits these parties. The refusal must
            // therefore come in all three cases, whatever the route window did before.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Rota não localizado"));
            EXPECT_THROW(ed.edtRotaExit(), ui::Abort);
            session->dialogs.clear();
            closeEditor(ed);
        });
    }
}

TEST_F(CteEditorRotaTest, TheDefaultRouteComesFromThePartiesThatTakePart)
{
    // A null route means that none may be found. Unlike the check of a typed route, the default
    // does not fall back on the sender when the dispatcher has no postal code. Direction counts
    // before the key: from city 2 to city 1 the answer is 9705, although 9701 joins the same
    // cities with a lower key.
    const struct {
        const char* name;
        const char *remetente, *expedidor, *recebedor, *destinatario;
        bool comExpedidor;
        QVariant rota;
    } cases[] = {
        {"the lowest key of that direction", kCg, nullptr, nullptr, kSp, false, 9701},
        {"that direction before the reverse", kSp, nullptr, nullptr, kCg, false, 9705},
        {"the reverse when that direction has none", kCwb, nullptr, nullptr, kSp, false, 9702},
        {"an inactive route is no default", kCg, nullptr, nullptr, kCwb, false, QVariant()},
        {"the dispatcher's CEP", kCwb, kSp, nullptr, kCg, false, 9705},
        {"a dispatcher without CEP gives none", kCg, nullptr, nullptr, kSp, true, QVariant()},
        {"the receiving party's CEP", kCg, nullptr, kSp, kCwb, false, 9701},
    };
    int id = 9730;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cte(++id, c.remetente, c.expedidor, c.recebedor, c.destinatario, c.comExpedidor);
        // No case expects 9703, so the starting route cannot pass for a found one. The cases that
        // expect none also prove that the old route is cleared.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET id_rota_transportadora = 9703 WHERE id_cte = %1").arg(id));
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            ed.localizaRotaDefault();
            if (c.rota.isNull()) {
                EXPECT_TRUE(field(ed, "ID_ROTA_TRANSPORTADORA").isNull());
                EXPECT_TRUE(field(ed, "DESCRICAO_ROTA").isNull());
            } else {
                EXPECT_EQ(field(ed, "ID_ROTA_TRANSPORTADORA").asInteger(), c.rota.toLongLong());
                EXPECT_FALSE(field(ed, "DESCRICAO_ROTA").isNull());
            }
            closeEditor(ed);
        });
    }
}

// Leaving the sender looks for the default route only when there is no dispatcher. The new sender
// lives in city 1 and the recipient in city 2, so 9702 gives way to 9701. With a dispatcher 9702
// stays.
TEST_F(CteEditorRotaTest, AChangedSenderWithoutDispatcherTakesTheDefaultRoute)
{
    // the sender entity 111 lives at 79002-100 (CAMPO GRANDE)
    const struct {
        const char* name;
        bool comExpedidor;
        qint64 rota;
    } cases[] = {{"without dispatcher", false, 9701}, {"with a dispatcher nothing is asked", true, 9702}};
    int id = 9740;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cte(++id, kCwb, c.comExpedidor ? kCwb : nullptr, nullptr, kSp, c.comExpedidor);
        // The sender entity is emptied while the postal code stays that of city 9703. The
        // 79002-100 expected below can then come only from the party typed in the test.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET id_rota_transportadora = 9702, remetente_id_entidade = NULL "
                            "WHERE id_cte = %1")
                 .arg(id));
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            // The remembered code is set to a value other than the 6001 entered next, so the exit
            // sees a changed sender.
            ed.codigoRemetenteOld = 0;
            field(ed, "REM_CODIGO_ENTIDADE").setValue(6001);
            ed.parteExit(cte::TF_CteDetalhe::Remetente);
            EXPECT_EQ(field(ed, "REMETENTE_CEP").asString(), QStringLiteral("79002-100"));
            EXPECT_EQ(field(ed, "ID_ROTA_TRANSPORTADORA").asInteger(), c.rota);
            closeEditor(ed);
        });
    }
}

} // namespace

namespace {

// Saving must check a route that is still being typed, even though the edit was never left. A
// refusal then stops the save as a whole.
TEST_F(CteEditorRotaTest, ARefusedRouteTypedLastStopsTheSave)
{
    cte(9751, kCg, nullptr, nullptr, kSp);
    exec(QStringLiteral("UPDATE talmo_fis.cte SET id_rota_transportadora = 9701 WHERE id_cte = 9751"));
    auto w = openRegister();
    altera(*w, 9751, [&](cte::TF_CteDetalhe& ed) {
        ui::testing::selectPage(ed.tbsRecebedor);
        ui::testing::typeText(ed.edtRota, QStringLiteral("9702")); // still in the edit when saving
        session->dialogs.answer(ui::mrOk, QStringLiteral("Rota não localizado"));
        EXPECT_THROW(ed.B_Grava->click(), ui::Abort);
        // Nothing pending means the queued answer was used, so the message did appear during the
        // save.
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_TRUE(ed.visible());
        closeEditor(ed);
    });
    // The editor is still open after the Abort, so the stored route is read from the database to
    // prove that nothing was written.
    EXPECT_EQ(value(QStringLiteral("SELECT id_rota_transportadora FROM talmo_fis.cte WHERE id_cte = 9751")),
              QStringLiteral("9701"));
}

} // namespace
