#pragma once
// A serial port over QSerialPort: the line settings, open and close, the bytes that arrive and an
// "opened" signal for a connection lamp. DTR and RTS are kept off; a port without modem lines (a
// pseudo-terminal) opens all the same.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

namespace sys {

struct SerialSettings {
    enum class StopBits { One, OneAndHalf, Two };
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class FlowControl { None, Hardware, Software };

    QString portName; // a device path ("/dev/ttyS1") or a name under /dev
    int baudRate = 2400;
    int dataBits = 7; // 5 to 8
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;

    bool operator==(const SerialSettings&) const = default;
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    const SerialSettings& settings() const { return settings_; }
    // Applied when the port opens (the line takes what the device supports: a pseudo-terminal keeps eight
    // data bits without parity) and at once to an open port, where a setting the device refuses gives false
    // with the reason in error.
    bool setSettings(const SerialSettings& settings, QString* error = nullptr);

    // False with the reason in error (in Portuguese) when the port cannot be opened with the settings.
    bool open(QString* error = nullptr);
    void close();
    bool isOpen() const;
    // The bytes written; -1 when the port is closed or the write failed.
    qint64 write(const QByteArray& data);

signals:
    void opened(bool open);
    void received(const QByteArray& data);

private:
    void modemLinesOff();
    QSerialPort* port_;
    SerialSettings settings_;
};

} // namespace sys
