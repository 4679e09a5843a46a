// Server messages as the user sees them, from errors the server really raises.
#include "tests/database/cte_fixture.h"
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

namespace {

// The message is bound as a parameter, so its quotes and line breaks need no escaping. dual is not
// a built-in PostgreSQL table, so the database has to provide it.
QString translated(const RawConnection& conn, const QString& technical)
{
    return conn.value("select pkg_erro.mensagem_erro($1) mensagem from dual", {technical});
}

} // namespace

TEST(PkgErro, ConstraintMessagesComeFromTheMessageTable)
{
    RawConnection conn;
    // Also creates company 950, which the refused delete and the duplicate insert below rely on.
    tests::insertCte(conn, 1301, "D");

    const QString missingParent = conn.error("insert into talmo_fis.cte (id_cte, codigo_empresa) values (1302, 959)");
    // Makes sure the insert failed on the expected constraint before its translation is checked.
    ASSERT_TRUE(missingParent.contains("fk_cte_empresa")) << missingParent.toStdString();
    EXPECT_EQ(translated(conn, missingParent), "A empresa do CTe não está cadastrada.");

    // The same relation from the other side: the company is still used by CTe 1301, and the text
    // differs from that of a missing company.
    const QString referenced = conn.error("delete from talmo_fis.empresa where codigo_empresa = 950");
    ASSERT_FALSE(referenced.isEmpty());
    EXPECT_EQ(translated(conn, referenced), "A empresa não pode ser excluída: possui CTe.");

    const QString duplicate = conn.error("insert into talmo_fis.cte (id_cte, codigo_empresa) values (1301, 950)");
    EXPECT_EQ(translated(conn, duplicate), "Já existe um CTe com esta chave.");
}

TEST(PkgErro, OtherFailuresTakeTheTextOfTheirKind)
{
    RawConnection conn;
    EXPECT_EQ(translated(conn, conn.error("insert into talmo_fis.cte (id_cte) values (1303)")),
              "Campo obrigatório não informado: codigo_empresa.");
    // The limit in the text is the column's: situacao holds one character and 'AB' has two.
    EXPECT_EQ(translated(conn, conn.error("insert into talmo_fis.cte (id_cte, codigo_empresa, situacao) "
                                          "values (1304, 950, 'AB')")),
              "Texto maior que o permitido (1 caracteres).");
    // Both rows are in one statement and share code 951, so the clash needs no earlier row, and
    // the failed statement leaves neither behind.
    EXPECT_EQ(translated(conn, conn.error("insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome) "
                                          "values (951, 951, 'A'), (952, 951, 'B')")),
              "Já existe uma entidade com este código.");
    EXPECT_EQ(translated(conn, conn.error("select 'doze'::numeric")), "Número em formato inválido.");
}

TEST(PkgErro, RaisedTextsLoseTheServersFrame)
{
    RawConnection conn;
    tests::insertCte(conn, 1305, "A", 1);
    const QString raised = conn.error("delete from talmo_fis.cte where id_cte = 1305");
    // Without a CONTEXT part in the raw text, the equality below would not show that the frame is
    // removed.
    ASSERT_TRUE(raised.contains("CONTEXT:")) << raised.toStdString();
    const QString expected = "O CTe nº 1305 (série 1) não pode ser excluído: sua situação é \"Autorizado\". "
                             "Somente um CTe em digitação pode ser excluído.";
    EXPECT_EQ(translated(conn, raised), expected);
    // For a raised text mensagem_pkg gives the same result as mensagem_erro.
    EXPECT_EQ(conn.value("select pkg_erro.mensagem_pkg($1)", {raised}), expected);
    // A fixed text in Oracle's form: the ORA-20001 prefix and the whole ORA-06512 line are
    // dropped.
    EXPECT_EQ(translated(conn, "ORA-20001: Limite de crédito excedido.\nORA-06512: at line 12"),
              "Limite de crédito excedido.");
    // With no text of its own for this failure, the server's wording is kept without its frame.
    // The expected text is English, so the test needs a server that reports in English.
    EXPECT_EQ(translated(conn, conn.error("select * from tabela_que_nao_existe")),
              "relation \"tabela_que_nao_existe\" does not exist");
}

TEST(PkgErro, NothingLeftGivesBlankOrNull)
{
    RawConnection conn;
    // The brackets make an empty result visible, and a null would make the whole expression null,
    // not "[]".
    EXPECT_EQ(conn.value("select '[' || pkg_erro.mensagem_pkg('ERROR:   ') || ']'"), "[]");
    // A null message stays null, unlike the blank text above.
    EXPECT_EQ(conn.value("select coalesce(pkg_erro.mensagem_erro(null), 'null')"), "null");
}
