/*
 * Turns a text into hexadecimal pairs and back with a running byte: each character is added to the
 * previous output byte, reduced by the modulus and combined by exclusive or with the next key
 * character. The first pair is the start byte, so decoding needs nothing but the text, the key and
 * the modulus. Both directions build the key through fullKey, which validates the settings first.
 * The settings come from built-in values, overlaid by an INI file where one exists.
 */
#include "frame/routines/text_scrambler.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/installation_settings.h"
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <stdexcept>

namespace frame {
namespace {

const char* const builtInFixedKey = "Qx7#Lm2!Rv9@Tb4$Hn6%Wd8&Kp3*Zs5+Fg1?Jc0~Ye7^Ua9";
constexpr int builtInModulus = 256;

[[noreturn]] void invalid(const QString& text) { throw std::invalid_argument(text.toStdString()); }

// Key characters must fit one byte: a code above 255 would push the result of the exclusive or
// past two hexadecimal digits and shift the pairs that follow.
bool isLatin1(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Cycles through the key, position 1 to its length.
class KeyCursor {
public:
    // Keeps a reference to the key, so the string must outlive the cursor.
    explicit KeyCursor(const QString& key)
        : key_(key)
    {
    }
    int next()
    {
        // A key of length 3 gives positions 1, 2, 3, 1 and so on. An empty key would read outside
        // the string; validate() rules that out by requiring a fixed part.
        position_ = position_ == key_.size() ? 1 : position_ + 1;
        return key_.at(position_ - 1).unicode();
    }

private:
    const QString& key_;
    qsizetype position_ = 0;
};

// Pads to two digits, 10 giving "0A", but does not cut a longer number, so the value must lie
// between 0 and 255.
QString hexByte(int value) { return QString::number(value, 16).toUpper().rightJustified(2, u'0'); }

int hexValue(const QString& text, qsizetype from, qsizetype count)
{
    const QString pair = text.mid(from, count);
    int value = 0;
    for (QChar c : pair) {
        const int digit = (c >= u'0' && c <= u'9')   ? c.unicode() - u'0'
                          : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
                          : (c >= u'a' && c <= u'f') ? c.unicode() - u'a' + 10
                                                     : -1;
        if (digit < 0 || pair.isEmpty())
            throw ConversionError(QStringLiteral("'%1' não é um valor hexadecimal válido").arg(pair));
        value = value * 16 + digit;
    }
    // An empty piece never enters the loop and is rejected here; this is how decoding an empty
    // text fails.
    if (pair.isEmpty())
        throw ConversionError(QStringLiteral("'' não é um valor hexadecimal válido"));
    return value;
}

// Reverses scrambleWithStart. With start 10 and first key character "B" (66), "0A09" gives 9 xor
// 66 = 75, and 75 - 10 = 65, the letter "A".
QString unscramble(const QString& texto, const QString& key, int modulus)
{
    int b = hexValue(texto, 0, 2);
    KeyCursor cursor(key);
    QString result;
    for (qsizetype at = 2; at < texto.size() - 1; at += 2) {
        const int v = hexValue(texto, at, 2);
        const int d = v ^ cursor.next();
        // Undoes the modulus when the sum wrapped: with b = 200 and code 100 under 256, d is 44,
        // and 44 - 200 + 256 = 100.
        int code = b < d ? d - b : d - b + modulus;
        // Under modulus 256, d equals b only for a character 0: the rule above would give 256.
        if (code == 256)
            code = 0;
        result += QChar(static_cast<char16_t>(code));
        // The chain continues with the scrambled byte as read, not with the decoded character.
        b = v;
    }
    return result;
}

QString fullKey(const QString& chave, const TextScramblerSettings& settings)
{
    settings.validate();
    if (!isLatin1(chave))
        invalid(QStringLiteral("A chave do embaralhador de texto aceita somente caracteres de código até 255."));
    return chave + settings.fixedKey;
}

} // namespace

TextScramblerSettings TextScramblerSettings::builtIn()
{
    return {QString::fromLatin1(builtInFixedKey), builtInModulus};
}

TextScramblerSettings TextScramblerSettings::fromFile(const QString& path)
{
    TextScramblerSettings settings = builtIn();
    if (!QFileInfo::exists(path))
        return settings;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("TextScrambler"));
    const QVariant key = file.value(QStringLiteral("FixedKey"));
    if (key.isValid()) {
        // QSettings reads an unquoted value with commas as a list, which is refused here rather
        // than joined back into a different key.
        if (key.typeId() != QMetaType::QString)
            invalid(QStringLiteral("%1: TextScrambler/FixedKey deve ser um texto entre aspas.").arg(path));
        settings.fixedKey = key.toString();
    }
    const QVariant modulus = file.value(QStringLiteral("Modulus"));
    if (modulus.isValid()) {
        bool ok = false;
        settings.modulus = modulus.toString().trimmed().toInt(&ok);
        if (!ok)
            invalid(QStringLiteral("%1: TextScrambler/Modulus deve ser um número.").arg(path));
    }
    // Checked after the overlay, so an unusable value in the file raises an error instead of
    // falling back to the built-in one.
    settings.validate();
    return settings;
}

QString TextScramblerSettings::installationFile() { return installationSettingsFile(); }

TextScramblerSettings TextScramblerSettings::installation()
{
    const QString path = installationFile();
    return path.isEmpty() ? builtIn() : fromFile(path);
}

void TextScramblerSettings::validate() const
{
    if (fixedKey.isEmpty() || !isLatin1(fixedKey))
        invalid(QStringLiteral("A parte fixa da chave do embaralhador de texto deve ter ao menos um caractere, "
                               "todos de código até 255."));
    if (modulus != 255 && modulus != 256)
        invalid(QStringLiteral("O módulo do embaralhador de texto deve ser 255 ou 256 (recebido %1).").arg(modulus));
}

QString scrambleWithStart(const QString& Texto, const QString& Chave, const TextScramblerSettings& settings, int start)
{
    const QString key = fullKey(Chave, settings);
    KeyCursor cursor(key);
    // Keeps the low byte only, so a start of 256 counts as 0.
    int b = start & 0xFF;
    QString result = hexByte(b);
    for (QChar c : Texto) {
        // The modulus is applied before the exclusive or, and unscramble relies on that order.
        // With b = 10, "A" (65) and key character 66, 75 xor 66 gives 9, written "09".
        b = ((b + c.unicode()) % settings.modulus) ^ cursor.next();
        result += hexByte(b);
    }
    return result;
}

QString CriptografaTexto(const QString& Acao, const QString& Texto, const QString& Chave)
{
    // The settings are loaded before Acao is looked at, so a bad settings file raises an error
    // even for an unknown mode.
    return CriptografaTexto(Acao, Texto, Chave, TextScramblerSettings::installation());
}

QString CriptografaTexto(const QString& Acao, const QString& Texto, const QString& Chave,
                         const TextScramblerSettings& settings)
{
    if (Acao == QStringLiteral("E"))
        return scrambleWithStart(Texto, Chave, settings, static_cast<int>(QRandomGenerator::global()->bounded(256)));
    if (Acao == QStringLiteral("D"))
        return unscramble(Texto, fullKey(Chave, settings), settings.modulus);
    return {};
}

} // namespace frame
