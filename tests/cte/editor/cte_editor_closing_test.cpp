// Every way of closing the CTe editor asks the one question about what was typed and not saved.
#include "platform/ui/db_edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <functional>

using namespace ui::testing;

namespace {

// Types a CIOT on the transport tab without leaving the field, closes the editor and checks both
// the question and what the database holds afterwards. The answer is queued in session->dialogs
// before the closing starts, because the question comes up while the closing runs. The first test
// crosses three ways of closing with yes and no; the second answers cancel and expects the editor
// still open with the typed value in its row.
class CteEditorClosingTest : public CteEditorTest { };

} // namespace

TEST_F(CteEditorClosingTest, EveryWayOfClosingAsksWhetherToSaveWhatIsTypedInTheFocusedField)
{
    const struct {
        const char* caminho;
        std::function<void(cte::TF_CteDetalhe&)> fecha;
    } caminhos[] = {
        {"Escape", [](cte::TF_CteDetalhe&) { pressKey(ui::VK_ESCAPE); }},
        {"the window's close button", [](cte::TF_CteDetalhe& ed) { static_cast<QWidget&>(ed).close(); }},
        {"Sair", [](cte::TF_CteDetalhe& ed) { click(ed.B_Sair); }},
    };
    const struct {
        const char* caso;
        int resposta;
        const char* guardado; // the stored CIOT afterwards
    } respostas[] = {
        {"yes saves", ui::mrYes, "123456789012"},
        {"no gives it up", ui::mrNo, ""},
    };
    addCte(9981);
    auto w = openRegister();
    for (const auto& c : caminhos) {
        for (const auto& r : respostas) {
            SCOPED_TRACE(std::string(c.caminho) + ", " + r.caso);
            // The yes case before this one stored 123456789012, so the column is emptied and the
            // register's query reopened; without that the no case, which expects an empty CIOT,
            // would find the old value.
            exec(QStringLiteral("UPDATE talmo_fis.cte SET registro_ciot = NULL WHERE id_cte = 9981"));
            w->MainTable->close();
            w->MainTable->open();
            session->dialogs.clear();
            altera(*w, 9981, [&](cte::TF_CteDetalhe& ed) {
                selectPage(ed.tbsTransporte);
                // typed, the field not left
                typeText(ed.dbeCIOT, QStringLiteral("123456789012"));
                session->dialogs.answer(r.resposta, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
                c.fecha(ed);
            });
            // An answer still pending means the editor closed without asking, even if the stored
            // value happens to be right.
            EXPECT_EQ(session->dialogs.pending(), 0) << "the question was not asked";
            EXPECT_EQ(
                value(QStringLiteral("SELECT coalesce(registro_ciot, '') FROM talmo_fis.cte WHERE id_cte = 9981")),
                QLatin1String(r.guardado));
        }
    }
}

TEST_F(CteEditorClosingTest, CancelKeepsTheEditorOpenWithWhatWasTyped)
{
    addCte(9982);
    auto w = openRegister();
    altera(*w, 9982, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsTransporte);
        typeText(ed.dbeCIOT, QStringLiteral("555"));
        session->dialogs.answer(ui::mrCancel, QStringLiteral("Dados alterados"));
        pressKey(ui::VK_ESCAPE);
        // the modal loop's end, as the desktop runs it: the question, and the window stays
        EXPECT_FALSE(ed.closeModal());
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(field(ed, "REGISTRO_CIOT").asString(), QStringLiteral("555"));
        // The cancelled question left the editor open, so the test ends it here for altera to
        // return.
        closeEditor(ed);
    });
}
