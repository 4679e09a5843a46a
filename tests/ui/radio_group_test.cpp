/*
 * Checks that disabling one item of a radio group stops the user's clicks on it but not a
 * selection from code, and that a new item list starts with its items enabled.
 */
#include "platform/ui/form.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QRadioButton>

TEST(RadioGroup, AUserCannotPickADisabledItemCodeStillCanAndNewItemsStartEnabled)
{
    UiSession session;
    ui::FormPtr<ui::Form> form(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Grupo")));
    auto* grupo = new ui::RadioGroup(form.get(), QStringLiteral("rgOrigem"), QStringLiteral("Origem"));
    grupo->setItems({QStringLiteral("Diversos"), QStringLiteral("Previsões"), QStringLiteral("Faturamento")});
    grupo->setItemIndex(0);
    int mudancas = 0;
    // Set after the first setItemIndex, so the count starts at 0 with item 0 already chosen.
    grupo->onChange = [&mudancas] { ++mudancas; };
    ui::testing::activate(*form);
    const QList<QRadioButton*> botoes = grupo->findChildren<QRadioButton*>();
    ASSERT_EQ(botoes.size(), 3);

    grupo->setItemEnabled(1, false);
    EXPECT_FALSE(grupo->itemEnabled(1));
    EXPECT_TRUE(grupo->itemEnabled(2));
    // An index past the three items reads as disabled.
    EXPECT_FALSE(grupo->itemEnabled(7));
    botoes[1]->click();
    EXPECT_EQ(grupo->itemIndex(), 0);
    EXPECT_EQ(mudancas, 0);
    botoes[2]->click();
    EXPECT_EQ(grupo->itemIndex(), 2);
    EXPECT_EQ(mudancas, 1);
    grupo->setItemIndex(1);
    EXPECT_EQ(grupo->itemIndex(), 1);

    // Item 1 was disabled above and the new list must not inherit that. The button is looked up
    // again below, since botoes was taken from the old list.
    grupo->setItems({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_TRUE(grupo->itemEnabled(0));
    EXPECT_TRUE(grupo->itemEnabled(1));
    EXPECT_TRUE(grupo->findChildren<QRadioButton*>().at(1)->isEnabled());
}
