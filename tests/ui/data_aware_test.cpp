#include "customer_form.h"
#include "platform/ui/edit_mask.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"

using namespace ui::testing;

namespace {

class DataAware : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(ui::createForm<TF_Cliente>());
        form->addRow(1, QStringLiteral("Transportes Alfa"), QStringLiteral("01001-000"), QStringLiteral("Autorizado"),
                     10);
        form->addRow(2, QStringLiteral("Beta Cargas"), {}, QStringLiteral("Digitação"), 20);
        form->T_Cliente->first();
        activate(*form);
    }

    db::Field& field(const char* name) { return form->T_Cliente->fieldByName(QLatin1String(name)); }

    UiSession session;
    ui::FormPtr<TF_Cliente> form;
};

TEST_F(DataAware, TypedTextReachesTheFieldOnExitAndTheExitHandlerRunsOnce)
{
    int exits = 0;
    QString seenInHandler;
    form->edtNome->onExit = [&] {
        ++exits;
        seenInHandler = field("NOME").asString();
    };
    typeText(form->edtNome, QStringLiteral("Gama Logística"));
    // Still typing: the dataset went into edit state, the field keeps its value until the exit.
    EXPECT_EQ(form->T_Cliente->state(), db::DatasetState::Edit);
    EXPECT_EQ(field("NOME").asString(), QStringLiteral("Transportes Alfa"));
    EXPECT_EQ(exits, 0);

    leave();
    EXPECT_EQ(field("NOME").asString(), QStringLiteral("Gama Logística"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(seenInHandler, QStringLiteral("Gama Logística")) << "the field is written before the exit handler";
    EXPECT_EQ(form->activeControl(), form->edtCep);

    // A post writes the text of an edit that still has the focus.
    typeText(form->edtCep, QStringLiteral("88010400"));
    form->T_Cliente->post();
    EXPECT_EQ(field("CEP").asString(), QStringLiteral("88010-400"));
    EXPECT_EQ(form->T_Cliente->recNo(), 1);
    EXPECT_EQ(exits, 1);

    // A number is typed without thousands separators and shown with the field's display format.
    form->T_Cliente->edit();
    field("VALOR").setAsFloat(1234.5);
    EXPECT_EQ(form->edtValor->text(), QStringLiteral("1.234,50"));
    focus(form->edtValor);
    EXPECT_EQ(form->edtValor->text(), QStringLiteral("1234,5"));
    typeAndLeave(form->edtValor, QStringLiteral("99,9"));
    EXPECT_DOUBLE_EQ(field("VALOR").asFloat(), 99.9);
    EXPECT_EQ(form->edtValor->text(), QStringLiteral("99,90"));
}

TEST_F(DataAware, EditMaskKeepsItsLiteralsAsTheMaskSays)
{
    struct Case {
        ui::DBEdit* TF_Cliente::*edit;
        const char* field;
        const char* typed;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        // "99999\-999;1;_": the hyphen is stored with the digits.
        {&TF_Cliente::edtCep, "CEP", "88010400", "88010-400", "88010-400"},
        // "99.999.999/9999-99;0;_": only the digits are stored, the edit shows the punctuation.
        {&TF_Cliente::edtCnpj, "CNPJ", "12345678000195", "12345678000195", "12.345.678/0001-95"},
        // Nothing typed stores null, not the literals.
        {&TF_Cliente::edtCep, "CEP", "", "", "_____-___"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::DBEdit* edit = (*form).*(c.edit);
        typeAndLeave(edit, QLatin1String(c.typed));
        EXPECT_EQ(field(c.field).asString(), QLatin1String(c.stored));
        EXPECT_EQ(field(c.field).isNull(), QByteArray(c.stored).isEmpty());
        EXPECT_EQ(edit->shownText(), QLatin1String(c.shown));
    }

    // A stored value is shown through the mask whether it was kept with or without literals.
    form->T_Cliente->next();
    form->T_Cliente->edit();
    field("CNPJ").setAsString(QStringLiteral("98765432000110"));
    EXPECT_EQ(form->edtCnpj->shownText(), QStringLiteral("98.765.432/0001-10"));

    const ui::EditMask cep(QStringLiteral("99999\\-999;1;_"));
    EXPECT_EQ(cep.qtMask(), QStringLiteral("00000-000;_"));
    EXPECT_EQ(cep.format(QStringLiteral("88010400")), QStringLiteral("88010-400"));
    EXPECT_EQ(cep.value(QStringLiteral("880__-___")), QStringLiteral("880"));
}

} // namespace
