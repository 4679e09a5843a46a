/*
 * Checks how the base windows treat Enter, closing and the update flags of data fields. The Enter
 * test walks a table of window factories, puts the same memo, edit and grid into each fresh window
 * and compares what the keys do with the two expectations of its row. The closing tests script a
 * click for a modal window, or click and press keys on an activated one, then look at modal
 * results and handler counts.
 */
#include "frame/bases/tcf_detail_grid7.h"
#include "frame/bases/tf_consult_form5.h"
#include "frame/bases/tf_detail_grid2.h"
#include "frame/bases/tf_detail_grid5.h"
#include "frame/bases/tf_entry_grid2.h"
#include "frame/bases/tf_entry_grid5.h"
#include "frame/bases/tf_single_form.h"
#include "frame/bases/tfilter.h"
#include "frame/bases/tfilter5.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/ui/ui_session.h"
#include <functional>

using namespace ui::testing;

namespace {

// A base window with a memo, an edit after it and a data grid of three columns, shown and active.
struct EnterProbe {
    explicit EnterProbe(ui::Form* form)
        : window(form)
    {
        data.addField(QStringLiteral("A"), db::FieldType::String, 10);
        data.addField(QStringLiteral("B"), db::FieldType::String, 10);
        data.addField(QStringLiteral("C"), db::FieldType::String, 10);
        data.createDataSet();
        data.append();
        data.fieldByName(QStringLiteral("A")).setAsString(QStringLiteral("a"));
        data.post();
        source.setDataSet(&data);
        // The edit has to come straight after the memo: the cases in which the memo gives up Enter
        // expect the focus to arrive there.
        memo = new ui::Memo(form, QStringLiteral("MemoProbe"));
        next = new ui::Edit(form, QStringLiteral("EditProbe"));
        grid = new ui::DBGrid(form, QStringLiteral("GridProbe"));
        grid->setDataSource(&source);
        // The bases' own show handlers read rights and open their tables: not what is probed here.
        form->onShow = nullptr;
        activate(*form);
    }
    // The destructor body runs before the members are destroyed, so the window and its grid go
    // while source and data still exist.
    ~EnterProbe() { window->free(); }

    db::MemTable data;
    db::DataSource source;
    ui::Form* window;
    ui::Memo* memo;
    ui::Edit* next;
    ui::DBGrid* grid;
};

struct EnterCase {
    const char* base;
    std::function<ui::Form*()> create;
    bool memoKeepsEnter; // a line break in the memo; otherwise the focus moves on
    bool gridWraps;      // the grid's last column goes back to the first; otherwise the focus moves on
};

// Gives a factory, not a window: the table below is built during static initialisation, before a
// test has its UiSession, so a window may only come into being when create is called.
template <class T>
std::function<ui::Form*()> make()
{
    return [] { return ui::createForm<T>(); };
}

// TF_EntryGrid2 is the one base where Enter leaves the grid from its last column; no row combines
// a kept line break with a grid that lets go.
const EnterCase kEnterCases[] = {
    {"TF_Single_Form5", make<frame::TF_Single_Form5>(), true, true},
    {"TF_Consult_Form5", make<frame::TF_Consult_Form5>(), true, true},
    {"TF_Single_Form", make<frame::TF_Single_Form>(), false, true},
    {"TFilter", make<frame::TFilter>(), true, true},
    {"TFilter5", make<frame::TFilter5>(), false, true},
    {"TCF_Global_Form7", make<frame::TCF_Global_Form7>(), false, true},
    {"TCF_DetailGrid7", make<frame::TCF_DetailGrid7>(), false, true},
    {"TF_EntryGrid5", make<frame::TF_EntryGrid5>(), false, true},
    {"TF_EntryGrid2", make<frame::TF_EntryGrid2>(), false, false},
    {"TF_DetailGrid5", make<frame::TF_DetailGrid5>(), true, true},
    {"TF_DetailGrid2", make<frame::TF_DetailGrid2>(), true, true},
};

} // namespace

TEST(BaseWindowKeys, EnterInAMemoAndInTheLastGridColumnFollowsEachBasesRule)
{
    for (const EnterCase& c : kEnterCases) {
        SCOPED_TRACE(c.base);
        // Declared before the probe, the session outlives it: the window is freed first at the end
        // of each turn.
        UiSession session;
        EnterProbe probe(c.create());

        typeText(probe.memo, QStringLiteral("ab"));
        pressKey(ui::VK_RETURN);
        if (c.memoKeepsEnter) {
            EXPECT_EQ(probe.memo->text(), QStringLiteral("ab\n"));
            EXPECT_TRUE(probe.memo->focused());
        } else {
            EXPECT_EQ(probe.memo->text(), QStringLiteral("ab"));
            EXPECT_TRUE(probe.next->focused());
        }

        focus(probe.grid);
        // Columns count from 0, so 2 is C, the last one; wrapping brings the index back to 0,
        // column A.
        probe.grid->setSelectedIndex(2);
        pressKey(ui::VK_RETURN);
        if (c.gridWraps) {
            EXPECT_TRUE(probe.grid->focused());
            EXPECT_EQ(probe.grid->selectedIndex(), 0);
        } else {
            EXPECT_FALSE(probe.grid->focused());
        }
    }
}

