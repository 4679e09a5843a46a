#pragma once
#include "frame/search/pesquisa_global_form.h"
#include <QStringList>
#include <memory>

namespace db {
class Params;
}

namespace ui {
class RadioButton;
class ComboBox;
class GridColumn;
} // namespace ui

namespace frame {

// Base of the search windows that search one column of the caller's SELECT: the caller's SQL becomes a
// subquery followed by the marker lines "/* Clausula WHERE */" and "/* Clausula ORDER BY */", below which
// the search condition and the title-click order are written. The search text is always a bound value.
class PesquisaPorColunaForm : public PesquisaGlobalForm {
public:
    // Name of the parameter that carries the search text.
    static constexpr const char* kParametroPesquisa = "PESQUISA_VALOR";

    ui::ComboBox* ComboBox1; // columns of the result
    ui::ComboBox* ComboBox2; // operators
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;

    // The comparison of the search condition for an operator of the list and a search text (trimmed):
    // "LIKE" with the pattern of "Contendo", "Iniciado" and "Finalizado", or the operator itself. The
    // returned text names the search parameter; the value it takes is kept for the next opening.
    QString Predicado(const QString& operador, const QString& valor);
    // The value the search parameter takes at the next opening (null: none).
    QVariant valorPesquisa() const { return searchValue_; }

    // Title click: orders the list by the column, ascending; the search condition stays.
    void DBGrid1TitleClick(const ui::GridColumn& Column);

protected:
    PesquisaPorColunaForm(ui::Form* owner, const QString& name, const QStringList& operadores);

    // Closes the query, sets its SQL to the caller's SQL as a subquery with the marker lines and the extra
    // lines after them, and opens it.
    void openSubquery(const QString& SQL, const QStringList& extra);
    // Search style: shows the panel and the search button and fills the lists (the column list without
    // the entries of hiddenColumn, when one is given); plain style hides them.
    void applyStyle(pgStyle Style, int DefaultField, int DefaultOperator, const QString& hiddenColumn = {});
    // Replaces the search condition by the one of the panel and opens the query again.
    void runSearch();
    // Whether the panel asks for the rows the list shows already: its column, operator, case rule and text
    // those of the last search, or an empty text on the list as it opened. Enter in the search text then
    // takes the highlighted row instead of searching again, which would only move back to the first.
    bool panelShowsItsRows() const;
    // Opens the query, binding the search value and the caller's parameters.
    void reopen();
    // Values the caller gives the parameters of its SQL by name (nullptr: none), kept for every opening.
    void setCallerParams(const db::Params* Parametros);
    // Binds the caller's parameters before each opening.
    virtual void bindCallerParams();

private:
    // The column as the condition compares it, for the case rule chosen and the operator.
    QString columnExpression(const QString& coluna, bool comparacaoDeTexto) const;
    QString applyCase(const QString& texto) const;

    // The panel as the last search read it; null: the list as it opened, unfiltered.
    QString panelKey() const;
    QString searchedFor_;

    QStringList operators_;
    QVariant searchValue_;
    std::shared_ptr<db::Params> callerParams_;
};

} // namespace frame
