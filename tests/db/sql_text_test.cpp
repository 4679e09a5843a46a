#include "platform/db/sql_text.h"
#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char16_t* raw;
    QStringList lines;
};

class SqlLines : public ::testing::TestWithParam<LinesCase> { };

TEST_P(SqlLines, RawTextBecomesTheStatementsLines)
{
    const LinesCase& c = GetParam();
    EXPECT_EQ(db::sqlLines(c.raw), c.lines);
    EXPECT_EQ(db::sqlText(c.raw), c.lines.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SqlLines,
    ::testing::Values(
        // indented with the code: the closing line's blanks come off, relative indentation stays
        LinesCase{u"\n    SELECT a,\n           b\n      FROM t\n    /* Clausula WHERE */\n    ",
                  {"SELECT a,", "       b", "  FROM t", "/* Clausula WHERE */"}},
        // an empty line inside stays; a line indented less than the closing one loses only its blanks
        LinesCase{u"\n    SELECT 1\n\n  FROM dual\n    ", {"SELECT 1", "", "FROM dual"}},
        // flush left, closing delimiter at the end of the last line: nothing to take off
        LinesCase{u"SELECT 1\n  FROM dual", {"SELECT 1", "  FROM dual"}},
        // line ends written as CR LF
        LinesCase{u"\r\n  SELECT 1\r\n    FROM dual\r\n  ", {"SELECT 1", "  FROM dual"}},
        // quoted text keeps its inner blanks
        LinesCase{u"\n  SELECT '  x  ' \"Código\"\n  ", {"SELECT '  x  ' \"Código\""}}));

} // namespace
