#pragma once
#include "platform/ui/component.h"
#include <QObject>
#include <functional>

class QTimer;

namespace ui {

// A repeating timer of a window; onTimer runs through the dispatcher while the timer is enabled.
class Timer : public QObject, public Component {
public:
    Timer(Form* form, const QString& name, int intervalMs = 1000);
    ControlKind kind() const override { return ControlKind::Timer; }
    QString name() const override { return objectName(); }

    int interval() const;
    void setInterval(int ms);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    std::function<void()> onTimer;

private:
    QTimer* timer_;
    bool enabled_ = false;
};

} // namespace ui
