// What cannot be typed into looks so: a read-only look-up box draws as a disabled one, a coloured field in a
// disabled panel draws as a disabled field, and both look editable again once open.
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QApplication>
#include <QImage>
#include <QPalette>

using namespace ui::testing;

namespace {

// Two fields share the form: a look-up box on a one-row list, already showing key 1, and a white
// edit inside a panel. The box is judged by its palette, the edit by a pixel it draws.
class ReadOnlyLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Olhar"));
        form->resize(500, 200);
        lista = form->add(new db::MemTable(QStringLiteral("T_Empresa")));
        lista->addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
        lista->addField(QStringLiteral("NOME"), db::FieldType::String, 40);
        lista->open();
        lista->append();
        lista->fieldByName(QStringLiteral("CODIGO")).setAsInteger(1);
        lista->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA"));
        lista->post();
        box = new ui::DBLookupComboBox(form.get(), QStringLiteral("lcbEmpresa"));
        box->setListSource(form->add(new db::DataSource(QStringLiteral("DS_Empresa"), lista)));
        box->setKeyField(QStringLiteral("CODIGO"));
        box->setListField(QStringLiteral("NOME"));
        box->setWidth(300);
        box->setKeyValue(1);
        form->newRow();
        painel = new ui::Panel(form.get(), QStringLiteral("pnlDados"));
        painel->setWidth(300);
        painel->setHeight(40);
        campo = new ui::Edit(painel, QStringLiteral("edtRazaoSocial"));
        campo->setWidth(200);
        // A colour set on the field itself, which the disabled look has to override and later give
        // back.
        campo->setColor(Qt::white);
        activate(*form);
        processEvents();
    }
    // Reads a text colour from the widget's palette by group, so the disabled colour can be had
    // from a box that is still enabled.
    static QColor text(const ui::Control* c, QPalette::ColorGroup group)
    {
        return c->qtWidget()->palette().color(group, QPalette::ButtonText);
    }
    // The colour in the middle of the edit's face, left of its (empty) text.
    QColor face() const
    {
        // grab() paints the widget into an image, so the check sees what is really drawn and not
        // just what the palette holds.
        const QImage image = campo->qtWidget()->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    UiSession session;
    ui::FormPtr<ui::Form> form;
    db::MemTable* lista = nullptr;
    ui::DBLookupComboBox* box = nullptr;
    ui::Panel* painel = nullptr;
    ui::Edit* campo = nullptr;
};

TEST_F(ReadOnlyLook, AReadOnlyLookupBoxDrawsAsADisabledOneAndAsEditableOnceOpen)
{
    const QColor editable = text(box, QPalette::Active);
    const QColor disabled = text(box, QPalette::Disabled);
    // With equal colours the checks below would pass without proving anything.
    ASSERT_NE(editable, disabled);
    box->setReadOnly(true);
    // The look is read from the Active group: read-only does not rely on the Disabled group but
    // puts the disabled text colour into the active one.
    EXPECT_EQ(text(box, QPalette::Active), disabled);
    // With no colour set on the box, its face takes the application's window colour.
    EXPECT_EQ(box->qtWidget()->palette().color(QPalette::Active, QPalette::Button),
              QApplication::palette().color(QPalette::Window));
    box->setReadOnly(false);
    EXPECT_EQ(text(box, QPalette::Active), editable);
    // a colour of the window's own stays the face, read-only or not
    box->setColor(QColor(0xF0, 0xF0, 0xF0));
    box->setReadOnly(true);
    // Only the face keeps the colour that was set; the text still turns to the disabled one.
    EXPECT_EQ(box->qtWidget()->palette().color(QPalette::Active, QPalette::Button), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(text(box, QPalette::Active), disabled);
}

TEST_F(ReadOnlyLook, AWhiteFieldInADisabledPanelDrawsAsDisabled)
{
    EXPECT_EQ(face(), QColor(Qt::white));
    // Only the panel is switched: the edit is disabled through its parent, and its own white stays
    // set.
    painel->setEnabled(false);
    // Lets pending change and paint events run before the pixel is taken.
    processEvents();
    const QColor locked = face();
    EXPECT_NE(locked, QColor(Qt::white));
    EXPECT_EQ(locked, QApplication::palette().color(QPalette::Disabled, QPalette::Base));
    painel->setEnabled(true);
    processEvents();
    EXPECT_EQ(face(), QColor(Qt::white));
}

} // namespace
