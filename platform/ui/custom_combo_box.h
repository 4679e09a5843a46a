#pragma once
#include "platform/ui/control.h"
#include <QStringList>

class QComboBox;

namespace ui {

enum class ComboStyle { DropDown, DropDownList };

// A combo box over a list of texts: DropDown lets the user type, DropDownList only picks. A user's pick
// or typing runs onChange (and onSelect for a pick); setting the index or text from code runs nothing.
class CustomComboBox : public Control {
public:
    CustomComboBox(Control* parent, const QString& name);

    ComboStyle style() const { return style_; }
    void setStyle(ComboStyle style);
    QStringList items() const;
    void setItems(const QStringList& items);
    void addItem(const QString& item);
    void clearItems();
    int itemIndex() const;
    void setItemIndex(int index);
    QString text() const override;
    void setText(const QString& text) override;
    QString caption() const override { return text(); }
    void setCaption(const QString& caption) override { setText(caption); }
    void setDropDownCount(int count);

    std::function<void()> onSelect;
    std::function<void()> onCloseUp;

protected:
    bool blockWhenReadOnly() const override { return true; }
    QComboBox* combo() const { return combo_; }
    // A user's pick (index) or typing (-1), after the change.
    virtual void userChanged(bool picked);
    void colorTarget(QPalette& palette, const QColor& color) const override;

private:
    QComboBox* combo_;
    ComboStyle style_ = ComboStyle::DropDown;
};

} // namespace ui
