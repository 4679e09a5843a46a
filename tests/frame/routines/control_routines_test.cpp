/*
 * Checks the routines that lock and unlock a window's controls, tell whether a record was changed,
 * and close a window's queries. The control tests each build a fresh probe form, switch it off and
 * on through one routine and read the state back from the controls, so no state passes between
 * them. The dataset tests run on a database fixture and walk one query through its closed, insert,
 * edit and browse states, where each expectation depends on the step before it.
 */
#include "frame/routines/control_routines.h"
#include "platform/db/field.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/group_box.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "tests/frame/base_window_fixture.h"

namespace {

// A panel with edits, a memo, a check box, a button, a group box holding one check box, a radio group of
// two items and a nested panel with an edit.
struct PanelProbe {
    PanelProbe()
        : form(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Probe")))
    {
        // The probe keeps plain pointers and deletes none of these controls. Their lifetime rests
        // on the parent passed to each constructor, so they are to be used only while the form
        // exists.
        panel = new ui::Panel(form.get(), QStringLiteral("Panel1"));
        edit = new ui::Edit(panel, QStringLiteral("Edit1"));
        memo = new ui::Memo(panel, QStringLiteral("Memo1"));
        check = new ui::CheckBox(panel, QStringLiteral("CheckBox1"), QStringLiteral("Ativo"));
        button = new ui::SpeedButton(panel, QStringLiteral("SpeedButton1"), QStringLiteral("..."));
        // The number of children matters here. One check box in the group box and two items in the
        // radio group put the two containers on different sides of the rule by which
        // HabilitaEdicaoPainel descends. Adding a child to the group box would change what the
        // first test expects.
        group = new ui::GroupBox(panel, QStringLiteral("GroupBox1"), QStringLiteral("Opções"));
        lonely = new ui::CheckBox(group, QStringLiteral("CheckBox2"), QStringLiteral("Único"));
        radio = new ui::RadioGroup(panel, QStringLiteral("RadioGroup1"), QStringLiteral("Tipo"));
        radio->setItems({QStringLiteral("Físico"), QStringLiteral("Jurídico")});
        inner = new ui::Panel(panel, QStringLiteral("Panel2"));
        innerEdit = new ui::Edit(inner, QStringLiteral("Edit2"));
        innerMemo = new ui::Memo(inner, QStringLiteral("Memo2"));
        grid = new ui::DBGrid(inner, QStringLiteral("DBGrid1"));
    }

    // Initialised before the constructor body runs, because the body takes form.get() as the root
    // parent.
    ui::FormPtr<ui::Form> form;
    ui::Panel* panel;
    ui::Edit* edit;
    ui::Memo* memo;
    ui::CheckBox* check;
    ui::SpeedButton* button;
    ui::GroupBox* group;
    ui::CheckBox* lonely;
    ui::RadioGroup* radio;
    ui::Panel* inner;
    ui::Edit* innerEdit;
    ui::Memo* innerMemo;
    ui::DBGrid* grid;
};

// The two colours an edit switches between: menu colour while locked, white while editable.
const QColor kMenu = ui::colorFromName(QStringLiteral("clMenu"));
const QColor kWhite = ui::colorFromName(QStringLiteral("clWhite"));

} // namespace

TEST(ControlRoutines, LockingAndUnlockingAPanelRestoresWhiteEditableEditsInTheTabOrder)
{
    PanelProbe p;
    frame::HabilitaEdicaoPainel(p.panel, 0);
    // The casts give the braced list a single element type. Edit and Memo pointers mixed would
    // leave the loop nothing to deduce.
    for (ui::Control* c : {static_cast<ui::Control*>(p.edit), static_cast<ui::Control*>(p.memo),
                           static_cast<ui::Control*>(p.innerEdit), static_cast<ui::Control*>(p.innerMemo)}) {
        SCOPED_TRACE(c->name().toStdString());
        EXPECT_TRUE(c->readOnly());
        EXPECT_FALSE(c->tabStop());
        EXPECT_EQ(c->color(), kMenu);
        EXPECT_TRUE(c->enabled()); // the text can still be selected and copied
    }
    EXPECT_FALSE(p.check->enabled());
    EXPECT_FALSE(p.button->enabled());
    // A group box with a single child is neither descended into nor a listed kind; a radio group of two
    // items is descended into, so it is not locked either.
    EXPECT_TRUE(p.lonely->enabled());
    EXPECT_TRUE(p.radio->enabled());

    // Mode 1 has to undo every property that mode 0 changed: read-only, tab stop and colour. One
    // left behind would give a field that looks open but cannot be typed in or reached by Tab.
    frame::HabilitaEdicaoPainel(p.panel, 1);
    for (ui::Control* c : {static_cast<ui::Control*>(p.edit), static_cast<ui::Control*>(p.memo),
                           static_cast<ui::Control*>(p.innerEdit), static_cast<ui::Control*>(p.innerMemo)}) {
        SCOPED_TRACE(c->name().toStdString());
        EXPECT_FALSE(c->readOnly());
        EXPECT_TRUE(c->tabStop());
        EXPECT_EQ(c->color(), kWhite);
        EXPECT_TRUE(c->enabled());
    }
    EXPECT_TRUE(p.check->enabled());
    EXPECT_TRUE(p.button->enabled());

    // Buttons follow exactly mode 1; edits open for any mode but 0.
    frame::HabilitaEdicaoPainel(p.panel, 2);
    // Mode 1 had just enabled the button, so a false here shows that mode 2 switches it off and
    // does not merely leave it alone.
    EXPECT_FALSE(p.button->enabled());
    EXPECT_FALSE(p.edit->readOnly());
}

TEST(ControlRoutines, HabilitaControlesLocksEveryDepthByKind)
{
    PanelProbe p;
    frame::HabilitaControles(p.panel, false);
    EXPECT_TRUE(p.edit->readOnly());
    EXPECT_TRUE(p.edit->enabled());
    EXPECT_TRUE(p.innerEdit->readOnly());
    // Here a memo is disabled outright, while HabilitaEdicaoPainel only makes it read-only. The
    // two routines are not interchangeable.
    EXPECT_FALSE(p.memo->enabled()); // other edits are disabled
    EXPECT_FALSE(p.innerMemo->enabled());
    EXPECT_FALSE(p.check->enabled());
    EXPECT_FALSE(p.lonely->enabled()); // inside the group box
    EXPECT_FALSE(p.radio->enabled());
    EXPECT_FALSE(p.button->enabled());
    EXPECT_TRUE(p.grid->enabled()); // a plain data grid is not a listed kind
    frame::HabilitaControles(p.panel, true);
    EXPECT_FALSE(p.edit->readOnly());
    EXPECT_TRUE(p.memo->enabled());
    EXPECT_TRUE(p.lonely->enabled());
    EXPECT_TRUE(p.radio->enabled());
}

TEST(ControlRoutines, HabilitaEdicaoTouchesOnlyTheExactEditKinds)
{
    PanelProbe p;
    frame::HabilitaEdicao(p.check, false);
    // The check box keeps its tab stop and has no colour assigned, so the call left it untouched.
    EXPECT_TRUE(p.check->tabStop());
    EXPECT_FALSE(p.check->color().isValid());
    frame::HabilitaEdicao(p.edit, false);
    EXPECT_TRUE(p.edit->readOnly());
    frame::HabilitaEdicao(p.edit, true);
    EXPECT_FALSE(p.edit->readOnly());
}

class RegistroAlteradoTest : public BaseWindowTest { };

TEST_F(RegistroAlteradoTest, InsertAndEditStates)
{
    db::Query q;
    db::UpdateSql upd;
    setUpPessoa(q, upd);
    EXPECT_FALSE(frame::RegistroAlterado(nullptr));
    EXPECT_FALSE(frame::RegistroAlterado(&q)); // closed

    q.open();
    EXPECT_FALSE(frame::RegistroAlterado(&q)); // empty, no current row
    q.insert();
    EXPECT_FALSE(frame::RegistroAlterado(&q)); // only null fields
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("Ana"));
    EXPECT_TRUE(frame::RegistroAlterado(&q));
    q.cancel();

