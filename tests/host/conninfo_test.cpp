// The host is a program, not a library: its connection-string unit is compiled into this test.
#include "host/conninfo.cpp"
#include <gtest/gtest.h>

TEST(HostConninfo, TheServerNameRowNeverCarriesThePassword)
{
    EXPECT_EQ(withoutPassword(QStringLiteral("host=/tmp/pg dbname=cte password=segredo user=maria")),
              QStringLiteral("user='maria' dbname='cte' host='/tmp/pg'"));
    EXPECT_EQ(withoutPassword(QStringLiteral("postgresql://maria:segredo@servidor:5433/cte")),
              QStringLiteral("user='maria' dbname='cte' host='servidor' port='5433'"));
    EXPECT_EQ(withoutPassword(QStringLiteral("dbname='cte demo' application_name='it\\'s'")),
              QStringLiteral("dbname='cte demo' application_name='it\\'s'"));
    EXPECT_EQ(withoutPassword(QStringLiteral("dbname=")), QString());
    EXPECT_EQ(withoutPassword(QStringLiteral("não é = uma conexão '")), QString());
}
