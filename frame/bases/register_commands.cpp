/*
 * Builds the toolbar buttons and popup menu of a register window and binds them to the command
 * handlers. A menu item clicks its button, and the button's handler runs the command, so both take
 * one path. The buttons must therefore exist before a menu item is used: buildRecordButtons makes
 * the first three, buildListButtons the others along with the menu. readRights fills the flags
 * that say which changes are forbidden.
 */
#include "frame/bases/register_commands.h"
#include "frame/bases/user_rights.h"
#include "platform/db/update_sql.h"
#include "platform/ui/form.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

namespace {

ui::SpeedButton* button(ui::ToolBar* bar, const char* name, const char* caption, const char* hint,
                        std::function<void()> handler)
{
    // Names are plain ASCII; captions and hints are read as UTF-8, since a text such as
    // "relatório" would be garbled as Latin-1.
    auto* b = new ui::SpeedButton(bar, QString::fromLatin1(name), QString::fromUtf8(caption));
    b->setHint(QString::fromUtf8(hint));
    b->onClick = std::move(handler);
    return b;
}

ui::MenuItem* item(ui::PopupMenu* menu, const char* name, const char* caption, const char* shortCut,
                   std::function<void()> handler)
{
    auto* m = new ui::MenuItem(menu, QString::fromLatin1(name), QString::fromUtf8(caption));
    // The separators N1 and N2 pass no shortcut and an empty handler.
    if (shortCut)
        m->setShortCut(shortCut);
    m->onClick = std::move(handler);
    return m;
}

} // namespace

void RegisterCommands::buildRecordButtons(ui::ToolBar* bar)
{
    B_Novo = button(bar, "B_Novo", "&Novo", "Cria um novo registro", [this] { B_NovoClick(); });
    B_Altera = button(bar, "B_Altera", "&Altera", "Altera o registro corrente", [this] { B_AlteraClick(); });
    B_Exclui = button(bar, "B_Exclui", "&Exclui", "Exclui o registro corrente", [this] { B_ExcluiClick(); });
}

void RegisterCommands::buildListButtons(ui::Form* form, ui::ToolBar* bar)
{
    // Kept for B_SairClick, which closes this form; that handler needs buildListButtons to have
    // run.
    form_ = form;
    B_Filtro = button(bar, "B_Filtro", "&Filtro", "Filtra os dados", [this] { B_FiltroClick(); });
    B_Print = button(bar, "B_Print", "&Imprime", "Imprime relatório de conferência", [this] { B_PrintClick(); });
    B_Sair = button(bar, "B_Sair", "&Sair", "Fechar a janela", [this] { B_SairClick(); });

    PopupMenu1 = new ui::PopupMenu(form, QStringLiteral("PopupMenu1"));
    Novo1 = item(PopupMenu1, "Novo1", "&Novo", "Ins", [this] { Novo1Click(); });
    Altera1 = item(PopupMenu1, "Altera1", "&Altera", "Alt+Enter", [this] { Altera1Click(); });
    Exclui1 = item(PopupMenu1, "Exclui1", "&Exclui", "Ctrl+Del", [this] { Exclui1Click(); });
    N1 = item(PopupMenu1, "N1", "-", nullptr, {});
    Filtro1 = item(PopupMenu1, "Filtro1", "&Filtro", "Ctrl+F", [this] { Filtro1Click(); });
    Imprime1 = item(PopupMenu1, "Imprime1", "&Imprime", "Ctrl+P", [this] { Imprime1Click(); });
    N2 = item(PopupMenu1, "N2", "-", nullptr, {});
    Sair1 = item(PopupMenu1, "Sair1", "&Sair", "Alt+F4", [this] { Sair1Click(); });
    form->setFormPopupMenu(PopupMenu1);
}

// The flags are a copy taken at this call; a later change of the rights shows only after another
// call.
void RegisterCommands::readRights()
{
    const UserRights rights = readUserRights();
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
}

void RegisterCommands::B_SairClick() { form_->close(); }

void RegisterCommands::Novo1Click() { B_Novo->click(); }

void RegisterCommands::Altera1Click() { B_Altera->click(); }

void RegisterCommands::Exclui1Click() { B_Exclui->click(); }

void RegisterCommands::Filtro1Click() { B_Filtro->click(); }

void RegisterCommands::Imprime1Click() { B_Print->click(); }

void RegisterCommands::Sair1Click() { B_Sair->click(); }

// Each statement holds nothing but an SQL comment, so a dataset using this object can be inserted
// into, changed and deleted from while the statements themselves write no row. The object is
// handed to the owner form, and the returned pointer is for connecting it to a dataset.
db::UpdateSql* memoryOnlyUpdates(ui::Form& owner, const QString& name)
{
    auto* upd = owner.add(new db::UpdateSql(name));
    upd->modifySql = QStringList{QStringLiteral("/* inserido para permitir alterar */")};
    upd->insertSql = QStringList{QStringLiteral("/* inserido para permitir inserir */")};
    upd->deleteSql = QStringList{QStringLiteral("/* inserido para permitir excluir */")};
    return upd;
}

} // namespace frame
