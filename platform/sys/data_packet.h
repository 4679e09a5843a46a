#pragma once
// Cuts a byte stream into packets framed by a start and a stop string; a packet is delivered without
// them. Bytes before a start string are dropped. A packet that grows past the buffer limit without its
// stop string is dropped whole (the buffer never grows past the limit) and the next start string begins
// again.
#include <QByteArray>
#include <QObject>

namespace sys {

class SerialPort;

class DataPacketSplitter : public QObject {
    Q_OBJECT
public:
    explicit DataPacketSplitter(QObject* parent = nullptr);

    QByteArray startString() const { return start_; }
    // Empty: every byte belongs to a packet.
    void setStartString(const QByteArray& start);
    QByteArray stopString() const { return stop_; }
    // Empty: what arrived so far is delivered after each piece of data.
    void setStopString(const QByteArray& stop);
    int maxBufferSize() const { return maxSize_; }
    void setMaxBufferSize(int size);

    // Takes the bytes that the port receives (one port at a time; nullptr: none).
    void attach(SerialPort* port);
    void feed(const QByteArray& data);
    // Drops what is buffered.
    void reset();

signals:
    void packet(const QByteArray& data);
    // A packet dropped at the buffer limit (its bytes so far).
    void overflow(const QByteArray& dropped);

private:
    QByteArray start_;
    QByteArray stop_;
    QByteArray buffer_;
    bool inPacket_ = false;
    int maxSize_ = 1024;
    QMetaObject::Connection source_;
};

} // namespace sys
