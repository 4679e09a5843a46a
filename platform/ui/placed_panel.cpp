#include "platform/ui/placed_panel.h"
#include "platform/ui/application.h"
#include <QEvent>
#include <QMouseEvent>

namespace ui {

void place(Control* control, int left, int top, int width, int height) { control->setGeometry(left, top, width, height); }

int leftOf(const Control* control) { return control->x(); }

void setLeftOf(Control* control, int left) { control->move(left, control->y()); }

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent)
        , handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Application::instance().dispatch(handler_);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

} // namespace

void onMouseClick(Control* control, std::function<void()> handler)
{
    auto* filter = new ClickFilter(control, std::move(handler));
    control->installEventFilter(filter);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

} // namespace ui
