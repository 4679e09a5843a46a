/*
 * Drives a spin edit by typing, arrow keys and code, with and without bounds, and records the
 * value at each onChange, so tests can tell how often it ran and with what.
 */
#include "platform/ui/form.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"

using namespace ui::testing;

namespace {

class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Spin"));
        spin = new ui::SpinEdit(form.get(), QStringLiteral("spnLimite"));
        spin->onChange = [this] { changes << spin->value(); };
        activate(*form);
    }
    UiSession session;
    ui::FormPtr<ui::Form> form;
    ui::SpinEdit* spin = nullptr;
    QList<int> changes;
};

TEST_F(SpinEditTest, NoBoundsByDefault)
{
    EXPECT_EQ(spin->kind(), ui::ControlKind::SpinEdit);
    EXPECT_EQ(ui::kindName(spin->kind()), QStringLiteral("TSpinEdit"));
    typeText(spin, QStringLiteral("-250000"));
    EXPECT_EQ(spin->value(), -250000);
    // Close to the largest 32-bit int, 2147483647, so a smaller default bound would show.
    typeText(spin, QStringLiteral("2000000000"));
    EXPECT_EQ(spin->value(), 2000000000);
    EXPECT_EQ(spin->text(), QStringLiteral("2000000000"));
    EXPECT_FALSE(changes.isEmpty());
    // Only the last value is checked, as typing may report others on the way.
    EXPECT_EQ(changes.last(), 2000000000) << "typing runs onChange";
}

TEST_F(SpinEditTest, ArrowsStepAndBoundsHold)
{
    spin->setValue(30);
    EXPECT_EQ(changes, QList<int>{30}) << "a change from code runs onChange once";
    spin->setValue(30);
    EXPECT_EQ(changes.size(), 1) << "the same value is no change";
    focus(spin);
    pressKey(ui::VK_UP);
    EXPECT_EQ(spin->value(), 31);
    // Two steps down from 31: 30, then 29.
    pressKey(ui::VK_DOWN);
    pressKey(ui::VK_DOWN);
    EXPECT_EQ(spin->value(), 29);

    // The 29 held is over the new maximum and comes down to 10; the -5 set next is raised to 1.
    spin->setBounds(1, 10);
    EXPECT_EQ(spin->value(), 10);
    spin->setValue(-5);
    EXPECT_EQ(spin->value(), 1);
    spin->setText(QStringLiteral("sete"));
    EXPECT_EQ(spin->value(), 1) << "a text that is no integer changes nothing";
    // Blanks around the number do not stop it from being read.
    spin->setText(QStringLiteral(" 7 "));
    EXPECT_EQ(spin->value(), 7);
    spin->setReadOnly(true);
    // The focus was given to the spin edit above, and 8 would be within the bounds, so read-only
    // alone keeps the 7.
    pressKey(ui::VK_UP);
    EXPECT_EQ(spin->value(), 7);
}

} // namespace
