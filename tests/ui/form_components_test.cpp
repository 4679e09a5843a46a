/*
 * Checks what a window does with the components registered through add(): it finds them by name
 * whatever the case, reports their kind, and frees them with itself unless they were added with
 * false. The order of freeing is observed from inside, by tables whose destructors ask the dying
 * window which siblings it still finds. A separate test checks that a window centred on its owner
 * is centred for the height it has after its show handler ran.
 */
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/db/stored_proc.h"
#include "platform/db/update_sql.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "tests/ui/ui_session.h"
#include <gtest/gtest.h>

namespace {

TEST(FormComponents, NonVisualComponentsAreFoundByNameAndKind)
{
    // Lives outside the inner block so that its name can still be read once the window is gone.
    db::UpdateSql shared(QStringLiteral("UPD_Compartilhado"));
    {
        auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Componentes"));
        auto* table = form->add(new db::MemTable(QStringLiteral("T_Dados")));
        form->add(new db::UpdateSql(QStringLiteral("UPD_Dados")));
        form->add(new db::StoredProc(QStringLiteral("SP_Dados")));
        form->add(&shared, false); // freeing it with the window would free a stack object
        const struct {
            const char* name;
            ui::ControlKind kind;
        } cases[] = {
            {"t_dados", ui::ControlKind::Dataset},
            {"UPD_DADOS", ui::ControlKind::UpdateSql},
            {"sp_dados", ui::ControlKind::StoredProc},
            {"UPD_Compartilhado", ui::ControlKind::UpdateSql},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const ui::Component* found = form->findComponent(QString::fromUtf8(c.name));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->kind(), c.kind);
            // Holds for the shared object too: passing false to add() changes who frees it, not
            // which window it belongs to.
            EXPECT_EQ(found->owner(), form.get());
        }
        EXPECT_EQ(form->findDataset(QStringLiteral("T_Dados")), table);
        EXPECT_EQ(ui::kindName(ui::ControlKind::UpdateSql), QStringLiteral("TUpdateSQL"));
        EXPECT_EQ(ui::kindName(ui::ControlKind::StoredProc), QStringLiteral("TStoredProc"));
    }
    EXPECT_EQ(shared.name, QStringLiteral("UPD_Compartilhado"));
}

// A table that notes, as it is freed, which components of its window are still there.
class WitnessTable : public db::MemTable {
public:
    WitnessTable(const QString& name, ui::Form& form, QStringList& log)
        : db::MemTable(name)
        , form_(form)
        , log_(log)
    {
    }
    // Runs while the window is being torn down, so the lookups show what is still registered at
    // that moment. The base class is not yet destroyed here, so the table's own name can still be
    // read.
    ~WitnessTable() override
    {
        QStringList alive;
        for (const char* name : {"Edit1", "T_Outra", "DS_Tabela", "UPD_Tabela"})
            if (form_.findComponent(QString::fromLatin1(name)))
                alive << QString::fromLatin1(name);
        // The loop's variable is out of scope, so this is the table's name.
        log_ << name + QStringLiteral(": ") + alive.join(u' ');
    }

private:
    ui::Form& form_;
    QStringList& log_;
};

TEST(FormComponents, RegisteredDataGoesWithTheWindowAfterItsControlsAndUpdateObjectsLast)
{
    UiSession session;
    QStringList log;
    db::MemTable kept(QStringLiteral("T_Mantida"));
    kept.addField(QStringLiteral("ID"), db::FieldType::Integer);
    {
        ui::FormPtr<ui::Form> form(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Teste")));
        new ui::Edit(form.get(), QStringLiteral("Edit1"));
        // Worked through: Edit1 goes first and appears in neither entry. T_Outra, registered last
        // of the owned datasets and sources, is freed next and still finds itself, DS_Tabela and
        // UPD_Tabela. DS_Tabela follows, so T_Tabela then finds only UPD_Tabela, although that was
        // registered after it.
        auto* tabela = form->add(new WitnessTable(QStringLiteral("T_Tabela"), *form, log));
        form->add(new db::UpdateSql(QStringLiteral("UPD_Tabela")));
        form->add(new db::DataSource(QStringLiteral("DS_Tabela"), tabela));
        form->add(new WitnessTable(QStringLiteral("T_Outra"), *form, log));
        form->add(&kept, false);
        EXPECT_EQ(form->findComponent(QStringLiteral("upd_tabela"))->kind(), ui::ControlKind::UpdateSql);
        EXPECT_EQ(ui::kindName(ui::ControlKind::UpdateSql), QStringLiteral("TUpdateSQL"));
        // The name exists but belongs to an update object, so the dataset lookup gives null.
        EXPECT_EQ(form->findDataset(QStringLiteral("UPD_Tabela")), nullptr);
    }
    // Reverse order of registration for the datasets and sources; the update object outlives them all.
    EXPECT_EQ(log, (QStringList{QStringLiteral("T_Outra: T_Outra DS_Tabela UPD_Tabela"),
                                QStringLiteral("T_Tabela: UPD_Tabela")}));
    // A dataset registered without ownership stays the caller's.
    kept.open();
    EXPECT_TRUE(kept.active());
}

} // namespace

// A window centred on its owner stays centred when its first show's handler gives it another height (a window
// whose group panels fix its height as it shows).
TEST(FormComponents, ACentredWindowResizedByItsShowHandlerIsCentredOnItsNewSize)
{
    ui::Form owner(nullptr, QStringLiteral("F_Dono"));
    owner.setBorderStyle(ui::BorderStyle::Single);
    owner.setSize(800, 500);
    owner.move(100, 100);
    owner.show();
    struct Caso {
        int alturaNoShow; // 0: the handler leaves the height
    };
    for (const Caso c : {Caso{200}, Caso{0}, Caso{700}}) {
        ui::Form janela(&owner, QStringLiteral("F_Item"));
        janela.setBorderStyle(ui::BorderStyle::Single);
        janela.setPosition(ui::Position::OwnerFormCenter);
        // Starts taller than its 500-high owner so that a stale position shows. Frames aside, the
        // owner's centre is at y 350, which puts the top at -200 for height 900; shrunk to 200
        // without moving, the window's centre would be at -100, far outside the tolerance below.
        janela.setSize(400, 900);
        janela.onShow = [&] {
            if (c.alturaNoShow > 0)
                janela.setHeight(c.alturaNoShow);
        };
        janela.show();
        const QRect r = janela.frameGeometry();
        EXPECT_EQ(janela.height(), c.alturaNoShow > 0 ? c.alturaNoShow : 900);
        // The small tolerance leaves room for the rounding of centres to whole pixels.
        EXPECT_LE((r.center() - owner.frameGeometry().center()).manhattanLength(), 2)
            << "height " << r.height() << " at " << r.y();
        janela.hide();
    }
}
