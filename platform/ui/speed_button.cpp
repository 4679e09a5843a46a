/*
 * Wraps a QToolButton and adds groups in which one button is down. A click first updates the group
 * through setDown and then runs click through the application's dispatcher, so the handler sees
 * the new state. Grouping reaches only sibling controls under the same parent, and index 0 means
 * no group.
 */
#include "platform/ui/speed_button.h"
#include "platform/ui/application.h"
#include <QToolButton>

namespace ui {

SpeedButton::SpeedButton(Control* parent, const QString& name, const QString& caption)
    : Control(parent, name)
    , button_(new QToolButton(this))
{
    button_->setText(caption);
    button_->setAutoRaise(true);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setInner(button_);
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(button_, &QToolButton::clicked, this, [this] {
        // Qt has already toggled a checkable button by now; pressing it again keeps a click on the
        // down button from releasing it.
        if (groupIndex != 0)
            setDown(true);
        Application::instance().dispatch([this] { click(); });
    });
}

QString SpeedButton::caption() const { return button_->text(); }

void SpeedButton::setCaption(const QString& caption) { button_->setText(caption); }

void SpeedButton::setGlyph(const QString& path) { button_->setIcon(QIcon(path)); }

void SpeedButton::setFlat(bool flat) { button_->setAutoRaise(flat); }

bool SpeedButton::down() const { return button_->isChecked(); }

void SpeedButton::setDown(bool down)
{
    // This must come before setChecked, which Qt ignores on a button that is not checkable.
    button_->setCheckable(groupIndex != 0 || down);
    button_->setChecked(down);
    if (!down || groupIndex == 0)
        return;
    if (Control* p = parentControl()) {
        for (Control* c : p->controls()) {
            auto* other = dynamic_cast<SpeedButton*>(c);
            if (other && other != this && other->groupIndex == groupIndex)
                other->button_->setChecked(false);
        }
    }
}

} // namespace ui
