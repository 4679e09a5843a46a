#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/db/stored_proc.h"
#include "platform/db/update_sql.h"
#include "platform/ui/form.h"
#include <gtest/gtest.h>

namespace {

TEST(FormComponents, NonVisualComponentsAreFoundByNameAndKind)
{
    db::UpdateSql shared(QStringLiteral("UPD_Compartilhado"));
    {
        auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Componentes"));
        auto* table = form->add(new db::MemTable(QStringLiteral("T_Dados")));
        form->add(new db::UpdateSql(QStringLiteral("UPD_Dados")));
        form->add(new db::StoredProc(QStringLiteral("SP_Dados")));
        form->add(&shared, false);   // freeing it with the window would free a stack object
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
            EXPECT_EQ(found->owner(), form.get());
        }
        EXPECT_EQ(form->findDataset(QStringLiteral("T_Dados")), table);
        EXPECT_EQ(ui::kindName(ui::ControlKind::UpdateSql), QStringLiteral("TUpdateSQL"));
        EXPECT_EQ(ui::kindName(ui::ControlKind::StoredProc), QStringLiteral("TStoredProc"));
    }
    EXPECT_EQ(shared.name, QStringLiteral("UPD_Compartilhado"));
}

} // namespace
