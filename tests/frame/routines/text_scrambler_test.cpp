/*
 * Checks a reversible text scrambler against examples worked by hand, then by round trips. A start
 * byte opens the chain; each character code is added to the previous output byte under the modulus
 * and combined by xor with the next byte of the key, which is the caller's key followed by the
 * fixed key. The result is hexadecimal with the start in front, so reading back needs only the
 * same key and modulus. scrambleWithStart takes the start as an argument and is repeatable, while
 * CriptografaTexto with E picks one itself and with D reverses the chain. The fixed key and
 * modulus come from built-in values, an ini file or the installation file.
 */
#include "frame/routines/conversion_error.h"
#include "frame/routines/text_scrambler.h"
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace frame;

namespace {

TextScramblerSettings settings(const char* fixedKey, int modulus) { return {QString::fromLatin1(fixedKey), modulus}; }

// One character for each code from from to to, both included.
QString everyByte(int from, int to)
{
    QString text;
    for (int code = from; code <= to; ++code)
        text += QChar(static_cast<char16_t>(code));
    return text;
}

// Each call overwrites the same installation.ini, so a path returned earlier leads to the newest
// content.
QString writeScramblerIni(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

} // namespace

// Worked by hand: key K = "k" + "Z" (6B, 5A), start 3C, text "Hi!" (48 69 21).
//   (3C + 48) mod 256 = 84, 84 xor 6B = EF
//   (EF + 69) mod 256 = 58, 58 xor 5A = 02
//   (02 + 21) mod 256 = 23, 23 xor 6B = 48   (the key starts over)
// With modulus 255 the second step is (EF + 69) mod 255 = 59, 59 xor 5A = 03, then (03 + 21) = 24, 24 xor 6B = 4F.
TEST(TextScrambler, ScramblesAsWorkedByHand)
{
    EXPECT_EQ(scrambleWithStart(QStringLiteral("Hi!"), QStringLiteral("k"), settings("Z", 256), 0x3C),
              QStringLiteral("3CEF0248"));
    EXPECT_EQ(scrambleWithStart(QStringLiteral("Hi!"), QStringLiteral("k"), settings("Z", 255), 0x3C),
              QStringLiteral("3CEF034F"));
    // The caller's key comes first: with K = "Zk" the first step is 84 xor 5A = DE.
    EXPECT_TRUE(scrambleWithStart(QStringLiteral("H"), QStringLiteral("Z"), settings("k", 256), 0x3C)
                    .startsWith(QStringLiteral("3CDE")));
    // An empty text still yields the start, written with two digits.
    EXPECT_EQ(scrambleWithStart(QString(), QStringLiteral("k"), settings("Z", 256), 0x07), QStringLiteral("07"));
}

// Built-in values, empty caller key (as the bank-slip approval snapshot stores it), start 00, text "AB":
//   (00 + 41) = 41, 41 xor 51 ("Q") = 10;  (10 + 42) = 52, 52 xor 78 ("x") = 2A.
TEST(TextScrambler, BuiltInValuesGiveAStableForm)
{
    const TextScramblerSettings builtIn = TextScramblerSettings::builtIn();
    EXPECT_EQ(builtIn.fixedKey.size(), 47);
    EXPECT_EQ(builtIn.modulus, 256);
    EXPECT_EQ(scrambleWithStart(QStringLiteral("AB"), QString(), builtIn, 0x00), QStringLiteral("00102A"));
    // Reading back is given no start: it is taken from the first two digits of the scrambled text.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("D"), QStringLiteral("00102A"), QString(), builtIn),
              QStringLiteral("AB"));
}

TEST(TextScrambler, UnscramblesTheWorkedExample)
{
    const TextScramblerSettings s = settings("Z", 256);
    // The chain run backwards: EF xor 6B = 84, less 3C is 48, H. Next 02 xor 5A = 58, less EF is
    // negative, and adding 256 gives 69, i. Last 48 xor 6B = 23, less 02 is 21, the exclamation
    // mark.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("D"), QStringLiteral("3CEF0248"), QStringLiteral("k"), s),
              QStringLiteral("Hi!"));
    // Lower-case hex digits are accepted too, although scrambling writes capitals.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("D"), QStringLiteral("3cef0248"), QStringLiteral("k"), s),
              QStringLiteral("Hi!"));
    // A last lone digit is not read.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("D"), QStringLiteral("3CEF02481"), QStringLiteral("k"), s),
              QStringLiteral("Hi!"));
    // The modulus must match the one used for writing. For the second byte 59 less EF is -150 in
    // decimal; adding 255 gives 105, i, whereas 256 would give j.
    EXPECT_EQ(
        CriptografaTexto(QStringLiteral("D"), QStringLiteral("3CEF034F"), QStringLiteral("k"), settings("Z", 255)),
        QStringLiteral("Hi!"));
    // A start with nothing after it is valid and stands for an empty text.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("D"), QStringLiteral("07"), QStringLiteral("k"), s), QString());
}

