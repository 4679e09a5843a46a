#pragma once
#include <QString>

// The program's own reversible text scrambler (mode "E" and "D" of CriptografaTexto). It only makes a
// stored text unreadable at a glance: the scrambled form carries no protection, since anyone with the program
// reverses it. The bank-slip approval snapshot is stored through it.
namespace frame {

// The two values that fix the scrambled form: the key part appended to the caller's key, and the modulus.
// A text scrambled under one pair of values reads back only under the same pair, so an installation changes
// them only before any text was stored. The built-in values are the defaults.
struct TextScramblerSettings {
    QString fixedKey;  // Latin-1 characters, not empty
    int modulus = 256; // 255 or 256: every scrambled value fits two hexadecimal digits and reads back

    static TextScramblerSettings builtIn();
    // Keys FixedKey and Modulus of the section [TextScrambler] of an INI file (write FixedKey between double
    // quotes when it holds commas); what the file does not give keeps the built-in value. Raises
    // std::invalid_argument for a value that is not usable.
    static TextScramblerSettings fromFile(const QString& path);
    // The installation's settings file: $CTE_INSTALLATION_SETTINGS when set, else "installation.ini" in the
    // host program's folder. A missing file gives the built-in values.
    static QString installationFile();
    static TextScramblerSettings installation();

    // Raises std::invalid_argument when the values cannot scramble and read back.
    void validate() const;
};

// Acao "E": a random start byte as two upper-case hexadecimal digits, then one byte per character of Texto;
// "D": the text back from that form. Any other Acao (also lower case) gives an empty text. The key is Chave
// followed by the fixed key part. With modulus 256 every character with a code from 0 to
// 255 comes back (1 to 254 with modulus 255); a character above U+00FF does not. A text for "D" that is not
// hexadecimal raises ConversionError. The first form reads the installation's settings.
QString CriptografaTexto(const QString& Acao, const QString& Texto, const QString& Chave);
QString CriptografaTexto(const QString& Acao, const QString& Texto, const QString& Chave,
                         const TextScramblerSettings& settings);

// Mode "E" with the given start value (0 to 255) in place of the random one.
QString scrambleWithStart(const QString& Texto, const QString& Chave, const TextScramblerSettings& settings, int start);

} // namespace frame
