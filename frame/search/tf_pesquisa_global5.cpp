/*
 * Shows a pick list over a caller's SELECT that can open sorted and that accepts a search result
 * by itself when it is a single row. Open passes the parameters, the SQL and an optional ORDER BY
 * line to the base, then shows the window. A search without rows just returns, one row clicks
 * B_OK, and several rows raise ui::Abort, which Localizar1Click catches to move the focus to the
 * grid. A ROWID column is hidden from the user but still counts in ResultField.
 */
#include "frame/search/tf_pesquisa_global5.h"
#include "frame/search/title_sort.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

const char* const kRowid = "ROWID";

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Form* owner)
    : PesquisaPorColunaForm(owner, QStringLiteral("F_PesquisaGlobal5"),
                            {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                             QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                             QStringLiteral(">="), QStringLiteral("<>")})
{
    B_Localiza = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setHint(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    setSearchButton(B_Localiza, [this] { B_LocalizaClick(); });
    Pesquisar1->setCaption(QStringLiteral("&Localizar"));

    Localizar1 = new ui::MenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    Localizar1->setShortCut(ui::shortCut(ui::VK_RETURN));
    Localizar1->onClick = [this] { Localizar1Click(); };
    Word_Search->setPopupMenu(PopupMenu2);
    Word_Search->onChange = [this] { Word_SearchChange(); };

    // Runs after each opening, so the ROWID column is hidden again when a search or a title click
    // reopens the query.
    Query->afterOpen = [this](db::Dataset&) { QueryAfterOpen(); };
    onShow = [this] { FormShow(); };
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField, const db::Params* Parametros)
{
    this->ResultField = ResultField;
    setCallerParams(Parametros);
    QStringList ordem;
    // An OrderField of " Nome " becomes ORDER BY "Nome". The quotes make the name case-sensitive,
    // so it must be written as the column alias is; a blank one adds no line.
    if (!OrderField.trimmed().isEmpty())
        ordem << QStringLiteral("ORDER BY ") + quotedField(OrderField.trimmed());
    openSubquery(SQL, ordem);
    applyStyle(Style, DefaultField, DefaultOperator, QLatin1String(kRowid));
    // Carries the style to FormShow, so it must be set before showAndRead shows the window.
    tag = Style == pgWordSearch ? 1 : 0;
    return showAndRead([this] { return currentValue(this->ResultField); });
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    for (const db::Field* f : Query->fields()) {
        if (f->fieldName().toUpper() == QLatin1String(kRowid)) {
            if (ui::GridColumn* c = DBGrid1->columnByField(f->fieldName()))
                c->setVisible(false);
        }
    }
}

void TF_PesquisaGlobal5::FormShow()
{
    // Sets the button for the text already in the edit, before the user changes anything.
    Word_SearchChange();
    if (tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    runSearch();
    if (Query->isEmpty())
        return;
    // One row found is taken at once; looking one row further tells it without reading the whole answer.
    Query->first();
    // With one row this step reaches the end; with two it stands on the second and eof stays
    // false.
    Query->next();
    const bool single = Query->eof();
    // Back to the first row, because the step above moved the cursor and the result is read from
    // the current row.
    Query->first();
    if (single) {
        B_OK->click();
        return;
    }
    // Leaves by exception, so nothing after the call in a caller runs unless it catches ui::Abort.
    ui::abort();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    if (panelShowsItsRows()) {
        B_OK->click();
        return;
    }
    try {
        B_LocalizaClick();
    } catch (const ui::Abort&) {
        // several rows: the next Enter confirms the row the grid is on
        DBGrid1->setFocus();
        throw;
    }
    // Reached only when B_LocalizaClick returns normally: no row was found, or the single one was
    // accepted.
    DBGrid1->setFocus();
}

} // namespace frame
