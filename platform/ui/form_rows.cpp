/*
 * Lays out label-and-field rows: label() closes the previous row and opens one, tie() links the
 * field to the latest label, and destruction ends the last row and evens out the label widths.
 */
#include "platform/ui/form_rows.h"
#include "platform/ui/container.h"
#include "platform/ui/label.h"
#include <algorithm>

namespace ui {

FormRows::FormRows(Container* parent)
    : parent_(parent)
{
}

FormRows::~FormRows()
{
    // The container and all labels must still exist here, since both calls use them.
    end();
    align();
}

Label* FormRows::label(const char* name, const QString& caption)
{
    end();
    current_ = new Label(parent_, QLatin1String(name), caption);
    labels_.push_back(current_);
    open_ = true;
    return current_;
}

void FormRows::tie(Control* control, int width)
{
    if (width > 0)
        control->setWidth(width);
    if (current_)
        current_->setFocusControl(control);
}

void FormRows::end()
{
    // Makes a repeated end() do nothing, as when the destructor follows an explicit call.
    if (!open_)
        return;
    parent_->addSpace();
    parent_->newRow();
    open_ = false;
}

int FormRows::align(int least) { return alignColumn(labels_, least); }

int FormRows::alignColumn(const std::vector<Label*>& labels, int least)
{
    // Captions 40 and 72 wide need 48 and 80 with the gap, so both labels get 80; without labels
    // the result is least.
    int width = least;
    for (const Label* l : labels)
        width = std::max(width, captionWidth(*l));
    for (Label* l : labels)
        l->setWidth(width);
    return width;
}

int FormRows::captionWidth(const Label& label)
{
    // and a gap before the field
    return label.captionWidth() + 8;
}

} // namespace ui
