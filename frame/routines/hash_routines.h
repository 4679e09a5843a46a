#pragma once
#include <QByteArray>
#include <QString>

// SHA-1 and its printable forms, used for the technical-responsible hash of fiscal documents.
namespace frame {

// SHA-1 of the text, each character taken as one byte (Latin-1; the texts hashed are plain ASCII).
// Digest receives the 20 bytes.
void CalculaSHA1(const QString& Texto, QByteArray& Digest);

// The digest as lower-case hexadecimal, two digits per byte, high nibble first.
QString SHA1ParaHex(const QByteArray& Digest);

// Radix-64 form of the text: its characters (as Latin-1 bytes) packed 8 bits each into 6-bit groups,
// high bits first, written with the alphabet "0-9A-Za-z+/" (value 0 is "0"); a last partial group is
// left-aligned; no padding. This is not the Base64 alphabet.
QString CodificaRadix64(const QString& Texto);

} // namespace frame
