/*
 * Checks where an exception thrown by a button's handler ends up, depending on how the handler was
 * started. The free click() plays the user's click and returns to the test, which then looks at
 * the dialogs and the application's handler; the button's own click() method lets the exception
 * reach the calling code. The fixture opens a window with one row and a save handler, and the
 * tests queue an answer before each click that shows a box.
 */
#include "customer_form.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <stdexcept>

using namespace ui::testing;

namespace {

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(ui::createForm<TF_Cliente>());
        form->addRow(1, QStringLiteral("Transportes Alfa"), {}, QStringLiteral("Autorizado"), 10);
        activate(*form);
        // The window's save refuses an empty search text the system's way: a message, then the
        // silent abort; only after the check does it change the row.
        form->B_Grava->onClick = [this] {
            if (form->edtBusca->text().isEmpty()) {
                ui::messageDlg(QStringLiteral("Informe o texto da busca!"), ui::mtWarning, ui::mbOK);
                ui::abort();
            }
            form->T_Cliente->edit();
            form->T_Cliente->fieldByName(QStringLiteral("NOME")).setAsString(form->edtBusca->text());
            form->T_Cliente->post();
        };
    }

    // Declared before the form so that it is destroyed after it: members go in reverse order.
    UiSession session;
    ui::FormPtr<TF_Cliente> form;
};

TEST_F(Dispatch, AbortAfterAMessageLeavesNothingChangedAndShowsNoError)
{
    session.dialogs.answer(ui::mrOk, QStringLiteral("Informe o texto da busca!"));
    click(form->B_Grava);
    // Stops the test on a mismatch, since front() below needs an element.
    ASSERT_EQ(session.dialogs.shown().size(), 1u);
    const auto& shown = session.dialogs.shown().front();
    EXPECT_EQ(shown.kind, ui::MsgKind::Warning);
    EXPECT_EQ(shown.caption, QStringLiteral("Advertência"));
    EXPECT_EQ(shown.buttonTexts, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(session.errors.isEmpty());
    // Still in Browse: the abort left the handler before edit() was reached.
    EXPECT_EQ(form->T_Cliente->state(), db::DatasetState::Browse);
    EXPECT_EQ(form->T_Cliente->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Transportes Alfa"));

    // The same handler called from code hands the abort to its caller.
    session.dialogs.answer(ui::mrOk);
    EXPECT_THROW(form->B_Grava->click(), ui::Abort);
    EXPECT_TRUE(session.errors.isEmpty());
    // Both queued answers were used, so the second click showed its message too.
    EXPECT_EQ(session.dialogs.pending(), 0);
}

TEST_F(Dispatch, ExceptionOfARealClickGoesToTheHandlerOfClickFromCodeToTheCaller)
{
    QStringList handled;
    // The lambda refers to a local list while the application object outlives the test; the
    // handler is set to nullptr further down.
    ui::Application::instance().onException = [&](std::exception_ptr e) { handled << ui::exceptionMessage(e); };
    form->B_Sair->onClick = [] { throw std::runtime_error("Problemas ao Fechar CTe!\rtabela bloqueada"); };

    click(form->B_Sair);
    EXPECT_EQ(handled, QStringList{QStringLiteral("Problemas ao Fechar CTe!\rtabela bloqueada")});

    handled.clear();
    EXPECT_THROW(form->B_Sair->click(), std::runtime_error);
    EXPECT_TRUE(handled.isEmpty());

    // Without an installed handler the text goes to an error box.
    ui::Application::instance().onException = nullptr;
    session.dialogs.answer(ui::mrOk, QStringLiteral("tabela bloqueada"));
    click(form->B_Sair);
    ASSERT_EQ(session.dialogs.shown().size(), 1u);
    EXPECT_EQ(session.dialogs.shown().front().kind, ui::MsgKind::Error);
}

} // namespace
