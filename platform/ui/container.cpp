#include "platform/ui/container.h"
#include <QBoxLayout>

namespace ui {

namespace {

void collectControls(const QObject* host, QList<Control*>& out)
{
    for (QObject* o : host->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (auto* c = dynamic_cast<Control*>(w))
            out.append(c);
        else
            collectControls(w, out);
    }
}

// A control that takes the free height of its row: aligned Client, Left or Right, and not hidden by the
// program (before its window is first shown every child counts as hidden to Qt).
bool stretches(const Control* c)
{
    const bool hidden = c->testAttribute(Qt::WA_WState_ExplicitShowHide) && c->isHidden();
    const Align a = c->align();
    return !hidden && (a == Align::Client || a == Align::Left || a == Align::Right);
}

// The rows of a container: at each layout pass a row of controls stretches while one of its stretching
// controls is shown, so a row whose controls are all hidden takes no height; nor does a row left empty by
// controls that were destroyed (its share would push the rows after it down).
class RowsLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect& r) override
    {
        for (int i = 0; i < count(); ++i) {
            auto* row = qobject_cast<QHBoxLayout*>(itemAt(i)->layout());
            if (!row)
                continue;
            bool stretch = false;
            for (int j = 0; j < row->count(); ++j)
                if (auto* c = dynamic_cast<Control*>(row->itemAt(j)->widget()))
                    stretch = stretch || stretches(c);
            if (this->stretch(i) != (stretch ? 1 : 0))
                setStretch(i, stretch ? 1 : 0);
        }
        QVBoxLayout::setGeometry(r);
    }
};

} // namespace

Container::Container(Control* parent, const QString& name)
    : Control(parent, name)
{
}

QList<Control*> Container::controls() const
{
    QList<Control*> out;
    collectControls(const_cast<Container*>(this)->childHost(), out);
    return out;
}

QVBoxLayout* Container::rows()
{
    if (!rows_) {
        rows_ = new RowsLayout(childHost());
        rows_->setContentsMargins(margins_, margins_, margins_, margins_);
        rows_->setSpacing(spacing_);
        rows_->addStretch(0);
    }
    return rows_;
}

QHBoxLayout* Container::currentRow()
{
    if (!current_) {
        current_ = new QHBoxLayout;
        current_->setSpacing(spacing_);
        current_->addStretch(0);
        QVBoxLayout* r = rows();
        r->insertLayout(r->count() - 1, current_);
    }
    return current_;
}

void Container::newRow() { current_ = nullptr; }

void Container::addSpace(int pixels)
{
    QHBoxLayout* row = currentRow();
    if (pixels > 0)
        row->insertSpacing(row->count() - 1, pixels);
    else
        row->insertStretch(row->count() - 1, 1);
}

void Container::placeAfter(Control* child, Control* previous)
{
    QHBoxLayout* row = rowOf(child);
    if (!row || child == previous || (previous && row != rowOf(previous)))
        return;
    row->removeWidget(child);
    row->insertWidget(previous ? row->indexOf(previous) + 1 : 0, child);
}

void Container::setMargins(int pixels)
{
    margins_ = pixels;
    if (rows_)
        rows_->setContentsMargins(pixels, pixels, pixels, pixels);
}

void Container::setSpacing(int pixels)
{
    spacing_ = pixels;
    if (rows_)
        rows_->setSpacing(pixels);
}

void Container::childAdded(Control* child)
{
    if (flow_ == Flow::Vertical)
        newRow();
    QHBoxLayout* row = currentRow();
    row->insertWidget(row->count() - 1, child);
    if (flow_ == Flow::Vertical)
        newRow();
}

QHBoxLayout* Container::rowOf(Control* child) const
{
    if (!rows_)
        return nullptr;
    for (int i = 0; i < rows_->count(); ++i) {
        auto* row = qobject_cast<QHBoxLayout*>(rows_->itemAt(i)->layout());
        if (row && row->indexOf(child) >= 0)
            return row;
    }
    return nullptr;
}

void Container::childAlignChanged(Control* child)
{
    QHBoxLayout* row = rowOf(child);
    if (!row)
        return;
    const Align a = child->align();
    const bool ownRow = a == Align::Top || a == Align::Bottom || a == Align::Client;
    if (ownRow && row->count() > 2 && flow_ != Flow::Horizontal) {
        // Move the control to a row of its own, where it stands in creation order.
        row->removeWidget(child);
        auto* own = new QHBoxLayout;
        own->setSpacing(spacing_);
        own->addStretch(0);
        own->insertWidget(0, child);
        const int at = rows_->indexOf(row);
        rows_->insertLayout(at + 1, own);
        if (current_ == row || current_ == nullptr)
            current_ = nullptr;
        row = own;
    }
    const bool stretchH = ownRow;
    row->setStretchFactor(child, stretchH ? 1 : 0);
    rows_->setStretchFactor(row, a == Align::Client || a == Align::Left || a == Align::Right ? 1 : 0);
    // A horizontal flow keeps every control in its one row.
    if (ownRow && current_ == row && flow_ != Flow::Horizontal)
        current_ = nullptr;
}

} // namespace ui
