#pragma once
#include "platform/ui/component.h"
#include "platform/ui/text_options.h"
#include <QVariant>

namespace db {
class Field;
}

namespace ui {

class CustomGrid;

enum class FooterKind { None, Sum, Count, Average, Min, Max };
enum class SortOrder { None, Ascending, Descending };

// A column of a grid, bound to a field of the grid's dataset by name. A check-box column shows a tick
// where the field holds valueChecked and writes valueChecked / valueUnchecked when clicked.
class GridColumn : public Component {
public:
    GridColumn(CustomGrid* grid, const QString& name, const QString& fieldName, const QString& caption = {});
    ~GridColumn() override;

    ControlKind kind() const override { return ControlKind::GridColumn; }
    QString name() const override { return name_; }
    CustomGrid* grid() const { return grid_; }
    // Position among the grid's columns (creation order) and, -1 when hidden, in the order shown.
    int index() const;
    int visibleIndex() const;

    QString fieldName() const { return fieldName_; }
    db::Field* field() const;
    // The caption; empty shows the field's display label (none for a check-box column).
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool visible() const { return visible_; }
    void setVisible(bool on);
    int width() const;
    void setWidth(int pixels);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    TextAlign align() const { return align_; }
    void setAlign(TextAlign align);

    bool checkBox() const { return checkBox_; }
    void setCheckBox(bool on, const QVariant& checked = 1, const QVariant& unchecked = 0);
    QVariant valueChecked() const { return checked_; }
    QVariant valueUnchecked() const { return unchecked_; }

    FooterKind footerKind() const { return footer_; }
    // Sum, Count… of the column shown under it (grids with a footer); format as formatFloat's.
    void setFooter(FooterKind kind, const QString& format = {});
    QString footerFormat() const { return footerFormat_; }

    SortOrder sortOrder() const { return sort_; }
    // The order the grid's rows are in by this column (set by the title-click handler that sorted them).
    void setSortOrder(SortOrder order);

    // Band of a banded view (-1: none).
    int band() const { return band_; }
    void setBand(int band);

    bool setTextProperty(const QString& property, const QString& value) override;
    QString textProperty(const QString& property) const override;

private:
    friend class CustomGrid;
    CustomGrid* grid_;
    QString name_, fieldName_, caption_, footerFormat_;
    bool visible_ = true, readOnly_ = false, checkBox_ = false;
    QVariant checked_ = 1, unchecked_ = 0;
    int width_ = 0;
    TextAlign align_ = TextAlign::Left;
    bool alignSet_ = false;
    FooterKind footer_ = FooterKind::None;
    SortOrder sort_ = SortOrder::None;
    int band_ = -1;
};

} // namespace ui
