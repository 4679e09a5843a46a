/*
 * Translates a Delphi edit mask for Qt and converts between the text shown and the value stored.
 * The constructor parses the mask once into slots_, one entry per position shown, each either a
 * literal or a mask character with its case mode. The other methods walk that list: qtMask writes
 * it in Qt's syntax, format lays a value into it, value takes the typed characters out again, and
 * complete checks the required positions. Index i of slots_ is also index i of the shown text, so
 * both must advance together.
 */
#include "platform/ui/edit_mask.h"

namespace ui {

EditMask::EditMask(const QString& delphiMask)
    : source_(delphiMask)
{
    // Split "mask;save;blank" at the last two unescaped semicolons.
    QString mask = delphiMask;
    QStringList tail;
    // Works from the end: "00/00;1;_" first gives the tail "_", then "1", and leaves "00/00". With
    // a single part, as in "00/00;0", that part is the save flag.
    for (int k = 0; k < 2; ++k) {
        int at = -1;
        for (int i = mask.size() - 1; i >= 0; --i) {
            // A semicolon after a backslash belongs to the mask and does not split it.
            if (mask.at(i) == QLatin1Char(';') && (i == 0 || mask.at(i - 1) != QLatin1Char('\\'))) {
                at = i;
                break;
            }
        }
        if (at < 0)
            break;
        tail.prepend(mask.mid(at + 1));
        mask = mask.left(at);
    }
    // Only "0" turns the saving of literals off; any other text, even an empty one, turns it on.
    if (!tail.isEmpty())
        saveLiterals_ = tail.at(0).trimmed() != QLatin1String("0");
    if (tail.size() > 1 && !tail.at(1).isEmpty())
        blank_ = tail.at(1).at(0);

    // 1 is upper case, -1 lower case, 0 as typed; a mode holds for the positions after it until
    // the next switch.
    int caseMode = 0;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        // The escaped character becomes a literal. A backslash at the very end has nothing to
        // escape and is kept as a literal itself by the last branch.
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            slots_.push_back({true, mask.at(++i), 0});
        } else if (c == QLatin1Char('>')) {
            caseMode = 1;
        } else if (c == QLatin1Char('<')) {
            // "<>" ends case conversion, so it has to be tested before a lone "<".
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                caseMode = 0;
                ++i;
            } else {
                caseMode = -1;
            }
        } else if (c == QLatin1Char('!')) {
            // trim flag of the original editor: no effect on what is stored here
        } else if (c == QLatin1Char('_')) {
            slots_.push_back({true, QLatin1Char(' '), 0});
        } else if (QStringLiteral("09#LlAaCc").contains(c)) {
            slots_.push_back({false, c, caseMode});
        } else {
            slots_.push_back({true, c, 0});
        }
    }
}

bool EditMask::required(QChar m)
{
    return m == QLatin1Char('0') || m == QLatin1Char('L') || m == QLatin1Char('A') || m == QLatin1Char('C');
}

// C and c fall to the default and take any character.
bool EditMask::accepts(QChar m, QChar c)
{
    switch (m.toLatin1()) {
    case '0':
    case '9': return c.isDigit();
    case '#': return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'L':
    case 'l': return c.isLetter();
    case 'A':
    case 'a': return c.isLetterOrNumber();
    default: return true;
    }
}

QString EditMask::qtMask() const
{
    QString out;
    int mode = 0;
    for (const Slot& s : slots_) {
        if (s.literal) {
            // Characters with a meaning in a Qt mask are escaped, so that they show as themselves.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\").contains(s.ch))
                out += QLatin1Char('\\');
            out += s.ch;
            continue;
        }
        // A case switch is written only where the mode changes; "!" is Qt's sign for no
        // conversion. With blank "_", ">LL-000" becomes ">AA-999;_".
        if (s.caseMode != mode) {
            out += s.caseMode > 0 ? QLatin1Char('>') : s.caseMode < 0 ? QLatin1Char('<') : QLatin1Char('!');
            mode = s.caseMode;
        }
        // The digits swap meaning: "0" is a required digit in Delphi and "9" is in Qt. For
        // letters, Qt also uses upper case for required positions.
        switch (s.ch.toLatin1()) {
        case '0': out += QLatin1Char('9'); break;
        case '9': out += QLatin1Char('0'); break;
        case '#': out += QLatin1Char('#'); break;
        case 'L': out += QLatin1Char('A'); break;
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;
        default: out += QLatin1Char('x'); break;
        }
    }
    // An empty Qt mask means no mask, so the blank character is not appended alone.
    if (out.isEmpty())
        return {};
    return out + QLatin1Char(';') + blank_;
}

// With the mask "00/00", both "1234" and "12/34" give "12/34": a separator in the value is
// consumed at the literal when literals are saved, and otherwise skipped as a character the next
// digit cannot take. Characters left over at the end are dropped.
QString EditMask::format(const QString& value) const
{
    QString out;
    int v = 0;
    for (const Slot& s : slots_) {
        if (s.literal) {
            out += s.ch;
            // A value saved with its literals carries them in the same places.
            if (saveLiterals_ && v < value.size() && value.at(v) == s.ch)
                ++v;
            continue;
        }
        // Skip characters the position cannot take (stray separators of a value kept differently).
        while (v < value.size() && value.at(v) != QLatin1Char(' ') && !accepts(s.ch, value.at(v)))
            ++v;
        if (v < value.size()) {
            const QChar c = value.at(v++);
            // A space stands for a position left blank; consuming it keeps the characters after it
            // in their places.
            if (c == QLatin1Char(' ')) {
                out += blank_;
            } else {
                out += s.caseMode > 0 ? c.toUpper() : s.caseMode < 0 ? c.toLower() : c;
            }
        } else {
            out += blank_;
        }
    }
    return out;
}

// The inverse of format. With "00/00" and blank "_", the text "__/5_" gives two spaces, "/5" with
// literals saved, or two spaces and "5" without.
QString EditMask::value(const QString& shown) const
{
    QString out;
    bool typed = false;
    int end = 0; // length up to the last typed character: trailing blanks and literals are dropped
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        // Positions past the end of a short text count as blank.
        const QChar c = int(i) < shown.size() ? shown.at(int(i)) : blank_;
        if (s.literal) {
            if (saveLiterals_)
                out += s.ch;
            continue;
        }
        if (c == blank_ || c == QLatin1Char(' ')) {
            out += QLatin1Char(' ');
        } else {
            out += c;
            typed = true;
            end = int(out.size());
        }
    }
    // A mask with nothing typed stores an empty value, not its bare literals.
    if (!typed)
        return {};
    return out.left(end);
}

// Only required positions count: "12/__" is complete for "00/99" but not for "00/00". Whether a
// character fits its position is not checked here.
bool EditMask::complete(const QString& shown) const
{
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.literal || !required(s.ch))
            continue;
        const QChar c = int(i) < shown.size() ? shown.at(int(i)) : blank_;
        if (c == blank_ || c == QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace ui
