// A user's pick in a combo box, change of page and resize of a window run the events real input runs;
// the same changes made from code run none.
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

using namespace ui::testing;

namespace {

// A window with a look-up box over a list of finalities bound to a row, a plain combo box and two pages.
class Picks : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Escolhas"));
        form->setSize(500, 300);
        lista = form->add(new db::MemTable(QStringLiteral("T_Finalidade")));
        lista->addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
        lista->addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 40);
        lista->open();
        const QStringList nomes{QStringLiteral("CT-e Normal"), QStringLiteral("CT-e de Complemento de Valores"),
                                QStringLiteral("CT-e Substituto")};
        for (int i = 0; i < nomes.size(); ++i) {
            lista->append();
            lista->fieldByName(QStringLiteral("CODIGO")).setAsInteger(i);
            lista->fieldByName(QStringLiteral("DESCRICAO")).setAsString(nomes[i]);
            lista->post();
        }
        linha = form->add(new db::MemTable(QStringLiteral("T_Cte")));
        linha->addField(QStringLiteral("TIPO_CTE"), db::FieldType::Integer);
        linha->open();
        linha->append();
        linha->fieldByName(QStringLiteral("TIPO_CTE")).setAsInteger(0);
        linha->post();

        box = new ui::DBLookupComboBox(form.get(), QStringLiteral("dbeFinalidade"));
        box->setDataSource(form->add(new db::DataSource(QStringLiteral("DS_Cte"), linha)));
        box->setDataField(QStringLiteral("TIPO_CTE"));
        box->setListSource(form->add(new db::DataSource(QStringLiteral("DS_Finalidade"), lista)));
        box->setKeyField(QStringLiteral("CODIGO"));
        box->setListField(QStringLiteral("DESCRICAO"));
        box->onChange = [this] { events << QStringLiteral("change"); };
        box->onCloseUp = [this] {
            events << QStringLiteral("closeUp ") + linha->fieldByName(QStringLiteral("TIPO_CTE")).asString();
        };
        combo = new ui::ComboBox(form.get(), QStringLiteral("cbxModal"));
        combo->setStyle(ui::ComboStyle::DropDownList);
        combo->setItems({QStringLiteral("Rodoviário"), QStringLiteral("Aéreo")});
        combo->onSelect = [this] { events << QStringLiteral("select ") + combo->text(); };
        combo->onCloseUp = [this] { events << QStringLiteral("closeUp ") + combo->text(); };
        activate(*form);
    }

    UiSession session;
    ui::FormPtr<ui::Form> form;
    db::MemTable* lista = nullptr;
    db::MemTable* linha = nullptr;
    ui::DBLookupComboBox* box = nullptr;
    ui::ComboBox* combo = nullptr;
    QStringList events;
};

TEST_F(Picks, APickRunsTheBoxsEventsAndWritesTheFieldSettingItFromCodeRunsNone)
{
    box->setKeyValue(2);
    EXPECT_TRUE(events.isEmpty());

    pickEntry(box, QStringLiteral("CT-e de Complemento de Valores"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("change"), QStringLiteral("closeUp 1")}));
    EXPECT_EQ(linha->state(), db::DatasetState::Edit);
    EXPECT_EQ(box->text(), QStringLiteral("CT-e de Complemento de Valores"));
    EXPECT_TRUE(box->focused());

    // picking the entry already shown closes the list without a change
    events.clear();
    pickEntry(box, 1);
    EXPECT_EQ(events, QStringList{QStringLiteral("closeUp 1")});

    events.clear();
    pickEntry(combo, 1);
    // the list closes up once the pick is in
    EXPECT_EQ(events, (QStringList{QStringLiteral("select Aéreo"), QStringLiteral("closeUp Aéreo")}));
    combo->setItemIndex(0);
    combo->setItems({QStringLiteral("Rodoviário")});
    combo->setVisible(false);
    EXPECT_EQ(events.size(), 2);
}

// Down on a box that shows no entry takes the first entry, as a pick does.
TEST_F(Picks, DownOnAnEmptyBoxTakesTheFirstEntry)
{
    linha->edit();
    linha->fieldByName(QStringLiteral("TIPO_CTE")).clear();
    linha->post();
    ASSERT_EQ(box->text(), QString());
    focus(box);
    pressKey(ui::VK_DOWN);
    EXPECT_EQ(box->text(), QStringLiteral("CT-e Normal"));
    EXPECT_EQ(linha->fieldByName(QStringLiteral("TIPO_CTE")).asInteger(), 0);
    EXPECT_FALSE(linha->fieldByName(QStringLiteral("TIPO_CTE")).isNull());
    EXPECT_EQ(events.value(0), QStringLiteral("change"));
    // and Down from there takes the next one
    pressKey(ui::VK_DOWN);
    EXPECT_EQ(box->text(), QStringLiteral("CT-e de Complemento de Valores"));
}

