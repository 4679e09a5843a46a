#pragma once
#include "platform/ui/form.h"
#include <QVariant>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBGrid;
class Edit;
class MenuItem;
class Panel;
class PopupMenu;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

// Style of a search window: a plain pick list, or a pick list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// What the three global search windows share: the query on "Data_Base" shown in a read-only grid, the
// tool bar with OK and Cancel, the search panel with the search text, and the menus with their keys
// (F3 searches, Enter confirms, Esc cancels). The search button is the window's own (setSearchButton).
class PesquisaGlobalForm : public ui::Form {
public:
    explicit PesquisaGlobalForm(ui::Form* owner, const QString& name);
    ~PesquisaGlobalForm() override;

    db::Query* Query;
    db::DataSource* DataSource1;
    ui::DBGrid* DBGrid1;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Tabela;
    ui::Panel* Panel1;
    ui::Edit* Word_Search = nullptr; // made by each window in its panel
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;

    int ResultField = 0;
    bool WordSearch = false;
    ui::Form* TableForm = nullptr; // not used

    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();

protected:
    // The search button of the window (on the tool bar) and the search it runs (F3).
    void setSearchButton(ui::SpeedButton* button, const std::function<void()>& search);
    ui::SpeedButton* searchButton() const { return searchButton_; }
    // Value of the 1-based column of the current row (null when the list is empty).
    QVariant currentValue(int column) const;
    // Shows the window modally; when confirmed, the result of read(), otherwise null. The query is
    // closed afterwards in every case.
    QVariant showAndRead(const std::function<QVariant()>& read);

private:
    ui::SpeedButton* searchButton_ = nullptr;
};

} // namespace frame