TEST(TextScrambler, EveryByteValueComesBackFromEveryStart)
{
    const TextScramblerSettings builtIn = TextScramblerSettings::builtIn();
    const QString all = everyByte(0, 255);
    for (int start = 0; start < 256; ++start) {
        const QString scrambled = scrambleWithStart(all, QStringLiteral("chave"), builtIn, start);
        // Two digits for the start and two for each of the 256 characters.
        ASSERT_EQ(scrambled.size(), 2 + 2 * 256);
        ASSERT_EQ(CriptografaTexto(QStringLiteral("D"), scrambled, QStringLiteral("chave"), builtIn), all) << start;
    }
    // Modulus 255 carries the codes 1 to 254.
    const TextScramblerSettings m255 = settings("Z", 255);
    // Codes 0 and 255 leave the same remainder under modulus 255, so they could not be told apart
    // when reading back. That is why both are left out.
    const QString most = everyByte(1, 254);
    for (int start = 0; start < 256; ++start)
        ASSERT_EQ(
            CriptografaTexto(QStringLiteral("D"), scrambleWithStart(most, QString(), m255, start), QString(), m255),
            most)
            << start;
}

TEST(TextScrambler, RandomStartVariesAndReadsBack)
{
    const TextScramblerSettings builtIn = TextScramblerSettings::builtIn();
    // The accented letters are on purpose: each must still take a single byte, as the length check
    // below requires.
    const QString text = QStringLiteral("237|0001|12345-6|Observação do boleto");
    QSet<QString> starts;
    for (int i = 0; i < 40; ++i) {
        const QString scrambled = CriptografaTexto(QStringLiteral("E"), text, QString(), builtIn);
        EXPECT_EQ(scrambled.size(), 2 + 2 * text.size());
        EXPECT_EQ(scrambled, scrambled.toUpper());
        starts.insert(scrambled.left(2));
        // Reading back must work for whichever start was drawn in this pass.
        EXPECT_EQ(CriptografaTexto(QStringLiteral("D"), scrambled, QString(), builtIn), text);
    }
    // Two calls may draw the same start by chance, so the test asks only that 40 calls do not all
    // agree.
    EXPECT_GT(starts.size(), 1);
    // Another key does not read it back.
    const QString scrambled = CriptografaTexto(QStringLiteral("E"), text, QString(), builtIn);
    EXPECT_NE(CriptografaTexto(QStringLiteral("D"), scrambled, QStringLiteral("x"), builtIn), text);
}

TEST(TextScrambler, UnknownActionAndBadInput)
{
    const TextScramblerSettings builtIn = TextScramblerSettings::builtIn();
    // The action is case sensitive: a small e is as unknown as X, and the answer is an empty text,
    // not an error.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("e"), QStringLiteral("abc"), QString(), builtIn), QString());
    EXPECT_EQ(CriptografaTexto(QStringLiteral("X"), QStringLiteral("abc"), QString(), builtIn), QString());
    EXPECT_EQ(CriptografaTexto(QString(), QStringLiteral("abc"), QString(), builtIn), QString());
    // ConversionError is for scrambled text that cannot be read: bad digits after the start, a bad
    // start, or no start at all.
    EXPECT_THROW(CriptografaTexto(QStringLiteral("D"), QStringLiteral("3CZZ"), QString(), builtIn), ConversionError);
    EXPECT_THROW(CriptografaTexto(QStringLiteral("D"), QStringLiteral("G0"), QString(), builtIn), ConversionError);
    EXPECT_THROW(CriptografaTexto(QStringLiteral("D"), QString(), QString(), builtIn), ConversionError);
    // The euro sign has a code above 255 and does not fit in one key byte. Bad keys and settings
    // raise invalid_argument instead of ConversionError.
    EXPECT_THROW(CriptografaTexto(QStringLiteral("E"), QStringLiteral("a"), QStringLiteral("€"), builtIn),
                 std::invalid_argument);
    EXPECT_THROW(CriptografaTexto(QStringLiteral("E"), QStringLiteral("a"), QString(), settings("Z", 128)),
                 std::invalid_argument);
    // The caller's key may be empty, as in the calls above, but the fixed key may not. With both
    // empty there would be no byte to combine with.
    EXPECT_THROW(CriptografaTexto(QStringLiteral("E"), QStringLiteral("a"), QString(), settings("", 256)),
                 std::invalid_argument);
}

