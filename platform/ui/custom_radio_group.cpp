/*
 * Lays out a list of texts as radio buttons in a group box, each button's id being its item's
 * index. shown_ holds the accepted choice, or -1 for none; a click becomes the choice only after
 * userPicked agrees, otherwise showIndex puts the old one back. setItems and setColumns rebuild
 * the buttons without running the handlers, while an accepted click and a new index given to
 * setItemIndex end in changed.
 */
#include "platform/ui/custom_radio_group.h"
#include "platform/ui/application.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace ui {

CustomRadioGroup::CustomRadioGroup(Control* parent, const QString& name, const QString& caption)
    : Control(parent, name)
    , box_(new QGroupBox(caption, this))
    , grid_(new QGridLayout(box_))
    , group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    setInner(box_);
    box_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (codeChange_ > 0 || id == shown_)
            return;
        bool ok = false;
        // ok starts false, so a pick whose userPicked does not finish counts as refused.
        Application::instance().dispatch([&] { ok = userPicked(id); });
        if (!ok) {
            showIndex(shown_);
            return;
        }
        shown_ = id;
        changed(true);
    });
}

QString CustomRadioGroup::caption() const { return box_->title(); }

void CustomRadioGroup::setCaption(const QString& caption) { box_->setTitle(caption); }

void CustomRadioGroup::setItems(const QStringList& items)
{
    items_ = items;
    // build reads these flags by item index, so they must match items_ in length before it runs.
    itemEnabled_.assign(std::size_t(items.size()), true);
    build();
}

bool CustomRadioGroup::itemEnabled(int index) const
{
    return index >= 0 && index < int(itemEnabled_.size()) && itemEnabled_[std::size_t(index)];
}

void CustomRadioGroup::setItemEnabled(int index, bool on)
{
    if (index < 0 || index >= int(itemEnabled_.size()))
        return;
    itemEnabled_[std::size_t(index)] = on;
    buttons_[std::size_t(index)]->setEnabled(on);
}

void CustomRadioGroup::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    build();
}

void CustomRadioGroup::build()
{
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    // Rounds up and fills column by column: 5 items in 2 columns give 3 rows, and item 3 lands in
    // row 0, column 1.
    const int rows = (int(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_.at(i), box_);
        b->setEnabled(itemEnabled_[std::size_t(i)]);
        group_->addButton(b, i);
        watch(b);
        grid_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        buttons_.push_back(b);
    }
    if (!buttons_.empty())
        setFocusProxy(buttons_.front());
    // The choice survives a rebuild by index; if that index is gone, none is chosen.
    showIndex(shown_ < int(buttons_.size()) ? shown_ : -1);
}

int CustomRadioGroup::itemIndex() const { return shown_; }

void CustomRadioGroup::showIndex(int index)
{
    CodeChange quiet(this);
    // An exclusive group does not let its checked button be unchecked, so showing -1 needs this
    // off for a moment.
    group_->setExclusive(false);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(int(i) == index);
    group_->setExclusive(true);
    shown_ = index >= 0 && index < int(buttons_.size()) ? index : -1;
}

void CustomRadioGroup::setItemIndex(int index)
{
    if (index == shown_)
        return;
    showIndex(index);
    changed(false);
}

void CustomRadioGroup::changed(bool byUser)
{
    fire(onClick, byUser);
    fire(onChange, byUser);
}

} // namespace ui
