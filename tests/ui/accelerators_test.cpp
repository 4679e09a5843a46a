// Alt+letter: a button wins its letter over a radio button or check box sharing it, as the desktop's windows do.
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/ui/tool_bar.h"
#include "tests/ui/ui_session.h"
#include <gtest/gtest.h>

namespace {

TEST(Accelerators, AButtonWinsItsLetterOverARadioButtonAndAloneARadioButtonKeepsIt)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Teclas"));
    auto* barra = new ui::ToolBar(form.get(), QStringLiteral("ToolBar1"));
    barra->setAlign(ui::Align::Top);
    auto* novo = new ui::SpeedButton(barra, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
    auto* imprime = new ui::SpeedButton(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    auto* painel = new ui::Panel(form.get(), QStringLiteral("Panel1"));
    painel->setAlign(ui::Align::Client);
    auto* maiusculas = new ui::RadioButton(painel, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    auto* minusculas = new ui::RadioButton(painel, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    auto* identico = new ui::RadioButton(painel, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    maiusculas->setChecked(true);
    QStringList cliques;
    novo->onClick = [&] { cliques << QStringLiteral("Novo"); };
    imprime->onClick = [&] { cliques << QStringLiteral("Imprime"); };
    ui::testing::activate(*form);
    for (int vez = 0; vez < 2; ++vez) { // the desktop cycles among ambiguous owners: each turn must click
        ui::testing::pressAccelerator(u'n');
        ui::testing::pressAccelerator(u'i');
    }
    EXPECT_EQ(cliques, (QStringList{QStringLiteral("Novo"), QStringLiteral("Imprime"), QStringLiteral("Novo"),
                                    QStringLiteral("Imprime")}));
    EXPECT_TRUE(maiusculas->checked());
    EXPECT_FALSE(minusculas->checked());
    EXPECT_FALSE(identico->checked());
    // with the button hidden the radio button has the letter alone
    novo->setVisible(false);
    ui::testing::pressAccelerator(u'n');
    EXPECT_EQ(cliques.size(), 4);
    EXPECT_TRUE(minusculas->checked() || minusculas->focused());
}

} // namespace
