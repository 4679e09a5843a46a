#pragma once
#include "frame/bases/register_commands.h"
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"

namespace db {
class Query;
}

namespace ui {
class DBGrid;
class GridColumn;
class MenuItem;
} // namespace ui

namespace frame {

// Register window base (older family): MainTable is a query the descendant assigns (in its constructor
// or FormCreate); filter and sort act on MainTableFiltro (MainTable unless SetMaintableFiltro names
// another). Rights are read once, when the window is shown: "&Novo" and "&Exclui" follow them, "&Altera"
// becomes "&Visualiza" without the update right. Filtering goes through TF_FiltroGlobal, which returns the
// new SQL text; the last criteria, order and extra condition are kept for the next use.
class TF_EntryGrid2 : public ui::Form, public ToolBarFrame, public RegisterCommands {
public:
    explicit TF_EntryGrid2(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_EntryGrid2"));

    db::Query* MainTable = nullptr;
    db::Query* MainTableFiltro = nullptr;
    QString SQL_INICIAL_Filtro;     // the filtered query's SQL when the window was shown
    QString ULTIMO_CRITERIO_Filtro; // the last criteria text
    QString ULTIMO_ORDER_BY_Filtro; // the last order, as comma text
    QString ULTIMA_CONDICAO_EXTRA;  // the last extra condition given to AplicaFiltro

    ui::MenuItem* Permissoes1; // "Permissões", no action of its own

    virtual void FormCreate() { }
    virtual void FormShow();
    virtual void FormDestroy();
    // Enter moves to the next control everywhere.
    virtual void FormKeyPress(QChar& Key);
    void B_FiltroClick() override;
    // Lists the grid: a data grid through TF_Listagem, the views through TF_Listagem5.
    void B_PrintClick() override;
    // Title sort: ascending, and descending when the same column is clicked again.
    void OnCliqueTitulo(ui::GridColumn* Column);

    void SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    // The filter applied without showing the filter window, with an extra condition.
    void AplicaFiltro(const QString& Condicao);
    // Reads the current row of MainTable again from the database (by the key column named), without
    // writing to it; nothing changes when the key is no longer in the base query.
    void AtualizaValueFields(const QString& pChaveUnica);

private:
    void runFilter(bool oculto, const QString& condicao);
};

// Title sort of any data grid over a query, always ascending (the text before the ORDER BY marker is
// kept, or the whole text is wrapped as a sub-select).
void OrdenaDBGridClausula(ui::DBGrid* Grid, ui::GridColumn* Column);

} // namespace frame
