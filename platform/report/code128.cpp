/*
 * Turns text into the bar and space widths of a Code 128 symbol. symbols chooses a start set,
 * walks through the text switching between sets A, B and C, and ends with the check symbol; widths
 * adds the stop symbol and expands each value through the pattern table. The current set has to
 * change together with the switch symbol written out, because one value means different characters
 * in different sets.
 */
#include "platform/report/code128.h"

namespace report {

namespace {

// Indexed by symbol value; each digit is an element's width in modules, bar first. The stop
// symbol, the last entry, has seven elements instead of six because it closes with a bar.
const char* const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum Set { A, B, C };
// Indexed by Set, so the order follows A, B, C.
constexpr int kStart[3] = {103, 104, 105};
// Switch symbols share the range of data values: 99 is the digit pair 99 in set C but a switch to
// set C in the other two.
constexpr int kCodeA = 101, kCodeB = 100, kCodeC = 99, kStop = 106;

int digitRun(const QString& t, int i)
{
    int n = 0;
    while (i + n < t.size() && t[i + n].isDigit() && t[i + n].unicode() < 128)
        ++n;
    return n;
}

// Set for the characters from position i that are not coded as set C.
Set letterSet(const QString& t, int i)
{
    // Sets A and B both hold characters 32 to 95, so the first character outside that range
    // decides; if there is none, B is used.
    for (int j = i; j < t.size(); ++j) {
        const ushort u = t[j].unicode();
        if (u < 32)
            return A;
        if (u >= 96)
            return B;
    }
    return B;
}

// Expects a character the set contains. A tab (9) in set A is 73, and a lower-case a (97) in set B
// is 65.
int valueIn(Set s, ushort u)
{
    if (s == A)
        return u < 32 ? u + 64 : u - 32;
    return u - 32;
}

} // namespace

std::vector<int> Code128::symbols(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 127)
            return {};
    std::vector<int> out;
    Set set;
    int i = 0;
    const int lead = digitRun(text, 0);
    // Starting in set C pays off for 12 or 1234A; 123 starts in a letter set because one digit
    // would be left over after a single pair.
    if ((lead == text.size() && lead >= 2 && lead % 2 == 0) || lead >= 4) {
        set = C;
    } else {
        set = letterSet(text, 0);
    }
    out.push_back(kStart[set]);
    while (i < text.size()) {
        const int run = digitRun(text, i);
        if (set == C) {
            if (run >= 2) {
                out.push_back(text.mid(i, 2).toInt());
                i += 2;
                continue;
            }
            set = letterSet(text, i);
            out.push_back(set == A ? kCodeA : kCodeB);
            // No character is consumed here; the next pass codes it in the new set.
            continue;
        }
        // Switch to set C for a run of digits long enough to gain: 4 at the end of the text, 6 inside it; an
        // odd run keeps its first digit in the current set.
        const bool atEnd = i + run == text.size();
        // The switch costs one symbol, and inside the text a second one to return. A final 1234
        // takes 3 symbols instead of 4, while the same run in the middle would take 4 either way.
        if (run >= (atEnd ? 4 : 6)) {
            if (run % 2 == 1) {
                out.push_back(valueIn(set, text[i].unicode()));
                ++i;
            }
            set = C;
            out.push_back(kCodeC);
            continue;
        }
        const ushort u = text[i].unicode();
        // Runs before the character is coded, since valueIn does not check that the set contains
        // it.
        if (set == B && u < 32) {
            set = A;
            out.push_back(kCodeA);
        } else if (set == A && u >= 96) {
            set = B;
            out.push_back(kCodeB);
        }
        out.push_back(valueIn(set, u));
        ++i;
    }
    // The start symbol counts once and each later symbol is weighted by its position. For 1234
    // that is 105 + 12 * 1 + 34 * 2 = 185, and 185 % 103 = 82.
    int sum = out[0];
    for (size_t k = 1; k < out.size(); ++k)
        sum += out[k] * int(k);
    out.push_back(sum % 103);
    return out;
}

std::vector<int> Code128::widths(const QString& text)
{
    std::vector<int> sym = symbols(text);
    if (sym.empty())
        return {};
    // Added after the check symbol is computed, because the stop is not part of the sum.
    sym.push_back(kStop);
    std::vector<int> out;
    for (int s : sym)
        for (const char* p = kPatterns[s]; *p; ++p)
            out.push_back(*p - '0');
    return out;
}

} // namespace report
