/*
 * Wraps a QTimer and hands onTimer to the application's dispatcher at each timeout. It starts
 * disabled, so nothing fires before setEnabled(true); enabling it again restarts the current
 * interval.
 */
#include "platform/ui/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include <QTimer>

namespace ui {

Timer::Timer(Form* form, const QString& name, int intervalMs)
    : QObject(form)
    , timer_(new QTimer(this))
{
    setObjectName(name);
    timer_->setInterval(intervalMs);
    if (form)
        form->addComponent(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Application::instance().dispatch(onTimer); });
}

int Timer::interval() const { return timer_->interval(); }

void Timer::setInterval(int ms)
{
    timer_->setInterval(ms);
    // A disabled timer only stores the new interval.
    if (enabled_)
        timer_->start();
}

void Timer::setEnabled(bool on)
{
    enabled_ = on;
    if (on)
        timer_->start();
    else
        timer_->stop();
}

} // namespace ui
