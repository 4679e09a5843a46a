#include "tests/support/test_database.h"
#include <gtest/gtest.h>

TEST(CreateDb, OrafceIsOnTheSearchPath)
{
    EXPECT_EQ(tests::queryValue("select dummy from dual"), "X");
    EXPECT_EQ(tests::queryValue("select nvl(null::text, 'a')"), "a");
}
