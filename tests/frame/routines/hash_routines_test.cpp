/*
 * Checks the SHA-1 digest, its hexadecimal text and a radix-64 packing against published vectors
 * and Qt's own implementations. The digest is returned through a byte array and then turned into
 * hex; the last test packs that hex text, joining the three steps. Expected packings for longer
 * input come from Base64 text translated by a helper.
 */
#include "frame/routines/hash_routines.h"
#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace frame;

namespace {

// Hashes and converts in one step, checking on the way that the digest has SHA-1's fixed 20 bytes.
QString sha1Hex(const QString& text)
{
    QByteArray digest;
    CalculaSHA1(text, digest);
    EXPECT_EQ(digest.size(), 20);
    return SHA1ParaHex(digest);
}

// The radix-64 packing is the Base64 one with another alphabet: translate Base64 text.
QString fromBase64Alphabet(const QByteArray& base64)
{
    static const QByteArray base = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // A character is translated by its position: "Z" is at 25 in Base64 and gives "P", "g" at 32
    // gives "W", so "Zg==" becomes "PW". Padding is dropped.
    static const QByteArray ours = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    QString result;
    for (char c : base64)
        if (c != '=')
            result += QLatin1Char(ours.at(base.indexOf(c)));
    return result;
}

} // namespace

TEST(HashRoutines, Sha1OfTheRfc3174Vectors)
{
    // The lengths exercise the padding: 3 bytes fit in one 64-byte block, 56 bytes push the length
    // field into a second, and 640 bytes fill ten blocks exactly, so the padding needs a block of
    // its own.
    EXPECT_EQ(sha1Hex(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(sha1Hex(QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              QStringLiteral("84983e441c3bd26ebaae4aa1f95129e5e54670f1"));
    EXPECT_EQ(sha1Hex(QString(1000000, u'a')), QStringLiteral("34aa973cd4c4daa4f61eeb2bdbad27316534016f"));
    EXPECT_EQ(sha1Hex(QStringLiteral("01234567").repeated(80)),
              QStringLiteral("dea356a2cddd90c7a7ecedc5ebb563934f460452"));
    EXPECT_EQ(sha1Hex(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

TEST(HashRoutines, Sha1TakesEachCharacterAsOneByte)
{
    // "é" is the single byte E9, not its two UTF-8 bytes.
    QByteArray digest;
    CalculaSHA1(QStringLiteral("é"), digest);
    EXPECT_EQ(SHA1ParaHex(digest), SHA1ParaHex(QCryptographicHash::hash(QByteArray("\xE9"), QCryptographicHash::Sha1)));
    EXPECT_NE(SHA1ParaHex(digest),
              SHA1ParaHex(QCryptographicHash::hash(QByteArray("\xC3\xA9"), QCryptographicHash::Sha1)));
}

TEST(HashRoutines, HexIsLowerCaseHighNibbleFirst)
{
    EXPECT_EQ(SHA1ParaHex(QByteArray::fromHex("00ff0aa0")), QStringLiteral("00ff0aa0"));
    // The leading zero of 01 must be kept, or the text would no longer have two digits per byte.
    EXPECT_EQ(SHA1ParaHex(QByteArray("\x01\xAB", 2)), QStringLiteral("01ab"));
}

TEST(HashRoutines, Radix64OfTheRfc4648Vectors)
{
    // RFC 4648 Base64: "" "", "f" "Zg==", "fo" "Zm8=", "foo" "Zm9v", "foob" "Zm9vYg==", "fooba" "Zm9vYmE=",
    // "foobar" "Zm9vYmFy"; the same groups in this alphabet, without padding.
    EXPECT_EQ(CodificaRadix64(QString()), QString());
    // "f" is 01100110: the first six bits are 25, "P", and the remaining 10 padded to 100000 is
    // 32, "W". One, two or three bytes give two, three or four characters.
    EXPECT_EQ(CodificaRadix64(QStringLiteral("f")), QStringLiteral("PW"));
    EXPECT_EQ(CodificaRadix64(QStringLiteral("fo")), QStringLiteral("Pcy"));
    EXPECT_EQ(CodificaRadix64(QStringLiteral("foo")), QStringLiteral("Pczl"));
    EXPECT_EQ(CodificaRadix64(QStringLiteral("foob")), QStringLiteral("PczlOW"));
    EXPECT_EQ(CodificaRadix64(QStringLiteral("fooba")), QStringLiteral("PczlOc4"));
    EXPECT_EQ(CodificaRadix64(QStringLiteral("foobar")), QStringLiteral("PczlOc5o"));
}

TEST(HashRoutines, Radix64OfEveryByteValue)
{
    QString all;
    QByteArray bytes;
    // 256 values make 85 groups of three and one byte left over, so the run covers full groups and
    // an unfinished one.
    for (int code = 0; code < 256; ++code) {
        all += QChar(static_cast<char16_t>(code));
        bytes += static_cast<char>(code);
    }
    EXPECT_EQ(CodificaRadix64(all), fromBase64Alphabet(bytes.toBase64()));
    // One byte: six bits, then the remaining two shifted left.
    EXPECT_EQ(CodificaRadix64(QString(QChar(0xFF))), QStringLiteral("/m"));
    // A zero character is data and not the end of the text.
    EXPECT_EQ(CodificaRadix64(QString(QChar(0x00))), QStringLiteral("00"));
}

TEST(HashRoutines, Radix64OfASha1HexText)
{
    QByteArray digest;
    CalculaSHA1(QStringLiteral("1") + QStringLiteral("41171099999999999999570020000024631000000108"), digest);
    const QString hex = SHA1ParaHex(digest);
    const QString radix = CodificaRadix64(hex);
    // The 40 hex digits make 13 full groups, 52 characters, and one byte left over adds two.
    EXPECT_EQ(radix.size(), 54);
    EXPECT_EQ(radix, fromBase64Alphabet(hex.toLatin1().toBase64()));
}
