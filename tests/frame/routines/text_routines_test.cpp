/*
 * Fixes the results of small text helpers that take their input as arguments and return a new
 * value. The cases concentrate on the edges: empty texts, counts of zero or less, positions
 * outside the text, and which characters are trimmed or dropped. No test sets up shared state, so
 * their order does not matter. Positions and months are counted from 1.
 */
#include "frame/routines/text_routines.h"
#include <gtest/gtest.h>

using namespace frame;

TEST(TextRoutines, SomenteNumerosKeepsOnlyAsciiDigits)
{
    EXPECT_EQ(SomenteNumeros(QStringLiteral("12.345.678/0001-90 x")), QStringLiteral("12345678000190"));
    // The first digit here is an Arabic-Indic three. Unicode classes it as a digit, but only 0 to
    // 9 are kept.
    EXPECT_EQ(SomenteNumeros(QStringLiteral("IE: ٣4")), QStringLiteral("4"));
    // A null QString compares equal to an empty one, so these checks do not tell the two apart.
    EXPECT_EQ(SomenteNumeros(QStringLiteral("abc")), QString());
}

TEST(TextRoutines, LeftPaddingCountsTheUntrimmedLength)
{
    // espacos and zeros are the results for the same input padded with blanks and with zeros.
    struct Case {
        const char* texto;
        int largura;
        const char* espacos;
        const char* zeros;
    };
    // Because the padding is counted before trimming, the result can be shorter than the width:
    // the text of four characters with width 6 gets two pad characters and ends up four long. A
    // text longer than the width is neither padded nor cut.
    const Case cases[] = {
        {"ab", 5, "   ab", "000ab"},
        {" ab ", 6, "  ab", "00ab"}, // 6 - 4 pad characters, then the trimmed text
        {"abcdef", 3, "abcdef", "abcdef"},
        {"12", 0, "12", "12"},
        {"\tab", 5, "  \tab", "00\tab"}, // only blanks are trimmed
        {"", 3, "   ", "000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EspacosEsquerda(QString::fromUtf8(c.texto), c.largura), QString::fromUtf8(c.espacos)) << c.texto;
        EXPECT_EQ(ZerosEsquerda(QString::fromUtf8(c.texto), c.largura), QString::fromUtf8(c.zeros)) << c.texto;
    }
}

TEST(TextRoutines, ReplicaAndTroca)
{
    EXPECT_EQ(ReplicaTexto(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    // A count of zero or less gives an empty text and no error.
    EXPECT_EQ(ReplicaTexto(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(ReplicaTexto(QStringLiteral("ab"), -2), QString());
    EXPECT_EQ(TrocaCaractere(QStringLiteral("1.234.5"), u'.', u','), QStringLiteral("1,234,5"));
}

TEST(TextRoutines, RemoveTrechoIgnoresThePartOutsideTheText)
{
    const QString t = QStringLiteral("abcdef");
    // Position 2 with length 3 takes out b, c and d.
    EXPECT_EQ(RemoveTrecho(t, 2, 3), QStringLiteral("aef"));
    EXPECT_EQ(RemoveTrecho(t, 5, 10), QStringLiteral("abcd"));
    // The range covers positions 0 and 1, and only position 1 exists, so a single character goes.
    EXPECT_EQ(RemoveTrecho(t, 0, 2), QStringLiteral("bcdef"));
    // A start past the end, like a length of zero or less below, leaves the text as it was.
    EXPECT_EQ(RemoveTrecho(t, 7, 1), t);
    EXPECT_EQ(RemoveTrecho(t, 3, 0), t);
    EXPECT_EQ(RemoveTrecho(t, 3, -1), t);
}

TEST(TextRoutines, SubstituiTextoGoesOnAfterTheReplacedPart)
{
    // The first two letters become b and the search resumes at the third, which alone no longer
    // matches.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")), QStringLiteral("ba"));
    // The inserted text is not searched again.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("xax"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("xaax"));
    // The search respects case, so the capital A stays.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("Aa"), QStringLiteral("a"), QStringLiteral("-")), QStringLiteral("A-"));
    // An empty search text matches nothing; the text comes back unchanged.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("abc"), QString(), QStringLiteral("-")), QStringLiteral("abc"));
}

TEST(TextRoutines, JuntaLinhasTrimsAndJoinsEveryKindOfLineBreak)
{
    // Each line is trimmed first, and CR LF counts as one break, so exactly one blank joins the
    // two words.
    EXPECT_EQ(JuntaLinhas(QStringLiteral("   um  \r\ndois")), QStringLiteral("um dois"));
    // A lone CR and a lone LF are breaks as well, and the break at the end leaves no trailing
    // blank.
    EXPECT_EQ(JuntaLinhas(QStringLiteral("a\rb\nc\r\n")), QStringLiteral("a b c"));
    EXPECT_EQ(JuntaLinhas(QStringLiteral("a\n\nb")), QStringLiteral("a  b")); // an empty line adds one blank
    // Tabs are trimmed here, unlike in the padding functions above.
    EXPECT_EQ(JuntaLinhas(QStringLiteral("\t x \t")), QStringLiteral("x"));
    EXPECT_EQ(JuntaLinhas(QString()), QString());
}

TEST(TextRoutines, DivideTextoKeepsEmptyPiecesAndDropsLineBreaks)
{
    // Two separators in a row and one at the end each produce an empty piece, giving five pieces.
    EXPECT_EQ(DivideTexto(QStringLiteral("a|b||c|"), QStringLiteral("|")), (QStringList{"a", "b", "", "c", ""}));
    // Each character of the second argument is a separator by itself; the two are not searched as
    // a pair.
    EXPECT_EQ(DivideTexto(QStringLiteral("1;2,3"), QStringLiteral(";,")), (QStringList{"1", "2", "3"}));
    // Breaks vanish without a blank in their place, so c and d grow together.
    EXPECT_EQ(DivideTexto(QStringLiteral("ab\r\n|c\nd"), QStringLiteral("|")), (QStringList{"ab", "cd"}));
    EXPECT_EQ(DivideTexto(QStringLiteral("abc"), QStringLiteral("|")), (QStringList{"abc"}));
    EXPECT_TRUE(DivideTexto(QString(), QStringLiteral("|")).isEmpty());
    // A text of nothing but breaks gives an empty list, the same as an empty text, and not a list
    // with one empty piece.
    EXPECT_TRUE(DivideTexto(QStringLiteral("\r\n"), QStringLiteral("|")).isEmpty());
}

TEST(TextRoutines, RemoveCaracteresEspeciais)
{
    // The cedilla letters go in both cases, together with the punctuation and the angle brackets,
    // while blanks and the accented vowels stay.
    EXPECT_EQ(RemoveCaracteresEspeciais(QStringLiteral("Ação!: <a>?Ç é")), QStringLiteral("Aão a é"));
}

TEST(TextRoutines, NomeMes)
{
    // Months start at 1 and the list at 0, hence the index mes - 1 below.
    const QStringList nomes{"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                            "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    for (int mes = 1; mes <= 12; ++mes)
        EXPECT_EQ(NomeMes(mes), nomes.at(mes - 1));
    // Months outside 1 to 12 give an empty text, not an error.
    EXPECT_EQ(NomeMes(0), QString());
    EXPECT_EQ(NomeMes(13), QString());
}
