// A container's rows: of two panels that share the free height, the one shown takes all of it while the
// other is hidden, whether it was hidden before the window was first shown or afterwards.
#include "platform/ui/form.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"

using namespace ui::testing;

namespace {

TEST(ContainerRows, AHiddenClientPanelLeavesItsHeightToTheOneShown)
{
    UiSession session;
    const struct {
        const char* caso;
        bool escondeAntes; // hidden before the first show
        bool trocaDepois;  // then the other one hidden instead
    } casos[] = {
        {"hidden before the window shows", true, false},
        {"hidden after the window shows", false, false},
        {"shown again, the other hidden", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Linhas"));
        form->setSize(400, 300);
        auto* topo = new ui::Panel(form.get(), QStringLiteral("pnlTopo"));
        topo->setAlign(ui::Align::Top);
        topo->setHeight(30);
        auto* simples = new ui::Panel(form.get(), QStringLiteral("pnlSimples"));
        simples->setAlign(ui::Align::Client);
        auto* composto = new ui::Panel(form.get(), QStringLiteral("pnlComposto"));
        composto->setAlign(ui::Align::Client);
        if (c.escondeAntes)
            simples->setVisible(false);
        activate(*form);
        if (!c.escondeAntes)
            simples->setVisible(false);
        ui::Panel* mostrado = composto;
        if (c.trocaDepois) {
            simples->setVisible(true);
            composto->setVisible(false);
            mostrado = simples;
        }
        processEvents();
        // all the height below the top panel, but the margins and the spacing
        EXPECT_GE(mostrado->height(), form->height() - topo->height() - 20);
        EXPECT_LE(mostrado->y(), topo->y() + topo->height() + 10);
    }
}

// A panel rebuilt in its place (destroyed, then made anew) stands where the first one stood: the row the
// destroyed one leaves behind takes no share of the height.
TEST(ContainerRows, AClientPanelMadeAgainStandsWhereTheDestroyedOneStood)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Refeito"));
    form->setSize(400, 300);
    auto* topo = new ui::Panel(form.get(), QStringLiteral("pnlTopo"));
    topo->setAlign(ui::Align::Top);
    topo->setHeight(30);
    auto* grupo = new ui::Panel(form.get(), QStringLiteral("pnlGrupo"));
    grupo->setAlign(ui::Align::Client);
    auto* primeiro = new ui::Panel(grupo, QStringLiteral("pnlParametros"));
    primeiro->setAlign(ui::Align::Client);
    activate(*form);
    processEvents();
    const int y = primeiro->y();
    for (int vez = 0; vez < 2; ++vez) {
        delete grupo->findChild<ui::Panel*>(QStringLiteral("pnlParametros"));
        auto* outro = new ui::Panel(grupo, QStringLiteral("pnlParametros"));
        outro->setAlign(ui::Align::Client);
        outro->setVisible(true);
        processEvents();
        EXPECT_EQ(outro->y(), y);
        EXPECT_GE(outro->height(), grupo->height() - 20);
    }
}

} // namespace