// The list follows the bound key: a change of the field from code, and a move to another row of the bound
// dataset, move the list dataset to the key's row; a key the list lacks leaves it where it is.
TEST_F(Picks, TheListIsLocatedOnTheBoundKeyAtEachChangeOfTheField)
{
    db::Field& codigo = lista->fieldByName(QStringLiteral("CODIGO"));
    db::Field& tipo = linha->fieldByName(QStringLiteral("TIPO_CTE"));
    const struct {
        int key;
        int listRow; // CODIGO of the list's current row after the change
    } cases[] = {{2, 2}, {1, 1}, {7, 1}, {0, 0}};
    linha->edit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        tipo.setAsInteger(c.key);
        EXPECT_EQ(codigo.asInteger(), c.listRow);
    }
    tipo.setAsInteger(2);
    linha->post();
    linha->append();
    tipo.setAsInteger(1);
    linha->post();
    EXPECT_EQ(codigo.asInteger(), 1);
    linha->first();
    EXPECT_EQ(codigo.asInteger(), 2);
    EXPECT_EQ(box->text(), QStringLiteral("CT-e Substituto"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Picks, ADisabledOrReadOnlyBoxTakesNoPick)
{
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled" : "read-only");
        box->setEnabled(!disabled);
        box->setReadOnly(!disabled);
        pickEntry(box, 2);
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(linha->fieldByName(QStringLiteral("TIPO_CTE")).asInteger(), 0);
    }
    EXPECT_THROW(pickEntry(box, QStringLiteral("CT-e Inexistente")), std::invalid_argument);
}

TEST_F(Picks, AChangeOfPageRunsItsEventsAndMayBeRefused)
{
    auto* pages = new ui::PageControl(form.get(), QStringLiteral("pcPaginas"));
    pages->setAlign(ui::Align::Client);
    auto* dados = new ui::TabSheet(pages, QStringLiteral("tbsDados"), QStringLiteral("Dados"));
    auto* cobranca = new ui::TabSheet(pages, QStringLiteral("tbsCobranca"), QStringLiteral("Cobrança"));
    auto* oculta = new ui::TabSheet(pages, QStringLiteral("tbsOculta"), QStringLiteral("Oculta"));
    oculta->setTabVisible(false);
    processEvents();
    bool permitir = true;
    pages->onChanging = [&](bool& allow) {
        events << QStringLiteral("changing");
        allow = permitir;
    };
    pages->onChange = [&] { events << QStringLiteral("change ") + pages->activePage()->caption(); };

    pages->setActivePage(cobranca);
    pages->setActivePage(dados);
    EXPECT_TRUE(events.isEmpty());

    selectPage(cobranca);
    EXPECT_EQ(events, (QStringList{QStringLiteral("changing"), QStringLiteral("change Cobrança")}));
    EXPECT_EQ(pages->activePage(), cobranca);

    events.clear();
    permitir = false;
    selectPage(dados);
    EXPECT_EQ(events, QStringList{QStringLiteral("changing")});
    EXPECT_EQ(pages->activePage(), cobranca);
    EXPECT_THROW(selectPage(oculta), std::invalid_argument);
}

// A message box over a window takes the focus and the keys without the window's control being left or the
// window's keys running.
TEST(MessageBoxFocus, TheFocusedControlIsNotLeftAndTheWindowsKeysDoNotRun)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Foco"));
    auto* campo = new ui::Edit(form.get(), QStringLiteral("edtCampo"));
    new ui::Edit(form.get(), QStringLiteral("edtOutro"));
    int saidas = 0, teclas = 0;
    campo->onExit = [&] { ++saidas; };
    form->keyPreview = true;
    form->onKeyPress = [&](QChar&) { ++teclas; };
    activate(*form);
    focus(campo);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Advertência"), QStringLiteral("Atenção!"), QMessageBox::Ok,
                    form.get());
    box.show();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&box);
    QT_WARNING_POP
    QWidget* ok = box.button(QMessageBox::Ok);
    ok->setFocus();
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), ok);
    EXPECT_EQ(saidas, 0);
    pressKey(ui::VK_RETURN);
    EXPECT_EQ(teclas, 0);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(saidas, 0);
}

TEST(FormResize, TheResizeEventRunsWithTheControlsLaidOutForTheNewSize)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Medidas"));
    auto* grupo = new ui::GroupBox(form.get(), QStringLiteral("gbGrupo"), QStringLiteral("Grupo"));
    grupo->setAlign(ui::Align::Client);
    form->setSize(400, 300);
    activate(*form);
    QList<QSize> seen;
    form->onResize = [&] { seen << grupo->size(); };
    form->setSize(600, 500);
    processEvents();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(form->size(), QSize(600, 500));
    EXPECT_EQ(seen.last(), grupo->size());
    EXPECT_GT(seen.last().width(), 500);
    EXPECT_GT(seen.last().height(), 400);
}

} // namespace

// A window closed with the focus in a field runs no exit for it: neither while it is hidden (the field disabled
// or the focus moved by code) nor when the window is shown again and the user goes to another field.
TEST(ClosedWindowExit, TheFieldTheWindowClosedOnRunsNoExitAfterward)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Fecha"));
    auto* banco = new ui::Edit(form.get(), QStringLiteral("edtBanco"));
    auto* outro = new ui::Edit(form.get(), QStringLiteral("edtOutro"));
    int saidas = 0;
    banco->onExit = [&] { ++saidas; };
    activate(*form);
    focus(banco);
    form->close();
    processEvents();
    ASSERT_FALSE(form->isVisible());
    outro->setFocus();
    banco->setEnabled(false);
    processEvents();
    EXPECT_EQ(saidas, 0) << "while hidden";
    banco->setEnabled(true);
    activate(*form);
    focus(outro);
    focus(banco);
    EXPECT_EQ(saidas, 0) << "at the next show";
    // a live window still runs it
    focus(outro);
    EXPECT_EQ(saidas, 1);
}
