#pragma once
#include "platform/ui/control.h"
#include <QStringList>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QGridLayout;
class QRadioButton;

namespace ui {

// A captioned group of radio buttons. A change of the chosen item (by the user or by setItemIndex) runs
// onClick and onChange, as in VCL.
class CustomRadioGroup : public Control {
public:
    CustomRadioGroup(Control* parent, const QString& name, const QString& caption = {});

    QString caption() const override;
    void setCaption(const QString& caption) override;
    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    int columns() const { return columns_; }
    void setColumns(int columns);
    int itemIndex() const;
    void setItemIndex(int index);
    // One item's button (the user cannot pick a disabled one; code still can). Items start enabled, and
    // new items (setItems) too.
    bool itemEnabled(int index) const;
    void setItemEnabled(int index, bool on);

protected:
    bool blockWhenReadOnly() const override { return true; }
    // A user's pick, after the buttons changed; false undoes it.
    virtual bool userPicked(int index) { return true; }
    void showIndex(int index);
    void changed(bool byUser);

private:
    void build();
    QGroupBox* box_;
    QGridLayout* grid_;
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    std::vector<bool> itemEnabled_;
    QStringList items_;
    int columns_ = 1;
    int shown_ = -1;
};

} // namespace ui
