/*
 * Links controls into a Tab order and makes labels react to clicks. Both work on the Qt widgets
 * beneath the controls: the order uses the wrapped widget where there is one, and clicks are
 * caught by an event filter.
 */
#include "platform/ui/tab_order.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_label.h"
#include <QEvent>
#include <QMouseEvent>
#include <QObject>

namespace ui {

namespace {

QWidget* focusTarget(Control* c) { return c->qtWidget() ? c->qtWidget() : c; }

// The label is the filter's parent, so the filter is destroyed with it.
class LabelClick : public QObject {
public:
    explicit LabelClick(CustomLabel* label)
        : QObject(label)
        , label_(label)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(event);
            auto* w = static_cast<QWidget*>(watched);
            // The release must fall inside the widget, so dragging off it before letting go
            // cancels the click.
            if (m->button() == Qt::LeftButton && w->rect().contains(m->position().toPoint()) && label_->isEnabled()
                && label_->onClick) {
                // The copy stays valid if the handler replaces onClick while it runs.
                const auto handler = label_->onClick;
                Application::instance().dispatch(handler);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CustomLabel* label_;
};

} // namespace

void setTabOrder(std::initializer_list<Control*> controls)
{
    Control* antes = nullptr;
    for (Control* c : controls) {
        if (QWidget* w = focusTarget(c)->window())
            w->setProperty("ui_ownTabOrder", true);
        // Qt links two widgets at a time: A, B, C becomes A to B, then B to C.
        if (antes)
            QWidget::setTabOrder(focusTarget(antes), focusTarget(c));
        antes = c;
    }
}

void makeClickable(CustomLabel* label)
{
    auto* filtro = new LabelClick(label);
    label->installEventFilter(filtro);
    // Mouse events go first to the child under the pointer, so the children present now need the
    // filter too.
    for (QWidget* w : label->findChildren<QWidget*>())
        w->installEventFilter(filtro);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace ui
