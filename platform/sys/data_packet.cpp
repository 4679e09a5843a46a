/*
 * Splits incoming bytes into framed packets with a small state machine held in buffer_ and
 * inPacket_. Bytes enter through feed(), called directly or by the attached port's received
 * signal, and leave as packet or overflow signals. Changing a frame string, the limit or the port
 * resets the state, so bytes gathered under the old settings are dropped.
 */
#include "platform/sys/data_packet.h"
#include "platform/sys/serial_port.h"

namespace sys {

DataPacketSplitter::DataPacketSplitter(QObject* parent)
    : QObject(parent)
{
}

void DataPacketSplitter::setStartString(const QByteArray& start)
{
    start_ = start;
    reset();
}

void DataPacketSplitter::setStopString(const QByteArray& stop)
{
    stop_ = stop;
    reset();
}

void DataPacketSplitter::setMaxBufferSize(int size)
{
    maxSize_ = size < 1 ? 1 : size;
    reset();
}

void DataPacketSplitter::attach(SerialPort* port)
{
    if (source_)
        disconnect(source_);
    source_ = {};
    reset();
    if (port)
        source_ = connect(port, &SerialPort::received, this, &DataPacketSplitter::feed);
}

void DataPacketSplitter::reset()
{
    buffer_.clear();
    inPacket_ = false;
}

void DataPacketSplitter::feed(const QByteArray& data)
{
    buffer_.append(data);
    for (;;) {
        if (!inPacket_) {
            if (start_.isEmpty()) {
                inPacket_ = true;
            } else {
                const qsizetype at = buffer_.indexOf(start_);
                if (at < 0) {
                    // keep only what may be the beginning of a start string
                    buffer_ = buffer_.right(qMin<qsizetype>(buffer_.size(), start_.size() - 1));
                    return;
                }
                buffer_.remove(0, at + start_.size());
                inPacket_ = true;
            }
        }
        if (stop_.isEmpty()) {
            if (!buffer_.isEmpty()) {
                const QByteArray p = buffer_.left(maxSize_);
                buffer_.clear();
                emit packet(p);
            }
            return;
        }
        const qsizetype end = buffer_.indexOf(stop_);
        if (end >= 0 && end <= maxSize_) {
            // The state is settled before the signal goes out, so a directly connected slot that
            // calls reset() or feed() finds it consistent. The loop then looks for further packets
            // in the same data.
            const QByteArray p = buffer_.left(end);
            buffer_.remove(0, end + stop_.size());
            inPacket_ = false;
            emit packet(p);
            continue;
        }
        // the stop string may still be arriving: its first bytes do not count against the limit
        const qsizetype content = end >= 0 ? end : qMax<qsizetype>(0, buffer_.size() - (stop_.size() - 1));
        if (content > maxSize_) {
            const QByteArray dropped = buffer_.left(maxSize_ + 1);
            // If the stop string was found, scanning resumes behind it; otherwise it resumes right
            // after the dropped bytes, where a new start string may lie.
            const QByteArray rest = end >= 0 ? buffer_.mid(end + stop_.size()) : buffer_.mid(maxSize_ + 1);
            buffer_.clear();
            inPacket_ = false;
            emit overflow(dropped);
            if (rest.isEmpty())
                return;
            buffer_ = rest;
            continue;
        }
        return;
    }
}

} // namespace sys
