/*
 * Lets a program colour a combo box's list items by swapping the box's item delegate.
 * setComboItemDrawing wraps the hook in an ItemDelegate, which calls it with row and state at each
 * paint; an empty hook puts a plain delegate back.
 */
#include "platform/ui/combo_item_drawing.h"
#include "platform/ui/custom_combo_box.h"
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ui {

namespace {

class ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(QObject* parent, ComboItemDrawing drawing)
        : QStyledItemDelegate(parent)
        , drawing_(std::move(drawing))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // An item under the mouse counts as selected too, so the hook gets true for it.
        const bool selected = opt.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        const ComboItemColors c = drawing_(index.row(), selected);
        painter->save();
        painter->fillRect(opt.rect, c.background);
        painter->setPen(c.text);
        painter->setFont(opt.font);
        painter->drawText(opt.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, opt.text);
        painter->restore();
    }

private:
    ComboItemDrawing drawing_;
};

} // namespace

void setComboItemDrawing(CustomComboBox* combo, ComboItemDrawing drawing)
{
    auto* box = qobject_cast<QComboBox*>(combo->qtWidget());
    if (!box)
        return;
    auto* old = dynamic_cast<ItemDelegate*>(box->itemDelegate());
    // Without this a box that never had a hook would lose its present delegate for a plain one.
    if (!drawing && !old)
        return;
    if (drawing)
        box->setItemDelegate(new ItemDelegate(box, std::move(drawing)));
    else
        box->setItemDelegate(new QStyledItemDelegate(box));
    // setItemDelegate does not delete the delegate it replaces, which would otherwise stay until
    // the box dies.
    if (old)
        old->deleteLater();
}

} // namespace ui
