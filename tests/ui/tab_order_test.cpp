// Tab walks a window's fields in reading order whatever order they were made in: rows from the top, each
// row from the left, a group's fields together where the group stands; Shift+Tab walks back. A window
// that sets its own order keeps it.
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_order.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QApplication>

using namespace ui::testing;

namespace {

class ReadingOrder : public ::testing::Test {
protected:
    // Made out of reading order on purpose: the footer panel first (it stands at the bottom), the fine put
    // before the value in its row at run time, as a tool bar's order is.
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Ordem"));
        form->setSize(600, 400);
        auto* rodape = new ui::Panel(form.get(), QStringLiteral("pnlRodape"));
        rodape->setAlign(ui::Align::Bottom);
        new ui::Edit(rodape, QStringLiteral("edtMoeda"));
        new ui::Edit(form.get(), QStringLiteral("edtDocumento"));
        new ui::Edit(form.get(), QStringLiteral("edtFornecedor"));
        form->newRow();
        auto* valor = new ui::Edit(form.get(), QStringLiteral("edtValor"));
        auto* multa = new ui::Edit(form.get(), QStringLiteral("edtMulta"));
        form->placeAfter(multa, nullptr);
        (void)valor;
        form->newRow();
        auto* grupo = new ui::GroupBox(form.get(), QStringLiteral("gbxDatas"), QStringLiteral("Datas"));
        new ui::Edit(grupo, QStringLiteral("edtVencimento"));
        new ui::Edit(grupo, QStringLiteral("edtEmissao"));
        activate(*form);
    }

    QString focused() const
    {
        ui::Control* c = ui::Application::controlOf(QApplication::focusWidget());
        return c ? c->name() : QString();
    }

    QStringList walk(int shift, int steps)
    {
        QStringList seen{focused()};
        for (int i = 0; i < steps; ++i) {
            pressKey(ui::VK_TAB, shift);
            seen << focused();
        }
        return seen;
    }

    UiSession session;
    ui::FormPtr<ui::Form> form;
};

TEST_F(ReadingOrder, TabAndShiftTabWalkTheFieldsAsTheyAreRead)
{
    focus(form->find<ui::Control>(QStringLiteral("edtDocumento")));
    const QStringList forward{"edtDocumento", "edtFornecedor", "edtMulta", "edtValor", "edtVencimento",
                              "edtEmissao", "edtMoeda", "edtDocumento"};
    EXPECT_EQ(walk(0, 7), forward);
    QStringList back = forward;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walk(ui::ssShift, 7), back);
}

TEST_F(ReadingOrder, EnterAsTabTakesTheSameOrderAndSkipsWhatCannotTakeTheFocus)
{
    form->find<ui::Control>(QStringLiteral("edtValor"))->setEnabled(false);
    form->find<ui::Control>(QStringLiteral("edtEmissao"))->setTabStop(false);
    focus(form->find<ui::Control>(QStringLiteral("edtMulta")));
    form->selectNext();
    EXPECT_EQ(focused(), QStringLiteral("edtVencimento"));
    form->selectNext();
    EXPECT_EQ(focused(), QStringLiteral("edtMoeda"));
}

TEST_F(ReadingOrder, AWindowsOwnOrderWins)
{
    auto* documento = form->find<ui::Control>(QStringLiteral("edtDocumento"));
    auto* moeda = form->find<ui::Control>(QStringLiteral("edtMoeda"));
    auto* valor = form->find<ui::Control>(QStringLiteral("edtValor"));
    ui::setTabOrder({documento, moeda, valor});
    focus(documento);
    pressKey(ui::VK_TAB);
    EXPECT_EQ(focused(), QStringLiteral("edtMoeda"));
    pressKey(ui::VK_TAB);
    EXPECT_EQ(focused(), QStringLiteral("edtValor"));
}

} // namespace
