/*
 * Declares a control that forwards its maximum and progress to a progress bar.
 */
#pragma once
#include "platform/ui/control.h"

class QProgressBar;

namespace ui {

// A progress gauge from 0 to maxValue.
class Gauge : public Control {
public:
    Gauge(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::Other; }

    int maxValue() const;
    void setMaxValue(int value);
    int progress() const;
    void setProgress(int value);
    // The sum is clamped by setProgress: 95 plus 10 stops at 100 when the maximum is 100.
    void addProgress(int step) { setProgress(progress() + step); }

private:
    QProgressBar* bar_;
};

} // namespace ui