    // The query was opened before this row existed, so it is closed and opened again to fetch it.
    addPessoa(1, QStringLiteral("Bruno"), 1);
    q.close();
    q.open();
    q.edit();
    EXPECT_FALSE(frame::RegistroAlterado(&q));
    q.fieldByName(QStringLiteral("valor")).setAsFloat(1.0); // the same text as the stored 1
    EXPECT_FALSE(frame::RegistroAlterado(&q));
    q.fieldByName(QStringLiteral("valor")).setAsFloat(1.5);
    EXPECT_TRUE(frame::RegistroAlterado(&q));
    // The comparison is with the stored value, not with a flag set by assignment: 1 to 1.5 counts
    // as changed, and back to 1 counts as unchanged.
    q.fieldByName(QStringLiteral("valor")).setAsFloat(1);
    EXPECT_FALSE(frame::RegistroAlterado(&q));
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("Bruna"));
    EXPECT_TRUE(frame::RegistroAlterado(&q));
    q.cancel();
    EXPECT_FALSE(frame::RegistroAlterado(&q)); // browse state
}

TEST_F(RegistroAlteradoTest, FechaConsultasClosesTheWindowsOpenQueries)
{
    ui::FormPtr<ui::Form> w(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Consultas")));
    auto* a = w->add(new db::Query(QStringLiteral("Q_A")));
    auto* b = w->add(new db::Query(QStringLiteral("Q_B")));
    a->setSql(QStringLiteral("select 1 as x from dual"));
    b->setSql(QStringLiteral("select 2 as x from dual"));
    // Only the first query is opened, so the call below also meets one that is already closed.
    a->open();
    frame::FechaConsultas(w.get());
    EXPECT_FALSE(a->active());
    EXPECT_FALSE(b->active());
}
