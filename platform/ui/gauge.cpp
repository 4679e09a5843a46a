/*
 * Keeps all of its state in an inner QProgressBar, which starts at 0 of 100.
 */
#include "platform/ui/gauge.h"
#include <QProgressBar>

namespace ui {

Gauge::Gauge(Control* parent, const QString& name)
    : Control(parent, name)
    , bar_(new QProgressBar(this))
{
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(true);
    bar_->setFocusPolicy(Qt::NoFocus);
    setInner(bar_);
    setFocusPolicy(Qt::NoFocus);
}

int Gauge::maxValue() const { return bar_->maximum(); }

// The maximum is at least 1, because QProgressBar shows a 0 to 0 range as a busy indicator.
void Gauge::setMaxValue(int value) { bar_->setRange(0, value < 1 ? 1 : value); }

int Gauge::progress() const { return bar_->value(); }

void Gauge::setProgress(int value) { bar_->setValue(qBound(0, value, bar_->maximum())); }

} // namespace ui
