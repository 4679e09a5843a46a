/*
 * Fills the container with a QGroupBox through a layout without margins; the caption is stored
 * only as the box's title.
 */
#include "platform/ui/group_box.h"
#include <QGroupBox>
#include <QHBoxLayout>

namespace ui {

GroupBox::GroupBox(Control* parent, const QString& name, const QString& caption)
    : Container(parent, name)
    , box_(new QGroupBox(caption, this))
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(box_);
}

// Children belong inside the frame, so the host is the box and not this widget.
QWidget* GroupBox::childHost() { return box_; }

QString GroupBox::caption() const { return box_->title(); }

void GroupBox::setCaption(const QString& caption) { box_->setTitle(caption); }

} // namespace ui
