/*
 * Builds the common pick-list window and runs it modally. The query feeds the read-only grid
 * through the data source, and button, menu, key and double-click all end in one of two modal
 * results. Derived windows open the query, add their search controls and call showAndRead, which
 * reads the chosen row while the query is still open and closes it afterwards.
 */
#include "frame/search/pesquisa_global_form.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/sys/finally.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QScreen>
#include <algorithm>

namespace frame {

namespace {

// The starting width and also the lower limit when showAndRead fits the window to its list.
constexpr int kWidth = 560;
constexpr int kMargin = 24;

} // namespace

PesquisaGlobalForm::PesquisaGlobalForm(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    setCaption(QStringLiteral("Pesquisa "));
    setPosition(ui::Position::ScreenCenter);
    resize(kWidth, 400);

    Query = add(new db::Query(QStringLiteral("Query"), QStringLiteral("Data_Base")));
    DataSource1 = add(new db::DataSource(QStringLiteral("DataSource1"), Query));

    ToolBar1 = new ui::ToolBar(this, QStringLiteral("ToolBar1"));
    B_OK = new ui::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Tabela = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    // Hidden here; a window that wants the button must show it itself.
    B_Tabela->setVisible(false);

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setAlign(ui::Align::Top);

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Client);
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(DataSource1);

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"));
    Pesquisar1->setShortCut(ui::shortCut(ui::VK_F3));
    N1 = new ui::MenuItem(PopupMenu1, QStringLiteral("N1"), QStringLiteral("-"));
    OK1 = new ui::MenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"));
    OK1->setShortCut(ui::shortCut(ui::VK_RETURN));
    Cancela1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"));
    Cancela1->setShortCut(ui::shortCut(ui::VK_ESCAPE));
    setFormPopupMenu(PopupMenu1);
    // The grid gets the same menu as the form, so the commands are also offered over the list.
    DBGrid1->setPopupMenu(PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, QStringLiteral("PopupMenu2"));

    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };
    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    OK1->onClick = [this] { OK1Click(); };
    Cancela1->onClick = [this] { Cancela1Click(); };
}

PesquisaGlobalForm::~PesquisaGlobalForm() = default;

// Setting the result is what lets showAndRead tell a confirmed choice from a cancelled one.
void PesquisaGlobalForm::B_OKClick() { setModalResult(ui::mrOk); }

void PesquisaGlobalForm::B_CancelaClick() { setModalResult(ui::mrCancel); }

// Goes through the button instead of setting the result, so a window that gives B_OK another
// handler changes the double-click and the menu entry with it.
void PesquisaGlobalForm::DBGrid1DblClick() { B_OK->click(); }

void PesquisaGlobalForm::OK1Click() { B_OK->click(); }

void PesquisaGlobalForm::Cancela1Click() { B_Cancela->click(); }

// Gives the button and the F3 menu entry the same function, so both run one search. The button
// must not be null.
void PesquisaGlobalForm::setSearchButton(ui::SpeedButton* button, const std::function<void()>& search)
{
    searchButton_ = button;
    button->onClick = search;
    Pesquisar1->onClick = search;
}

// Column 1 is field 0 of the query. A database null and an empty list both come back as an invalid
// QVariant, so the caller cannot tell them apart.
QVariant PesquisaGlobalForm::currentValue(int column) const
{
    if (!Query->active() || Query->isEmpty())
        return {};
    // A column the result does not have is the caller's mistake: it fails (std::out_of_range).
    const QVariant v = Query->field(column - 1).asVariant();
    return db::isNull(v) ? QVariant() : v;
}

QVariant PesquisaGlobalForm::showAndRead(const std::function<QVariant()>& read)
{
    // Set up before anything that can throw, so the query is closed on confirmation, on cancel and
    // on an exception alike.
    const auto close = sys::finally([this] { Query->close(); });
    // The window takes the width its list needs, within the screen, and never less than its own.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : kWidth;
    // A list of 700 on a screen of 1366 gives 724. On a screen of 500 the upper limit would be
    // 476, below the lower one, which std::clamp does not allow; the inner maximum raises it to
    // 560.
    resize(std::clamp(DBGrid1->fittedWidth() + kMargin, kWidth, std::max(kWidth, screenWidth - kMargin)), height());
    if (showModal() != ui::mrOk)
        return {};
    // The value is taken before the guard above closes the query; after that currentValue would
    // return null.
    return read();
}

} // namespace frame
