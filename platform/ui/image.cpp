/*
 * Shows a centred picture in a QLabel, which also holds the only copy of the state: whether a
 * picture is present is read back from its pixmap.
 */
#include "platform/ui/image.h"
#include <QLabel>
#include <QPixmap>

namespace ui {

Image::Image(Control* parent, const QString& name)
    : Control(parent, name)
    , label_(new QLabel(this))
{
    label_->setAlignment(Qt::AlignCenter);
    setInner(label_);
    label_->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
}

bool Image::loadFromFile(const QString& path)
{
    // Loading into a local pixmap first means that a failed load leaves the picture already shown
    // in place.
    QPixmap p;
    if (!p.load(path))
        return false;
    label_->setPixmap(p);
    return true;
}

bool Image::loadFromData(const QByteArray& data)
{
    QPixmap p;
    if (!p.loadFromData(data))
        return false;
    label_->setPixmap(p);
    return true;
}

void Image::clear() { label_->clear(); }

bool Image::empty() const { return label_->pixmap().isNull(); }

void Image::setStretch(bool on) { label_->setScaledContents(on); }

} // namespace ui
