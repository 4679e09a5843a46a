#pragma once
#include "platform/ui/control.h"
#include "platform/ui/grid_column.h"
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Dataset;
} // namespace db

class QTableView;

namespace ui {

// What a custom-draw handler receives for one cell and may change.
struct CellDraw {
    int row = -1; // grid row (0-based)
    GridColumn* column = nullptr;
    bool selected = false; // the row is selected or focused
    QString text;
    QColor textColor;  // invalid: the style's
    QColor background; // invalid: the style's
    bool bold = false;
    bool measuring = false; // asked for the column's width: only the text and bold count
};

// The grids over a data source. Rows are the dataset's records in order (row r is record r + 1, read
// by position without moving the dataset); the focused row is the dataset's current record. Columns are
// added by the window, or made from the dataset's visible fields when none were added.
class CustomGrid : public Control {
public:
    CustomGrid(Control* parent, const QString& name);
    ~CustomGrid() override;

    db::DataSource* dataSource() const { return source_; }
    void setDataSource(db::DataSource* source);
    db::Dataset* dataSet() const;

    // --- columns ---
    GridColumn* addColumn(const QString& fieldName, const QString& caption = {}, const QString& name = {});
    int columnCount() const { return int(columns_.size()); }
    GridColumn* column(int index) const { return columns_.at(std::size_t(index)).get(); }
    GridColumn* columnByField(const QString& fieldName) const;
    // Visible columns in the order shown (the user may move them).
    std::vector<GridColumn*> visibleColumns() const;
    void clearColumns();
    // The focused column and its position among the visible ones (VCL's SelectedIndex).
    GridColumn* focusedColumn() const;
    int selectedIndex() const;
    void setSelectedIndex(int visibleIndex);
    // Moves to a visible column as the user does: the column's exit, then the other's enter.
    void moveToColumn(int visibleIndex);

    // --- rows ---
    int rowCount() const; // every row (the dataset reads the rest of its rows first)
    // Rows the dataset has read so far; the view asks for more as it scrolls.
    int loadedRowCount() const;
    // The record number of a row (the row being inserted gives the dataset's recNo).
    int recNoOfRow(int row) const;
    // A field's value in a row, read without moving the dataset.
    QVariant rowValue(int row, const QString& fieldName) const;
    QString rowText(int row, GridColumn* column) const;
    int focusedRow() const;
    // Moves the dataset to the row's record.
    void setFocusedRow(int row);

    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on);
    // Selected rows in grid order (the focused row when nothing else is selected).
    std::vector<int> selectedRows() const;
    void selectRow(int row, bool keepOthers = true);
    // Clears the marks; a grid of one row at a time keeps its focused row selected.
    void clearSelection();

    // Whether text cells can be edited in place (check-box cells follow readOnly only).
    bool editing() const { return editing_; }
    void setEditing(bool on) { editing_ = on; }
    bool columnsMovable() const;
    void setColumnsMovable(bool on);
    // Rows as tall as their wrapped text needs (columns keep their widths).
    void setRowsFitText(bool on);

    // Toggles a check-box cell as a click does: moves to the row, writes valueChecked/valueUnchecked
    // (a field kept out of the update cache is written without edit state) and posts a row it put in
    // edit state. From code: exceptions reach the caller.
    void toggleCheck(int row, GridColumn* column);

    // The look of a cell after the custom-draw handler (what the grid paints).
    CellDraw cellStyle(int row, GridColumn* column, bool measuring = false) const;
    // The footer text of a column (empty without footer).
    QString footerText(GridColumn* column) const;

    std::function<void(GridColumn& column)> onTitleClick;
    // A double click on a cell of a row (not on a title, nor on the empty area below the rows).
    std::function<void(int row, GridColumn& column)> onCellDblClick;
    std::function<void(CellDraw& cell)> onCustomDrawCell;
    // The focused row changed (by the user or the dataset).
    std::function<void()> onFocusedRowChanged;
    // The user moved to another column (by mouse or keys; setSelectedIndex from code runs neither): the column
    // left (on the row left), then the column entered (on the row reached).
    std::function<void(GridColumn& left)> onColExit;
    std::function<void(GridColumn& entered)> onColEnter;

    // The width the visible columns need to show their titles and loaded rows whole (a set width is the
    // least), with the grid's frame and scroll bar: what a window sized to its list gives the grid.
    int fittedWidth() const;

    // Geometry of a cell in the table's viewport (for tests that click or look at pixels).
    QRect cellRect(int row, GridColumn* column) const;
    QTableView* table() const;

    // --- bands (banded views): columns of one band stand under its caption ---
    int addBand(const QString& caption);
    int bandCount() const;
    QString bandCaption(int band) const;
    void setBandCaption(int band, const QString& caption);

    // Internal: notifications from columns, the data link and the Qt parts.
    void columnsChanged();
    void dataLinkEvent(int what);
    int rowRecNo(int row, bool& current) const;

private:
    friend class GridColumn;
    void syncCurrent(bool announce);
    // Column widths: each column takes what its title and loaded rows need, within the grid's width; a
    // set width is the least it takes.
    void measureColumns();
    void fitColumns();
    struct Parts;
    std::unique_ptr<Parts> d_;
    db::DataSource* source_ = nullptr;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    bool autoColumns_ = false;
    bool multiSelect_ = false;
    bool editing_ = true;
};

} // namespace ui
