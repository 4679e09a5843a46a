/*
 * Wraps a Qt combo box that either takes typed text or only picks from its list, and reports what
 * the user does. The setters of style, items, index and text hold a CodeChange guard, and the
 * signal handlers pass nothing on while codeChange_ is set. Changing the items or the style can
 * make Qt alter the text, so it is saved first and put back when typing is allowed.
 */
#include "platform/ui/custom_combo_box.h"
#include "platform/ui/application.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace ui {

namespace {

class Combo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> closed;

protected:
    void hidePopup() override
    {
        // Qt also calls this when the box hides or loses its items: only a list that was open closes up.
        const bool open = view() && view()->isVisible();
        QComboBox::hidePopup();
        // Qt applies a pick after hiding the list: the close-up runs once the pick is in.
        if (open && closed)
            QTimer::singleShot(0, this, [this] {
                // Asked again, as the handler may have been taken away before the timer ran.
                if (closed)
                    closed();
            });
    }
};

} // namespace

CustomComboBox::CustomComboBox(Control* parent, const QString& name)
    : Control(parent, name)
{
    auto* c = new Combo(this);
    combo_ = c;
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    setInner(combo_);
    setWidth(145);
    c->closed = [this] { fire(onCloseUp, true); };
    QObject::connect(combo_, &QComboBox::activated, this, [this](int) {
        if (codeChange_ == 0)
            userChanged(true);
    });
    QObject::connect(combo_, &QComboBox::editTextChanged, this, [this](const QString&) {
        // A pick changes the text too, but only typing leaves the line's modified flag set, so a
        // pick reaches userChanged once, through activated.
        if (codeChange_ == 0 && combo_->lineEdit() && combo_->lineEdit()->isModified())
            userChanged(false);
    });
}

void CustomComboBox::setStyle(ComboStyle style)
{
    style_ = style;
    CodeChange quiet(this);
    const QString t = text();
    combo_->setEditable(style == ComboStyle::DropDown);
    if (style == ComboStyle::DropDown)
        combo_->setEditText(t);
}

QStringList CustomComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < combo_->count(); ++i)
        out << combo_->itemText(i);
    return out;
}

void CustomComboBox::setItems(const QStringList& items)
{
    CodeChange quiet(this);
    const QString t = text();
    combo_->clear();
    combo_->addItems(items);
    // Qt selects the first item added to an empty list, so the old text is restored or, in
    // DropDownList, the selection is dropped.
    if (style_ == ComboStyle::DropDown)
        combo_->setEditText(t);
    else
        combo_->setCurrentIndex(-1);
}

void CustomComboBox::addItem(const QString& item)
{
    CodeChange quiet(this);
    const QString t = text();
    combo_->addItem(item);
    if (style_ == ComboStyle::DropDown)
        combo_->setEditText(t);
}

void CustomComboBox::clearItems() { setItems({}); }

int CustomComboBox::itemIndex() const
{
    // The text decides here, as typing need not move Qt's index: with items A and B and A picked,
    // typing B gives 1 and typing C gives -1.
    if (style_ == ComboStyle::DropDown)
        return combo_->findText(combo_->currentText());
    return combo_->currentIndex();
}

void CustomComboBox::setItemIndex(int index)
{
    CodeChange quiet(this);
    combo_->setCurrentIndex(index);
    if (index < 0 && style_ == ComboStyle::DropDown)
        combo_->setEditText({});
}

QString CustomComboBox::text() const { return combo_->currentText(); }

void CustomComboBox::setText(const QString& text)
{
    CodeChange quiet(this);
    const int i = combo_->findText(text);
    if (style_ == ComboStyle::DropDown) {
        if (i >= 0)
            combo_->setCurrentIndex(i);
        // Comes last, because setting the index replaces the edit's text; a text that is not in
        // the list is shown all the same.
        combo_->setEditText(text);
    } else {
        combo_->setCurrentIndex(i);
    }
}

void CustomComboBox::setDropDownCount(int count) { combo_->setMaxVisibleItems(count); }

void CustomComboBox::userChanged(bool picked)
{
    if (picked)
        fire(onSelect, true);
    fire(onChange, true);
}

void CustomComboBox::colorTarget(QPalette& palette, const QColor& color) const
{
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
}

} // namespace ui
