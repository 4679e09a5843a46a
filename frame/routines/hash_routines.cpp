/*
 * Stateless conversions from text to a SHA-1 digest, from a digest to hexadecimal, and from text
 * to radix-64.
 */
#include "frame/routines/hash_routines.h"
#include <QCryptographicHash>

namespace frame {

void CalculaSHA1(const QString& Texto, QByteArray& Digest)
{
    Digest = QCryptographicHash::hash(Texto.toLatin1(), QCryptographicHash::Sha1);
}

QString SHA1ParaHex(const QByteArray& Digest) { return QString::fromLatin1(Digest.toHex()); }

// For example "A" is 01000001: its first six bits 010000 are 16, "G", and the left-over 01 moved
// left by 4 is 16 again, so the result is "GG".
QString CodificaRadix64(const QString& Texto)
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    QString result;
    quint32 accumulator = 0;
    int bits = 0;
    for (const char byte : Texto.toLatin1()) {
        accumulator = (accumulator << 8) | static_cast<quint8>(byte);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            result += QLatin1Char(alphabet[accumulator >> bits]);
            // Drops the bits just written; at most 4 wait for the next byte, which keeps the index
            // below 64.
            accumulator &= (1u << bits) - 1;
        }
    }
    if (bits > 0)
        result += QLatin1Char(alphabet[accumulator << (6 - bits)]);
    return result;
}

} // namespace frame
