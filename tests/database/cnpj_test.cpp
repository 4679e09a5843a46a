// CNPJ check digits (talmo_mat.cnpj).
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct CnpjCase {
    const char* cnpj; // nullptr: null
    const char* valido;
    friend std::ostream& operator<<(std::ostream& os, const CnpjCase& c) { return os << (c.cnpj ? c.cnpj : "(null)"); }
};

class CnpjCheck : public ::testing::TestWithParam<CnpjCase> { };

TEST_P(CnpjCheck, AnswersSOrN)
{
    tests::RawConnection conn;
    const CnpjCase c = GetParam();
    const QString cnpj = c.cnpj ? QString::fromUtf8(c.cnpj) : QString();
    EXPECT_EQ(conn.value("select talmo_mat.cnpj($1)", {cnpj}), c.valido) << (c.cnpj ? c.cnpj : "(null)");
}

INSTANTIATE_TEST_SUITE_P(Cases, CnpjCheck,
                         ::testing::Values(CnpjCase{"11.222.333/0001-81", "S"}, // formatted
                                           CnpjCase{"11222333000181", "S"},     // digits only
                                           CnpjCase{"24.567.890/0001-86", "S"},
                                           CnpjCase{"82.678.901/0001-00", "S"}, // both check digits 0
                                           CnpjCase{"11.222.333/0002-62", "S"}, // a branch
                                           CnpjCase{"11.222.333/0001-91", "N"}, // first check digit wrong
                                           CnpjCase{"11.222.333/0001-82", "N"}, // second check digit wrong
                                           CnpjCase{"11.222.333/0001-18", "N"}, // check digits swapped
                                           CnpjCase{"00.000.000/0000-00", "N"}, // one digit repeated
                                           CnpjCase{"99.999.999/9999-99", "N"}, // the empty edit mask
                                           CnpjCase{"1122233300018", "N"},      // 13 digits
                                           CnpjCase{"112223330001810", "N"},    // 15 digits
                                           CnpjCase{"11.222.333/0001-8A", "N"}, // a letter
                                           CnpjCase{"123.456.789-09", "N"},     // a CPF
                                           CnpjCase{"", "N"}, CnpjCase{nullptr, "N"}));

} // namespace
