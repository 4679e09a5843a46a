// Title routines: instalment numbers of receivable titles, due-date releases of payable titles.
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

namespace {

// One call of the formatting function and its expected text. A null pointer in parcela stands for
// a title without an instalment, which differs from an empty string.
struct NumberCase {
    const char* numero;
    const char* parcela; // nullptr: null
    const char* separador;
    const char* formato;
    const char* esperado;
};

class TituloReceberNumber : public ::testing::TestWithParam<NumberCase> { };

TEST_P(TituloReceberNumber, JoinsNumberSeparatorAndInstalment)
{
    RawConnection conn;
    const NumberCase c = GetParam();
    // A missing instalment is passed as a null QString, which binds SQL null; empty text could not
    // be cast to numeric.
    EXPECT_EQ(conn.value("select pkg_titulo_receber.formatanumerotituloreceber(1, $1, $2::numeric, $3, $4) retorno "
                         "from dual",
                         {QString::fromLatin1(c.numero), c.parcela ? QString::fromLatin1(c.parcela) : QString(),
                          QString::fromLatin1(c.separador), QString::fromLatin1(c.formato)}),
              QString::fromLatin1(c.esperado));
}

// The format sets the padding: 2 with 00 gives 02, and 12 with 000 gives 012. Blanks around the
// number are trimmed. An empty format leaves the 3 as it is, and a null instalment drops the
// separator too, so 1004 stands alone.
INSTANTIATE_TEST_SUITE_P(Cases, TituloReceberNumber,
                         ::testing::Values(NumberCase{"1004", "2", "/", "00", "1004/02"},
                                           NumberCase{" 1004 ", "12", "-", "000", "1004-012"},
                                           NumberCase{"P", "3", "", "", "P3"},
                                           NumberCase{"1004", nullptr, "/", "00", "1004"}));

} // namespace

TEST(PkgTituloPagar, ReleaseAnswersForTheTitleDueDateAndUser)
{
    RawConnection conn;
    // The first release names a user; the second has a null user, which opens it to anyone.
    conn.exec("insert into talmo_fin.liberacao_vencimento_pagar (id_liberacao_vencimento, codigo_empresa, "
              "codigo_fornecedor, numero_titulo, data_vencimento, usuario_liberado) values "
              "(1, 1, 500, 'NF-77', timestamp '2024-03-05 00:00:00', 'MARIA'), "
              "(2, 1, 500, 'NF-78', timestamp '2024-03-06 00:00:00', null)");
    const char* sql = "select pkg_titulo_pagar.liberacaovencimentopagar($1::numeric, $2::numeric, $3, $4, "
                      "$5::timestamp) liberacao from talmo.dual";
    // User names match without regard to case, and 14:30 shows that just the day of the due date
    // counts.
    EXPECT_EQ(conn.value(sql, {"1", "500", "NF-77", "maria", "2024-03-05 14:30:00"}), "1");
    // From here each call changes one argument of the matching one: the user, the due date, then
    // the company. One mismatch is enough for 0.
    EXPECT_EQ(conn.value(sql, {"1", "500", "NF-77", "JOSE", "2024-03-05 00:00:00"}), "0");
    EXPECT_EQ(conn.value(sql, {"1", "500", "NF-77", "MARIA", "2024-03-04 00:00:00"}), "0");
    EXPECT_EQ(conn.value(sql, {"2", "500", "NF-77", "MARIA", "2024-03-05 00:00:00"}), "0");
    // JOSE is accepted because the release for NF-78 names nobody.
    EXPECT_EQ(conn.value(sql, {"1", "500", "NF-78", "JOSE", "2024-03-06 00:00:00"}), "1");
}
