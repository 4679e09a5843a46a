/*
 * Wraps a QSerialPort behind the application's own settings type and signals. Settings are stored
 * first and reach the device in open, or at once if the port is already open. Incoming bytes are
 * passed on through received, and opened reports both opening and closing, including the close
 * that follows the loss of the device.
 */
#include "platform/sys/serial_port.h"
#include <QSerialPort>

namespace sys {

namespace {

// In this and the next two functions the last case leaves the switch, so a value outside the
// enumeration gets the same result as that case.
QSerialPort::StopBits serialStopBits(SerialSettings::StopBits s)
{
    switch (s) {
    case SerialSettings::StopBits::One:
        return QSerialPort::OneStop;
    case SerialSettings::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case SerialSettings::StopBits::Two:
        break;
    }
    return QSerialPort::TwoStop;
}

QSerialPort::Parity serialParity(SerialSettings::Parity p)
{
    switch (p) {
    case SerialSettings::Parity::None:
        return QSerialPort::NoParity;
    case SerialSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case SerialSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case SerialSettings::Parity::Mark:
        return QSerialPort::MarkParity;
    case SerialSettings::Parity::Space:
        break;
    }
    return QSerialPort::SpaceParity;
}

QSerialPort::FlowControl serialFlow(SerialSettings::FlowControl f)
{
    switch (f) {
    case SerialSettings::FlowControl::None:
        return QSerialPort::NoFlowControl;
    case SerialSettings::FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case SerialSettings::FlowControl::Software:
        break;
    }
    return QSerialPort::SoftwareControl;
}

} // namespace

SerialPort::SerialPort(QObject* parent)
    : QObject(parent)
    , port_(new QSerialPort(this))
{
    // Takes everything that is buffered, so one signal may carry part of a message or several; the
    // receiver has to find the boundaries.
    connect(port_, &QSerialPort::readyRead, this, [this] {
        const QByteArray data = port_->readAll();
        if (!data.isEmpty())
            emit received(data);
    });
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // a device that goes away closes the port
        if (e == QSerialPort::ResourceError && port_->isOpen())
            close();
    });
}

// Closes the port directly and not through close(), so opened(false) is not emitted during
// destruction.
SerialPort::~SerialPort()
{
    if (port_->isOpen())
        port_->close();
}

// On a closed port this only stores the settings, to be applied by open. On an open one it
// compares old and new, stops at the first value the device refuses and returns false. A changed
// portName does not move an open port; open reads it the next time.
bool SerialPort::setSettings(const SerialSettings& settings, QString* error)
{
    const SerialSettings before = settings_;
    settings_ = settings;
    if (!port_->isOpen())
        return true;
    // an open port changes what changed
    bool ok = true;
    if (ok && settings.baudRate != before.baudRate)
        ok = port_->setBaudRate(settings.baudRate);
    // Clamped to the range the cast can represent: 9 becomes 8 and 4 becomes 5.
    if (ok && settings.dataBits != before.dataBits)
        ok = port_->setDataBits(QSerialPort::DataBits(qBound(5, settings.dataBits, 8)));
    if (ok && settings.stopBits != before.stopBits)
        ok = port_->setStopBits(serialStopBits(settings.stopBits));
    if (ok && settings.parity != before.parity)
        ok = port_->setParity(serialParity(settings.parity));
    if (ok && settings.flowControl != before.flowControl) {
        ok = port_->setFlowControl(serialFlow(settings.flowControl));
        // Changing the flow control also changes who drives the request-to-send line. settings_
        // already holds the new mode, which modemLinesOff reads.
        modemLinesOff();
    }
    if (!ok && error)
        *error = QStringLiteral("Configuração recusada pela porta %1: %2").arg(settings.portName, port_->errorString());
    // Only after the message has been built, since clearing also resets the error text.
    port_->clearError();
    return ok;
}

// Drops the request-to-send and data-terminal-ready lines. Under hardware flow control the driver
// runs request-to-send itself, so it is left alone.
void SerialPort::modemLinesOff()
{
    // a port without modem lines (a pseudo-terminal) refuses, which changes nothing
    if (settings_.flowControl != SerialSettings::FlowControl::Hardware)
        port_->setRequestToSend(false);
    port_->setDataTerminalReady(false);
    port_->clearError();
}

bool SerialPort::open(QString* error)
{
    // An open port counts as success: nothing is applied again and opened is not emitted.
    if (port_->isOpen())
        return true;
    if (settings_.portName.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nenhuma porta serial foi informada.");
        return false;
    }
    port_->setPortName(settings_.portName);
    // set before opening: the line takes what the device supports
    port_->setBaudRate(settings_.baudRate);
    port_->setDataBits(QSerialPort::DataBits(qBound(5, settings_.dataBits, 8)));
    port_->setStopBits(serialStopBits(settings_.stopBits));
    port_->setParity(serialParity(settings_.parity));
    port_->setFlowControl(serialFlow(settings_.flowControl));
    if (!port_->open(QIODevice::ReadWrite)) {
        if (error)
            *error = QStringLiteral("Não foi possível abrir a porta %1: %2").arg(settings_.portName, port_->errorString());
        port_->clearError();
        return false;
    }
    // The lines can be set only on an open port, so this follows open; it comes before the signal,
    // so listeners find the lines already off.
    modemLinesOff();
    emit opened(true);
    return true;
}

void SerialPort::close()
{
    // Returning early here keeps a repeated close from emitting opened(false) twice.
    if (!port_->isOpen())
        return;
    port_->close();
    emit opened(false);
}

bool SerialPort::isOpen() const { return port_->isOpen(); }

// Returns -1 on a closed port. Otherwise the count is of bytes accepted into the buffer, which Qt
// sends later from the event loop, so it does not show that the device has received them.
qint64 SerialPort::write(const QByteArray& data)
{
    if (!port_->isOpen())
        return -1;
    return port_->write(data);
}

} // namespace sys