TEST(TextScrambler, SettingsFileOverridesTheBuiltInValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TextScramblerSettings fromFile =
        TextScramblerSettings::fromFile(writeScramblerIni(dir, "[TextScrambler]\nFixedKey=\"Z\"\nModulus=255\n"));
    EXPECT_EQ(fromFile.fixedKey, QStringLiteral("Z"));
    EXPECT_EQ(fromFile.modulus, 255);
    EXPECT_EQ(scrambleWithStart(QStringLiteral("Hi!"), QStringLiteral("k"), fromFile, 0x3C),
              QStringLiteral("3CEF034F"));

    const TextScramblerSettings onlyModulus =
        TextScramblerSettings::fromFile(writeScramblerIni(dir, "[TextScrambler]\nModulus=255\n"));
    // Each value is overridden by itself, so a key missing from the file keeps its built-in value.
    EXPECT_EQ(onlyModulus.fixedKey, TextScramblerSettings::builtIn().fixedKey);
    EXPECT_EQ(onlyModulus.modulus, 255);

    // Within quotes the comma and semicolon belong to the key. The same kind of value without
    // quotes is refused further down and not cut short.
    EXPECT_EQ(TextScramblerSettings::fromFile(writeScramblerIni(dir, "[TextScrambler]\nFixedKey=\"a,b;c\"\n")).fixedKey,
              QStringLiteral("a,b;c"));
    EXPECT_THROW(TextScramblerSettings::fromFile(writeScramblerIni(dir, "[TextScrambler]\nModulus=300\n")),
                 std::invalid_argument);
    EXPECT_THROW(TextScramblerSettings::fromFile(writeScramblerIni(dir, "[TextScrambler]\nModulus=abc\n")),
                 std::invalid_argument);
    EXPECT_THROW(TextScramblerSettings::fromFile(writeScramblerIni(dir, "[TextScrambler]\nFixedKey=a,b\n")),
                 std::invalid_argument);

    // A missing file is no error and gives the built-in values.
    const TextScramblerSettings missing = TextScramblerSettings::fromFile(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.fixedKey, TextScramblerSettings::builtIn().fixedKey);
    EXPECT_EQ(missing.modulus, 256);
}

TEST(TextScrambler, InstallationFileIsNamedByTheEnvironment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeScramblerIni(dir, "[TextScrambler]\nFixedKey=\"Z\"\nModulus=256\n");
    const QByteArray previous = qgetenv("CTE_INSTALLATION_SETTINGS");
    qputenv("CTE_INSTALLATION_SETTINGS", path.toLocal8Bit());
    const QString scrambled =
        scrambleWithStart(QStringLiteral("Hi!"), QStringLiteral("k"), TextScramblerSettings::installation(), 0x3C);
    // Without a settings argument CriptografaTexto uses the installation file. The worked example
    // reads back correctly only with the fixed key Z from that ini.
    const QString read = CriptografaTexto(QStringLiteral("D"), QStringLiteral("3CEF0248"), QStringLiteral("k"));
    // The variable is pointed at a missing file and not removed, since without it the reader would
    // turn to an installation.ini beside the executable.
    qputenv("CTE_INSTALLATION_SETTINGS", QByteArray(dir.filePath(QStringLiteral("none.ini")).toLocal8Bit()));
    // The changed variable takes effect at once, so installation() must not keep the values from
    // the first call.
    const TextScramblerSettings absent = TextScramblerSettings::installation();
    // isNull separates a variable that was not set from one set to an empty text. The restore
    // comes before the expectations, so the results are held in locals until then.
    if (previous.isNull())
        qunsetenv("CTE_INSTALLATION_SETTINGS");
    else
        qputenv("CTE_INSTALLATION_SETTINGS", previous);
    EXPECT_EQ(scrambled, QStringLiteral("3CEF0248"));
    EXPECT_EQ(read, QStringLiteral("Hi!"));
    EXPECT_EQ(absent.fixedKey, TextScramblerSettings::builtIn().fixedKey);
}
