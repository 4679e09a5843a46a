#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

// Waits for the first window the module shows, saves a picture of it as PNG and closes it, which ends a
// modal show (or, for a modeless window, the application's event loop).
class WindowSnapshot : public QObject {
public:
    explicit WindowSnapshot(const QString& path, int timeoutMs = 60000);

    bool taken() const { return taken_; }
    QString error() const { return error_; }

private:
    void poll();
    static QWidget* shownWindow();

    QString path_;
    QTimer timer_;
    int remaining_;
    int settled_ = 0;
    bool taken_ = false;
    QString error_;
};
