// Digits typed into an empty masked field land from its first position, however the caret got there:
// a Tab from the field before, a click anywhere in it.
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QApplication>
#include <QLineEdit>

using namespace ui::testing;

namespace {

// The date field stands at 30 and the masked edit at 60, below a plain one, so Tab leads from each
// field to the next and a test can reach both masked fields from the one before.
class MaskedTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Mascaras"));
        form->setSize(400, 200);
        antes = new ui::Edit(form.get(), QStringLiteral("edtAntes"));
        data = new ui::DateEdit(form.get(), QStringLiteral("dtpVencimento"));
        data->move(0, 30);
        cep = new ui::Edit(form.get(), QStringLiteral("edtCep"));
        cep->move(0, 60);
        // The doubled backslash is a single one in the mask and makes the hyphen a literal; the 0
        // keeps that hyphen out of text(), which is why eight typed digits read back as 79002000.
        cep->setEditMask(QStringLiteral("99999\\-999;0;_"));
        activate(*form);
    }

    // The focus rests on the line edit inside the control, so focus checks compare against this
    // child, null when there is none.
    static QLineEdit* lineOf(ui::Control* c) { return c->findChild<QLineEdit*>(); }

    UiSession session;
    ui::FormPtr<ui::Form> form;
    ui::Edit* antes = nullptr;
    ui::DateEdit* data = nullptr;
    ui::Edit* cep = nullptr;
};

TEST_F(MaskedTyping, DigitsAfterTabOrAClickStartAtTheMasksFirstPosition)
{
    struct Case {
        const char* how;
        bool byClick;
        double at; // where across the field the click lands
    };
    for (const Case& c : {Case{"tab", false, 0}, Case{"click in the middle", true, 0.5},
                          Case{"click near the end", true, 0.7}}) {
        SCOPED_TRACE(c.how);
        // The three cases share both fields, which must be empty again before each round.
        data->setDate(QDate());
        cep->setText(QString());
        focus(antes);
        if (c.byClick) {
            clickAcross(data, c.at);
        } else {
            pressKey(ui::VK_TAB);
        }
        ASSERT_EQ(QApplication::focusWidget(), lineOf(data));
        // Read as day, month and year: 20, 01, 2027. A caret that starts further in would put the
        // digits in other places and the date would not match.
        typeKeys(QStringLiteral("20012027"));
        EXPECT_EQ(data->date(), QDate(2027, 1, 20)) << data->text().toStdString();

        if (c.byClick) {
            clickAcross(cep, c.at);
        } else {
            pressKey(ui::VK_TAB);
        }
        ASSERT_EQ(QApplication::focusWidget(), lineOf(cep));
        typeKeys(QStringLiteral("79002000"));
        EXPECT_EQ(cep->text(), QStringLiteral("79002000"));
    }
}

TEST_F(MaskedTyping, AClickInAFieldAlreadyTypedKeepsTheCaretWhereItLands)
{
    data->setDate(QDate(2027, 1, 20));
    focus(antes);
    // The click lands near the right end of a filled mask; a caret forced to the start would give
    // 0 here.
    clickAcross(data, 0.9);
    EXPECT_GT(lineOf(data)->cursorPosition(), 0);
}

} // namespace
