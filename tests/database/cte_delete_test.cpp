// Deleting a CTe: one still being typed goes with its detail rows; one the tax authority holds stays.
#include "tests/database/cte_fixture.h"
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>
#include <ostream>

using tests::RawConnection;

namespace {

// One row of the table: the state a CTe is inserted in and what deleting it must give. Each row
// has an id of its own, so a CTe that a refused delete leaves behind cannot clash with the next
// row's insert.
struct DeleteCase {
    int idCte;
    const char* situacao; // nullptr: null
    int fechado;
    const char* caption; // nullptr: the delete succeeds
    // GoogleTest prints the parameter of a failing case through this operator, found by
    // argument-dependent lookup. The null check is needed because streaming a null char pointer is
    // undefined; case 1103 prints "(null) fechado 0".
    friend std::ostream& operator<<(std::ostream& os, const DeleteCase& c)
    {
        return os << (c.situacao ? c.situacao : "(null)") << " fechado " << c.fechado;
    }
};

class CteDelete : public ::testing::TestWithParam<DeleteCase> { };

TEST_P(CteDelete, FollowsTheSituation)
{
    RawConnection conn;
    const DeleteCase c = GetParam();
    tests::insertCte(conn, c.idCte, c.situacao ? QString::fromLatin1(c.situacao) : QString(), c.fechado);
    // One row in each of the six detail tables. Asserted before the delete, so that a later count
    // of 0 means the rows went and not that they were never there.
    ASSERT_EQ(tests::detailRows(conn, c.idCte), 6);

    // The error text is kept instead of ending the test, because the row counts below matter after
    // a refusal as well. An empty text means the delete went through.
    const QString err = conn.error("delete from talmo_fis.cte where id_cte = $1::bigint", {QString::number(c.idCte)});
    const QString left =
        conn.value("select count(*) from talmo_fis.cte where id_cte = $1::bigint", {QString::number(c.idCte)});
    if (!c.caption) {
        EXPECT_EQ(err, "");
        EXPECT_EQ(left, "0");
        EXPECT_EQ(tests::detailRows(conn, c.idCte), 0);
    } else {
        // The fixture stores the id as document number too and uses series 1, so case 1104 expects
        // "O CTe nº 1104 (série 1)".
        EXPECT_TRUE(err.contains(QString("O CTe nº %1 (série 1) não pode ser excluído: sua situação é \"%2\". "
                                         "Somente um CTe em digitação pode ser excluído.")
                                     .arg(c.idCte)
                                     .arg(QString::fromUtf8(c.caption))))
            << err.toStdString();
        EXPECT_EQ(left, "1");
        EXPECT_EQ(tests::detailRows(conn, c.idCte), 6);
    }
}

// D and null are deleted, and 1102 shows that fechado 1 does not prevent it; the other letters are
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, CteDelete,
                         ::testing::Values(DeleteCase{1101, "D", 0, nullptr},
                                           DeleteCase{1102, "D", 1, nullptr},     // released for emission, not yet sent
                                           DeleteCase{1103, nullptr, 0, nullptr}, // no situation: typing
                                           DeleteCase{1104, "A", 1, "Autorizado"},
                                           DeleteCase{1105, "C", 1, "Cancelado"}, DeleteCase{1106, "G", 1, "Denegado"},
                                           DeleteCase{1107, "P", 1, "Processamento"}));

} // namespace

TEST(CteRecord, ServerFillsSpeciesCreationDateAndFlagsOfANewRow)
{
    RawConnection conn;
    conn.exec("insert into talmo_fis.empresa (codigo_empresa, razao_social) values (950, 'TRANSPORTES TESTE') "
              "on conflict do nothing");
    // Only the key and the company are given, so the other values read back were filled by the
    // server. currval below belongs to the session, so both statements need the same connection.
    conn.exec("insert into talmo_fis.cte (id_cte, codigo_empresa) values (nextval('talmo_fis.sq_cte'), 950)");
    const auto row = conn.row("select especie, data_criacao::date = current_date hoje, fechado, icms_base_zero, "
                              "forma_calculo_difal, usuario_criacao = session_user usuario "
                              "from talmo_fis.cte where id_cte = currval('talmo_fis.sq_cte')");
    EXPECT_EQ(row.value("especie"), "CTe");
    EXPECT_EQ(row.value("hoje"), "t");
    EXPECT_EQ(row.value("fechado"), "0");
    EXPECT_EQ(row.value("icms_base_zero"), "0");
    EXPECT_EQ(row.value("forma_calculo_difal"), "U");
    EXPECT_EQ(row.value("usuario"), "t");
}
