/*
 * Helps lay out controls at fixed positions and react to clicks on them. A PlacedPanel follows the
 * children given to growWith: fit() sets their heights and then its own, at registration and again
 * on layout requests and show events. onMouseClick works separately, through an event filter that
 * sends the handler to the application's dispatcher.
 */
#include "platform/ui/placed_panel.h"
#include "platform/ui/application.h"
#include <QEvent>
#include <algorithm>
#include <QMouseEvent>

namespace ui {

void place(Control* control, int left, int top, int width, int height) { control->setGeometry(left, top, width, height); }

void PlacedPanel::growWith(Control* child)
{
    // The panel's height is taken as its minimum only for the first child, since fit() may have
    // enlarged it by the next.
    if (growing_.empty())
        least_ = height();
    growing_.push_back({child, child->height()});
    fit();
}

bool PlacedPanel::event(QEvent* event)
{
    const bool done = Panel::event(event);
    // a child's rows changed (posted to a parent without a layout), or the children were just shown
    if (!growing_.empty() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        fit();
    return done;
}

void PlacedPanel::fit()
{
    int bottom = least_;
    for (const Growing& g : growing_) {
        if (!g.child)
            continue;
        // A child never goes below its registered height. With least 60 and a hint of 85 it gets
        // 85; at y 10 it needs a panel of 95, even if least_ is 80.
        const int h = std::max(g.least, g.child->minimumSizeHint().height());
        if (g.child->height() != h)
            g.child->resize(g.child->width(), h);
        // A hidden child is still resized but takes no room in the panel.
        if (!g.child->isHidden())
            bottom = std::max(bottom, g.child->y() + h);
    }
    // Setting the height only when it differs avoids needless new layout work from within event().
    if (minimumHeight() != bottom || maximumHeight() != bottom)
        setFixedHeight(bottom);
}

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
            // The left release is consumed here, so the watched widget does not get it; other
            // events pass on.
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
    // The control owns the filter, which is deleted along with it.
    auto* filter = new ClickFilter(control, std::move(handler));
    control->installEventFilter(filter);
    // Covers the child widgets that exist now, at any depth; ones added later are not watched.
    for (QWidget* child : control->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

} // namespace ui
