/*
 * A timer polls every 100 ms for a visible window and restarts the settling count whenever none is
 * found. The third poll in a row with one saves the picture; running out of time without one exits
 * the application with code 1. Either way the timer stops, so only one attempt is made.
 */
#include "host/window_snapshot.h"
#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace {
constexpr int kInterval = 100;
} // namespace

WindowSnapshot::WindowSnapshot(const QString& path, int timeoutMs)
    : path_(path)
    , remaining_(timeoutMs)
{
    timer_.setInterval(kInterval);
    connect(&timer_, &QTimer::timeout, this, &WindowSnapshot::poll);
    timer_.start();
}

QWidget* WindowSnapshot::shownWindow()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    // Reached only without a modal or active window; popups and tool windows are passed over.
    QWidget* last = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            last = w;
    return last;
}

void WindowSnapshot::poll()
{
    remaining_ -= kInterval;
    QWidget* window = shownWindow();
    if (!window) {
        settled_ = 0;
        if (remaining_ <= 0) {
            timer_.stop();
            error_ = QStringLiteral("no window was shown");
            QApplication::exit(1);
        }
        return;
    }
    // Let the window finish its first layout and paint.
    if (++settled_ < 3)
        return;
    timer_.stop();
    if (window->grab().save(path_, "PNG"))
        taken_ = true;
    else
        error_ = QStringLiteral("cannot write %1").arg(path_);
    window->close();
}
