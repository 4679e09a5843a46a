#pragma once
// A pseudo-terminal pair standing in for a serial device: the program opens the slave's path as its port,
// the test writes what the device would send on the master side and reads the line settings back.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tests {

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0)
            path_ = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return !path_.isEmpty(); }
    QString slavePath() const { return path_; }
    // What the device sends, written whole on the master side.
    bool send(const QByteArray& data) const
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(master_, data.constData() + done, size_t(data.size() - done));
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // The line settings the program set on the slave.
    termios settings() const
    {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// Runs the event loop (what the device sent arrives through it) until ready() holds or the time is up.
template <class F>
bool runEventsUntil(F ready, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ready();
}

// Runs the event loop for a while: what was written arrives by itself before the next write.
inline void runEventsFor(int ms)
{
    runEventsUntil([] { return false; }, ms);
}

} // namespace tests
