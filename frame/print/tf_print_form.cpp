/*
 * Adds an exit button, a popup menu and its shortcuts to the common print dialog, and ties
 * printing to the user's right. The constructor hooks FormShow to onShow, so the right is looked
 * up at each showing and not once at creation.
 */
#include "frame/print/tf_print_form.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_Print_Form::TF_Print_Form(ui::Form* owner, const QString& name)
    : FormImpressao(owner, name)
{
    B_Visualiza->setHint(QStringLiteral("Exibe o relatório no vídeo"));
    B_Imprime->setHint(QStringLiteral("Imprime o relatório"));
    ToolBar1->addSpace(8);
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fecha a tela"));
    B_Sair->onClick = [this] { B_SairClick(B_Sair); };

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Visualiza1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"));
    Visualiza1->setShortCut("Ctrl+L");
    Imprime1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"));
    Imprime1->setShortCut("Ctrl+P");
    new ui::MenuItem(PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"));
    Sair1->setShortCut("Esc");
    setFormPopupMenu(PopupMenu1);

    onShow = [this] { FormShow(); };
}

void TF_Print_Form::FormShow()
{
    // The right is looked up under the window's name, so a descendant that passes its own name to
    // the constructor is judged by its own right. One answer governs printing and preview alike.
    const bool pode = TemPermissao(QStringLiteral("print"), name());
    B_Imprime->setEnabled(pode);
    B_Visualiza->setEnabled(pode);
}

} // namespace frame
