/*
 * Creates the buttons and menu items an editor offers and wires them so that a command has one
 * place where it runs. A click on a tool bar button ends in the matching B_ method of the concrete
 * editor, and the items of PopupMenu1 take the same way by clicking that button.
 * buildEditorCommands fills the member pointers, so it has to run before the item handlers, which
 * use them without a null check.
 */
#include "frame/editor_commands.h"
#include "frame/caption_texts.h"
#include "platform/ui/form.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

void EditorCommands::buildEditorCommands(ui::Form* form, ui::ToolBar* bar, const Texts& texts)
{
    B_Novo = new ui::SpeedButton(bar, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
    B_Novo->setHint(QString::fromUtf8(texts.novoHint));
    // The lambda calls the pure virtual B_NovoClick only at the click, so this wiring can be done
    // while a base is still being constructed. It holds a bare this, so the object must live as
    // long as the button can be clicked.
    B_Novo->onClick = [this] { B_NovoClick(); };
    B_Grava = new ui::SpeedButton(bar, QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
    B_Grava->setHint(QString::fromUtf8(texts.gravaHint));
    B_Grava->onClick = [this] { B_GravaClick(); };
    B_Sair = new ui::SpeedButton(bar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QString::fromUtf8(texts.sairHint));
    B_Sair->onClick = [this] { B_SairClick(); };

    PopupMenu1 = new ui::PopupMenu(form, QStringLiteral("PopupMenu1"));
    Novo1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"));
    Novo1->setShortCut("Ins");
    Novo1->onClick = [this] { Novo1Click(); };
    Grava1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"));
    Grava1->setShortCut("Ctrl+S");
    Grava1->onClick = [this] { Grava1Click(); };
    Sair1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"));
    Sair1->setShortCut("Esc");
    Sair1->onClick = [this] { Sair1Click(); };
    form->setFormPopupMenu(PopupMenu1);

    PopupMenu2 = new ui::PopupMenu(form, QStringLiteral("PopupMenu2"));
    Adiciona1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"));
    Adiciona1->setShortCut("Ins");
    Modifica1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
    Modifica1->setShortCut(texts.modificaShortCut);
    Exclui1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
    Exclui1->setShortCut("Ctrl+Del");
}

void EditorCommands::addEditorTexts(ui::LangTable& table)
{
    // Each row gives the Portuguese, Spanish and English caption and then the components that show
    // it. The names must stay the ones given in buildEditorCommands.
    addCaptions(table, {
        {"&Novo", "&Nuevo", "&New", {"B_Novo", "Novo1"}},
        {"&Sair", "&Salir", "E&xit", {"B_Sair", "Sair1"}},
        {"&Adiciona", "&Añade", "&Adds", {"Adiciona1"}},
        {"&Exclui", "&Borra", "&Delete", {"Exclui1"}},
    });
    // The questions are filed under the numbers 0 and 1, so code that fetches them depends on
    // these numbers staying as they are.
    table.addString(0, QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
                    QStringLiteral("Do you delete record?"));
    table.addString(1, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                    QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
}

void EditorCommands::Novo1Click()
{
    B_Novo->click();
}

void EditorCommands::Grava1Click()
{
    B_Grava->click();
}

void EditorCommands::Sair1Click()
{
    B_Sair->click();
}

} // namespace frame
