/*
 * Switches the program's language and checks that windows already open, and one created
 * afterwards, show their texts in it. Both window classes fill a table in their constructor, each
 * entry naming a component and a property and giving the Portuguese, Spanish and English texts in
 * that order. The shared dispatcher selects by number, 1, 2 or 3 in the same order, and has the
 * tables of the living windows applied again. Its language outlasts the windows, so it has to be
 * set back after each test.
 */
#include "customer_form.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/lang_dispatcher.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"

namespace {

// The customer window with the translation table a base window carries.
class TF_ClienteTraduzido : public TF_Cliente {
public:
    TF_ClienteTraduzido()
    {
        PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
        Sair1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"));
        siLang_F_Cliente = new ui::LangTable(this, QStringLiteral("siLang_F_Cliente"));
        // Self stands for the window that holds the table; TF_Sobre below gives the window's own
        // name for the same purpose.
        siLang_F_Cliente->add(QStringLiteral("Self"), QStringLiteral("Caption"), QStringLiteral("Cadastro de Clientes"),
                              QStringLiteral("Registro de Clientes"), QStringLiteral("Customers"));
        siLang_F_Cliente->add(QStringLiteral("B_Sair"), QStringLiteral("Caption"), QStringLiteral("&Sair"),
                              QStringLiteral("&Salir"), QStringLiteral("E&xit"));
        siLang_F_Cliente->add(QStringLiteral("Sair1"), QStringLiteral("Caption"), QStringLiteral("&Sair"),
                              QStringLiteral("&Salir"), QStringLiteral("E&xit"));
        // The empty Spanish text leaves the hint in Portuguese under language 2.
        siLang_F_Cliente->add(QStringLiteral("B_Grava"), QStringLiteral("Hint"),
                              QStringLiteral("Gravar e fechar a tela"), {}, QStringLiteral("Save and close"));
        // Names the component that the test reads as colNome.
        siLang_F_Cliente->add(QStringLiteral("cxgClienteNOME"), QStringLiteral("Caption"), QStringLiteral("Nome"),
                              QStringLiteral("Nombre"), QStringLiteral("Name"));
        // A text tied to no component: code asks for it by number, here string(0), and gets it in
        // the active language.
        siLang_F_Cliente->addString(0, QStringLiteral("Deseja excluir registro?"),
                                    QStringLiteral("Desea borrar el registro?"),
                                    QStringLiteral("Do you delete record?"));
    }
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Sair1;
    ui::LangTable* siLang_F_Cliente;
};

// A second window with a table of its own.
class TF_Sobre : public ui::Form {
public:
    TF_Sobre()
        : ui::Form(nullptr, QStringLiteral("F_Sobre"))
    {
        lblVersao = new ui::Label(this, QStringLiteral("lblVersao"), QStringLiteral("Versão"));
        // No member keeps the table, as the test sees its effect only through the window's caption
        // and label.
        auto* t = new ui::LangTable(this, QStringLiteral("siLang_F_Sobre"));
        t->add(QStringLiteral("F_Sobre"), QStringLiteral("Caption"), QStringLiteral("Sobre"),
               QStringLiteral("Acerca de"), QStringLiteral("About"));
        t->add(QStringLiteral("lblVersao"), QStringLiteral("Caption"), QStringLiteral("Versão"),
               QStringLiteral("Versión"), QStringLiteral("Version"));
    }
    ui::Label* lblVersao;
};

class Translation : public ::testing::Test {
protected:
    // The dispatcher is a single shared instance; without this, a test that ends or fails in
    // another language would hand it on to the next.
    void TearDown() override { ui::LangDispatcher::instance().setLanguage(1); }
};

TEST_F(Translation, SwitchingTheLanguageReappliesTheTablesOfEveryWindow)
{
    ui::FormPtr<TF_ClienteTraduzido> cliente(ui::createForm<TF_ClienteTraduzido>());
    ui::FormPtr<TF_Sobre> sobre(ui::createForm<TF_Sobre>());
    auto& dispatcher = ui::LangDispatcher::instance();

    // Both windows were made before this call, so their tables have to be applied to components
    // that already show texts.
    dispatcher.setLanguage(3);
    EXPECT_EQ(cliente->caption(), QStringLiteral("Customers"));
    EXPECT_EQ(cliente->B_Sair->caption(), QStringLiteral("E&xit"));
    EXPECT_EQ(cliente->Sair1->caption(), QStringLiteral("E&xit"));
    EXPECT_EQ(cliente->B_Grava->hint(), QStringLiteral("Save and close"));
    EXPECT_EQ(cliente->colNome->caption(), QStringLiteral("Name"));
    EXPECT_EQ(cliente->siLang_F_Cliente->string(0), QStringLiteral("Do you delete record?"));
    EXPECT_EQ(sobre->caption(), QStringLiteral("About"));
    EXPECT_EQ(sobre->lblVersao->caption(), QStringLiteral("Version"));
    // Dialog button texts come from neither window's table but follow the same language.
    EXPECT_EQ(ui::buttonText(ui::mbYes), QStringLiteral("Yes"));

    // Spanish: an empty text keeps the Portuguese one.
    dispatcher.setLanguage(2);
    EXPECT_EQ(cliente->caption(), QStringLiteral("Registro de Clientes"));
    EXPECT_EQ(cliente->B_Grava->hint(), QStringLiteral("Gravar e fechar a tela"));
    EXPECT_EQ(sobre->lblVersao->caption(), QStringLiteral("Versión"));

    // A window created now starts in the active language; a freed one is no longer in the dispatcher.
    sobre.reset();
    // Made while language 2 is active, so it must come up in Spanish with no further setLanguage
    // call.
    ui::FormPtr<TF_Sobre> outra(ui::createForm<TF_Sobre>());
    EXPECT_EQ(outra->caption(), QStringLiteral("Acerca de"));
    // Runs with sobre already freed, so the dispatcher must no longer reach for that window's
    // table.
    dispatcher.setLanguage(1);
    EXPECT_EQ(cliente->caption(), QStringLiteral("Cadastro de Clientes"));
    EXPECT_EQ(outra->lblVersao->caption(), QStringLiteral("Versão"));
    EXPECT_EQ(ui::buttonText(ui::mbNo), QStringLiteral("Não"));
}

} // namespace
