#pragma once
#include "frame/bases/register_commands.h"
#include "frame/bases/tool_bar_frame.h"
#include "platform/ui/form.h"

namespace db {
class DataSource;
class Dataset;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class GridColumn;
class GridView;
class LangTable;
class SpeedButton;
} // namespace ui

namespace frame {

class CriteriaFilterWindow;

// Register window base ("5" family): a grid over MainTable (cached updates through UPD_MainTable) with
// the commands Novo, Altera, Exclui, Localiza, Filtro, Imprime and Sair, enabled by the user's rights
// and by whether MainTable has rows.
//
// The descendant gives MainTable its SQL and the statements of UPD_MainTable, builds its grid in the
// window's client area and binds the commands it serves by overriding the handlers (each calls the base's
// first):
//   class TF_Rota : public TF_EntryGrid5 {
//       void B_NovoClick() override { F_RotaDetalhe->NovoRegistro(MainTable); }
//   };
// Texts follow the active language (siLang_F_EntryGrid5); a descendant that changes a translated text
// adds its own entry to that table.
class TF_EntryGrid5 : public ui::Form, public ToolBarFrame, public RegisterCommands {
public:
    explicit TF_EntryGrid5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_EntryGrid5"));

    db::Query* MainTable;
    db::UpdateSql* UPD_MainTable;
    db::DataSource* DS_MainTable;
    // The criteria kept between two filters (rows in memory only).
    db::Query* Q_Criterio_Filtro2;
    db::UpdateSql* UPD_Criterio_Filtro2;
    // The filter window while it is open.
    CriteriaFilterWindow* F_FiltroGlobal2 = nullptr;

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Pesquisa_Principal; // hidden
    ui::LangTable* siLang_F_EntryGrid5;

    // Buttons by rights and rows: Novo by the insert right; Altera and Imprime (when visible) while
    // MainTable has a current row; Exclui also by the delete right; the menu items follow.
    void Ativa_Desativa_Botoes();
    // A double click on a cell of the list: "Altera", only while its button is enabled and MainTable has
    // a row (an edit of an empty dataset would insert).
    void editFromGrid();

    virtual void FormCreate() { }
    // Opens the kept criteria, reads the rights, opens MainTable and sets the buttons.
    virtual void FormShow();
    virtual void FormClose(ui::CloseAction& Action);
    virtual void FormDestroy();
    // Enter as Tab; in a data grid Enter moves to the next column and wraps.
    virtual void FormKeyPress(QChar& Key);
    virtual void MainTableAfterOpen(db::Dataset& DataSet);
    virtual void MainTableAfterPost(db::Dataset& DataSet);
    virtual void MainTableAfterDelete(db::Dataset& DataSet);
    virtual void B_LocalizaClick();
    virtual void B_Pesquisa_PrincipalClick() { }
    // Hands MainTable to the filter window TF_FiltroGlobal2 with the kept criteria and keeps the
    // criteria it confirms.
    void B_FiltroClick() override;
    // Lists the grid (Grid, cxGridTV or cxGridBandTV) as "Listagem " + the caption.
    void B_PrintClick() override;
    // Title sort of a data grid over a query (ascending).
    void CliqueTitulo(ui::GridColumn* Column);
    // Title sort of a table view: by its focused column, descending when that column is sorted
    // ascending, otherwise ascending.
    void CliqueTituloCxGrid(ui::GridView* View, ui::GridColumn* Column);
};

} // namespace frame
