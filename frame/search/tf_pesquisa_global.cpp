/*
 * Shows a pick list over SQL the caller has already put in Query and, when WordSearch is set,
 * filters it by a typed word. Open binds the pattern, opens the query and shows the window; the
 * search button binds a new pattern and reopens the query. A search leaves the SQL as it is and
 * changes only the value of the WordSearch parameter. The chosen row is copied to Results, which
 * GetResults reads until the next Open clears it.
 */
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/grid_title_sort.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::Form* owner)
    : PesquisaGlobalForm(owner, QStringLiteral("F_PesquisaGlobal"))
{
    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"), QStringLiteral("Modo de Pesquisa:"));
    Word_Search = new ui::Edit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setWidth(200);
    Word_Search->setText(QStringLiteral("%"));
    B_Pesquisa = new ui::SpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    setSearchButton(B_Pesquisa, [this] { B_PesquisaClick(); });
    Panel1->newRow();
    RadioButton1 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"));
    RadioButton1->setHint(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"));
    RadioButton2->setHint(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"));
    RadioButton3->setHint(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    // The starting mode; padraoPesquisa tests only the other two buttons, so "Conteúdo" is also
    // its fallback.
    RadioButton1->setChecked(true);
    Panel1->addSpace();

    Pesquisar2 = new ui::MenuItem(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"));
    Pesquisar2->setShortCut(ui::shortCut(ui::VK_RETURN));
    Pesquisar2->onClick = [this] { Pesquisar2Click(); };
    Panel1->setPopupMenu(PopupMenu2);

    DBGrid1->onTitleClick = [this](ui::GridColumn& column) { DBGrid1TitleClick(column); };
    onShow = [this] { FormShow(); };
}

QString TF_PesquisaGlobal::padraoPesquisa() const
{
    // A typed "ana " gives "%ANA%", "ANA%" or "%ANA" by mode. An empty text gives "%%" or "%",
    // which match every value that is not null.
    const QString texto = Word_Search->text().toUpper().trimmed();
    if (RadioButton2->checked())
        return texto + QLatin1Char('%');
    if (RadioButton3->checked())
        return QLatin1Char('%') + texto;
    return QLatin1Char('%') + texto + QLatin1Char('%');
}

void TF_PesquisaGlobal::bindSearchPattern()
{
    Query->paramByName(QStringLiteral("WordSearch")); // fails naming it when the SQL lacks it
    const QString padrao = padraoPesquisa();
    // Matches the name in any letter case and sets each entry that has it, so a parameter listed
    // twice gets the same pattern in both places.
    for (db::Param& p : Query->params().items()) {
        if (p.name.compare(QLatin1String("WordSearch"), Qt::CaseInsensitive) == 0)
            p.setAsString(padrao);
    }
}

QVariant TF_PesquisaGlobal::Open()
{
    // Cleared before anything can fail, so that a failed opening leaves no row of an earlier call
    // for GetResults.
    Results.clear();
    // The first list shows every row the caller's SQL allows (empty pattern). It is opened here, before the
    // window shows, so that a failing SQL reaches the caller.
    Word_Search->clear();
    // Skipped without word search, because bindSearchPattern fails on SQL that has no such
    // parameter.
    if (WordSearch)
        bindSearchPattern();
    Query->close();
    Query->open();
    return showAndRead([this] {
        Results.clear();
        if (!Query->isEmpty()) {
            // A null field still takes its place in the list; skipping it would shift the later
            // columns and break the index of GetResults.
            for (const db::Field* f : Query->fields())
                Results << (f->isNull() ? QVariant() : f->asVariant());
        }
        return currentValue(ResultField);
    });
}

// Index 1 reads the first entry; an index outside the row, such as 0, gives an invalid QVariant
// instead of failing.
QVariant TF_PesquisaGlobal::GetResults(int Index) const { return Results.value(Index - 1); }

void TF_PesquisaGlobal::FormShow()
{
    Pesquisar1->setEnabled(WordSearch);
    Panel1->setVisible(WordSearch);
    if (WordSearch)
        Word_Search->setFocus();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    bindSearchPattern();
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(ui::GridColumn& Column) { OrdenaDBGridPorTitulo(*DBGrid1, Column); }

} // namespace frame
