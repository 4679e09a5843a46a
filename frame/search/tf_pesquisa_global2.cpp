/*
 * Lets the user pick a row of a caller's SELECT, leaving the column search to the base class and
 * wiring the button, menu and keys to it. Open hands over the parameters, opens the SQL, sets up
 * the panel and shows the list. Enter in the panel searches, or confirms when the list already
 * shows what the panel asks for; Enter in the grid confirms.
 */
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/query.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Form* owner)
    : PesquisaPorColunaForm(owner, QStringLiteral("F_PesquisaGlobal2"),
                            {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                             QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                             QStringLiteral(">="), QStringLiteral("<>")})
{
    B_Pesquisa = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    setSearchButton(B_Pesquisa, [this] { B_PesquisaClick(); });

    Localizar1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"));
    Localizar1->setShortCut(ui::shortCut(ui::VK_RETURN));
    Localizar1->onClick = [this] { Localizar1Click(); };
    Panel1->setPopupMenu(PopupMenu2);

    DBGrid1->onKeyDown = [this](int& key, ui::ShiftState shift) { DBGrid1KeyDown(key, shift); };
    onShow = [this] { FormShow(); };
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const db::Params* Parametros)
{
    this->ResultField = ResultField;
    // Must come before openSubquery, whose opening binds these values. It runs on every call, so a
    // null Parametros drops those of the call before.
    setCallerParams(Parametros);
    openSubquery(SQL, {});
    applyStyle(Style, DefaultField, DefaultOperator);
    return showAndRead([this] { return currentValue(this->ResultField); });
}

void TF_PesquisaGlobal2::FormShow()
{
    // The plain style hides the panel, and the edit cannot take the focus then.
    if (Word_Search->canFocus())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() { runSearch(); }

void TF_PesquisaGlobal2::Localizar1Click()
{
    if (panelShowsItsRows()) {
        B_OK->click();
        return;
    }
    B_PesquisaClick();
    // With the focus on the grid, the next Enter reaches DBGrid1KeyDown and takes the highlighted
    // row.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(int& Key, ui::ShiftState)
{
    if (Key == ui::VK_RETURN)
        B_OK->click();
}

} // namespace frame