TEST(BaseWindowClosing, FilterOkWithoutItsOwnHandlingEndsWithTheCancelResult)
{
    UiSession session;
    ui::FormPtr<frame::TFilter> dlg(ui::createForm<frame::TFilter>());
    // Registered first, because showModal does not return until this click has closed the window.
    session.modal.once(QStringLiteral("TFilter"), [](ui::Form& f) { click(static_cast<frame::TFilter&>(f).B_OK); });
    EXPECT_EQ(dlg->showModal(), ui::mrCancel);
}

TEST(BaseWindowClosing, Filter5OkWritesThePendingEditAndEndsWithOk)
{
    UiSession session;
    ui::FormPtr<frame::TFilter5> dlg(ui::createForm<frame::TFilter5>());
    auto* edit = new ui::Edit(dlg.get(), QStringLiteral("edtValor"));
    QString exited;
    // Pressing OK must let the edit run its exit handler first; exited starts empty, so 42 can
    // only have come from there.
    edit->onExit = [&] { exited = edit->text(); };
    session.modal.once(QStringLiteral("TFilter5"), [&](ui::Form& f) {
        typeText(edit, QStringLiteral("42"));
        click(static_cast<frame::TFilter5&>(f).SpeedButton2);
    });
    EXPECT_EQ(dlg->showModal(), ui::mrOk);
    EXPECT_EQ(exited, QStringLiteral("42"));

    // A script registered with once serves a single showing, so the second showModal needs its
    // own.
    session.modal.once(QStringLiteral("TFilter5"),
                       [&](ui::Form& f) { click(static_cast<frame::TFilter5&>(f).SpeedButton1); });
    EXPECT_EQ(dlg->showModal(), ui::mrCancel);
}

TEST(BaseWindowClosing, OldSingleWindowRunsItsCloseHandlersTwiceAndTheNewOneOnce)
{
    UiSession session;
    ui::FormPtr<frame::TF_Single_Form> old(ui::createForm<frame::TF_Single_Form>());
    ui::FormPtr<frame::TF_Single_Form5> current(ui::createForm<frame::TF_Single_Form5>());
    int oldCloses = 0, currentCloses = 0;
    // The handlers just count and leave the CloseAction as they receive it, so the visibility
    // checks below still show the window's own way of closing.
    old->onClose = [&](ui::CloseAction&) { ++oldCloses; };
    current->onClose = [&](ui::CloseAction&) { ++currentCloses; };
    activate(*old);
    click(old->B_Sair);
    activate(*current);
    pressKey(ui::VK_ESCAPE); // Esc: the menu item clicks "&Sair"
    EXPECT_EQ(oldCloses, 2);
    EXPECT_EQ(currentCloses, 1);
    EXPECT_FALSE(old->isVisible());
    EXPECT_FALSE(current->isVisible());
}

TEST(BaseWindowFlags, SetFlagKeyKeepsTheWhereFlagOnBothKeysAndSetFlagFieldSetsExactlyTheFlags)
{
    db::MemTable data;
    for (const char* name : {"id_cte", "seq", "descricao", "valor"})
        data.addField(QString::fromLatin1(name), db::FieldType::String, 10);
    data.createDataSet();
    ui::FormPtr<frame::TCF_Global_Form7> w(ui::createForm<frame::TCF_Global_Form7>());

    // Both keys must carry all three flags: marking the second one may not take inWhere from the
    // first. A column outside the list, such as descricao, is left for updating alone.
    w->SetFlagKey(&data, {QStringLiteral("id_cte"), QStringLiteral("seq")});
    for (const char* key : {"id_cte", "seq"}) {
        const db::Field& f = data.fieldByName(QString::fromLatin1(key));
        EXPECT_TRUE(f.inUpdate && f.inWhere && f.inKey) << key;
    }
    const db::Field& descricao = data.fieldByName(QStringLiteral("descricao"));
    EXPECT_TRUE(descricao.inUpdate);
    EXPECT_FALSE(descricao.inWhere);
    EXPECT_FALSE(descricao.inKey);

    // Set beforehand so that the later false proves a reset: SetFlagField with pfInWhere alone
    // switches off required as well as the flags not named.
    data.fieldByName(QStringLiteral("valor")).required = true;
    w->SetFlagField(&data, {QStringLiteral("valor")}, frame::pfInWhere);
    const db::Field& valor = data.fieldByName(QStringLiteral("valor"));
    EXPECT_FALSE(valor.inUpdate);
    EXPECT_TRUE(valor.inWhere);
    EXPECT_FALSE(valor.inKey);
    EXPECT_FALSE(valor.required);
}
