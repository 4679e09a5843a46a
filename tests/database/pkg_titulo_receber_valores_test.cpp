// Server functions of receivable titles: open, settled, cancelled, fine, interest and updated values;
// index rates and the profit-or-loss value; the moved due date; accounts with children; the companies a
// user may see. Each test works in a transaction it rolls back.
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

namespace {

// Holds one connection whose transaction spans the whole test, so settings, rates and titles
// written by a test disappear at its end and the exact expected amounts do not depend on what was
// there before.
class TituloReceberValores : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.exec("begin");
        // Any existing settings are removed inside the transaction, so the row inserted next is
        // the one the functions read.
        conn.exec("delete from talmo.config_talmo");
        conn.exec("insert into talmo.config_talmo (moeda_nacional, moeda_estrangeira1, calculo_mora, calculo_multa) "
                  "values (1, 2, 'METODO_C', 'METODO_A')");
        conn.exec("insert into talmo_fin.indice (codigo_indice, descricao, cifra) values "
                  "(1, 'REAL', 'R$'), (2, 'DOLAR', 'US$'), (5, 'IGPM', null)");
        // The dollar has two rates four days apart, to test dates before, between and after them.
        // The 7.77 for index 1, the national currency, is a decoy: it would show up if the rate
        // table were read for it.
        conn.exec("insert into talmo_fin.cotacao_indice (codigo_indice, data_cotacao, valor) values "
                  "(2, timestamp '2024-03-01 00:00:00', 4.9500), (2, timestamp '2024-03-05 00:00:00', 5.1000), "
                  "(1, timestamp '2024-03-05 00:00:00', 7.7700)");
    }
    void TearDown() override { conn.exec("rollback"); }

    // A title of 1000.10 with 333.33 received, due on the date given.
    void titulo(int chave, const QString& vencimento) const
    {
        // The fine of 2 and the daily interest of 0.5 are bare numbers; the calculation methods in
        // config_talmo decide whether they act as percentages or as amounts.
        conn.exec("insert into talmo_fin.titulo_receber (sequencial_titulo_receber, valor, valor_recebido, abatimento, "
                  "multa, mora_diaria, data_vencimento) values ($1, 1000.10, 333.33, 0, 2, 0.5, $2::timestamp)",
                  {QString::number(chave), vencimento});
    }
    QString valor(const char* sql, const QStringList& params = {}) const
    {
        return conn.value(QString::fromUtf8(sql), params);
    }

    RawConnection conn;
};

} // namespace

TEST_F(TituloReceberValores, OpenIsValueLessSettledAndAbatementCancelledIsZeroUnknownTitlesGiveNull)
{
    titulo(1, QStringLiteral("2024-03-10"));
    // 1000.10 less 333.33 received and no abatement leaves 666.77.
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_aberto(1)"), "666.77");
    // The date asked for is earlier than the due date, and the amount received is still reported
    // in full.
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_liquidado(1, timestamp '2024-03-01 00:00:00', 1)"), "333.33");
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_cancelado(1)"), "0");
    // With nothing received, a null must count as zero: 1000.10 - 16.77 = 983.33. Without that,
    // the null would spread to the whole result.
    conn.exec(
        "update talmo_fin.titulo_receber set abatimento = 16.77, valor_recebido = null where sequencial_titulo_receber = 1");
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_aberto(1)"), "983.33");
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_liquidado(1, localtimestamp, 1)"), "0");
    for (const char* f :
         {"select pkg_titulo_receber.valor_aberto(99) is null", "select pkg_titulo_receber.valor_cancelado(99) is null",
          "select pkg_titulo_receber.valor_liquidado(99, localtimestamp, 1) is null"})
        EXPECT_EQ(valor(f), "t") << f;
}

TEST_F(TituloReceberValores, ChargesStartTheDayAfterTheDueDateAsTheSettingsStoreThem)
{
    // Due 10/03. METODO_C keeps the daily interest as a percentage; the fine of any other method is one too.
    titulo(1, QStringLiteral("2024-03-10"));
    // Charges are based on the full 1000.10, not on the open 666.77. Ten days of interest are
    // 1000.10 x 0.005 x 10 = 50.005, rounded to 50.01; rounding each day first would give 50.00.
    // The updated value is then 666.77 + 50.01 + 20.00 = 736.78. The time of day does not count:
    // 23:59 on the due date is still free of charges.
    const struct {
        const char* base;
        const char* mora;
        const char* multa;
        const char* atualizado;
    } casos[] = {
        {"2024-03-09 00:00:00", "0", "0", "666.77"},
        {"2024-03-10 23:59:00", "0", "0", "666.77"},
        {"2024-03-11 00:00:00", "5.00", "20.00", "691.77"},  // 1 day of 0.5% of 1000.10; 2% of 1000.10
        {"2024-03-20 08:00:00", "50.01", "20.00", "736.78"}, // 10 days
    };
    for (const auto& c : casos) {
        const QStringList p{QString::fromLatin1(c.base)};
        EXPECT_EQ(valor("select pkg_titulo_receber.valor_mora(1, $1::timestamp)", p), c.mora) << c.base;
        EXPECT_EQ(valor("select pkg_titulo_receber.valor_multa(1, $1::timestamp)", p), c.multa) << c.base;
        EXPECT_EQ(valor("select pkg_titulo_receber.valor_atualizado(1, $1::timestamp)", p), c.atualizado) << c.base;
    }
    // The two methods change places and are written in lower case, so the names must be matched
    // without regard to case. Both charges now become plain amounts.
    conn.exec("update talmo.config_talmo set calculo_mora = 'metodo_a', calculo_multa = 'metodo_c'");
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_mora(1, timestamp '2024-03-20 00:00:00')"), "5.00"); // 0.5 a day
    // The fine is the stored 2 itself, where the percentage reading gave 20.00.
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_multa(1, timestamp '2024-03-20 00:00:00')"), "2.00");
    // 666.77 open + 5.00 for ten days at 0.5 + 2.00 of fine = 673.77.
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_atualizado(1, timestamp '2024-03-20 00:00:00')"), "673.77");
    // Nothing open, no charges.
    conn.exec("update talmo_fin.titulo_receber set valor_recebido = 1000.10 where sequencial_titulo_receber = 1");
    // The title is still ten days overdue, but with 1000.10 received the open value is zero, and
    // that suppresses both the interest and the fine.
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_atualizado(1, timestamp '2024-03-20 00:00:00')"), "0.00");
}

TEST_F(TituloReceberValores, UpdatedWithoutADateIsAtToday)
{
    titulo(1, QStringLiteral("2000-01-01"));
    // The due date is set relative to the server's current date, so the expected sum holds on
    // whatever day the test runs.
    conn.exec(
        "update talmo_fin.titulo_receber set data_vencimento = current_date - 3 where sequencial_titulo_receber = 1");
    // Three days late: 3 x 0.5% of 1000.10 is 15.00 after rounding, and the 2% fine is 20.00. The
    // comparison is made by the server, so the answer is t.
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_atualizado(1) = 666.77 + 20.00 + 15.00"), "t");
    EXPECT_EQ(
        valor("select pkg_titulo_receber.valor_atualizado(1) = pkg_titulo_receber.valor_atualizado(1, localtimestamp)"),
        "t");
}

TEST_F(TituloReceberValores, IndexRateIsOneForTheNationalCurrencyElseTheLatestOnOrBeforeTheDate)
{
    // The casts give the text parameters their types, so a null index and a date without a rate
    // can both go through the same statement.
    const char* sql = "select talmo_fin.valor_indice($1::numeric, $2::timestamp)";
    EXPECT_EQ(conn.value(sql, {"1", "2024-03-01 00:00:00"}), "1"); // its rate table is not read
    // One second before the first rate there is nothing to use; the null arrives as empty text
    // rather than as a rate of zero.
    EXPECT_EQ(conn.value(sql, {"2", "2024-02-29 23:59:59"}), "");
    EXPECT_EQ(conn.value(sql, {"2", "2024-03-01 00:00:00"}), "4.950000");
    // 4 March has no rate of its own, so the one of 1 March still holds.
    EXPECT_EQ(conn.value(sql, {"2", "2024-03-04 18:00:00"}), "4.950000");
    EXPECT_EQ(conn.value(sql, {"2", "2024-03-05 10:00:00"}), "5.100000");
    // IGPM exists as an index but has no rates, which gives null just as a date that is too early
    // does.
    EXPECT_EQ(conn.value(sql, {"5", "2024-03-05 10:00:00"}), "");
    EXPECT_EQ(conn.value(sql, {QString(), "2024-03-05 10:00:00"}), "");
}

TEST_F(TituloReceberValores, ProfitOrLossValueIsItsAmountAtTheRateOfItsIndex)
{
    titulo(1, QStringLiteral("2024-03-10"));
    // The amount is kept in index 2, the dollar, so it has to be multiplied by that index's rate
    // on the date asked for.
    conn.exec("update talmo_fin.titulo_receber set valor_lucro_perda = 200.00, codigo_indice_lucro_perda = 2");
    // The latest rate on 6 March is the 5.10 of the 5th: 200.00 x 5.100000 = 1020.00000000. The
    // product is not rounded; its eight decimals are the two of the amount plus the six of the
    // rate.
    EXPECT_EQ(valor("select talmo_fin.valor_titulo_lucro_perda(1, timestamp '2024-03-06 00:00:00')"), "1020.00000000");
    // No dollar rate exists by 1 February, so the value is null and not zero.
    EXPECT_EQ(valor("select talmo_fin.valor_titulo_lucro_perda(1, timestamp '2024-02-01 00:00:00') is null"), "t");
}

TEST_F(TituloReceberValores, WeekendDueDatesMoveToMondayOnlyWhereTheCompanyAsks)
{
    conn.exec(
        "insert into talmo_fis.empresa (codigo_empresa, razao_social) values (71, 'PRORROGA'), (72, 'NAO PRORROGA')");
    conn.exec(
        "insert into talmo_fin.parametros (codigo_empresa, prorroga_vencimento_fim_semana) values (71, 1), (72, 0)");
    // Company 71 asks for the move, 72 has it switched off and 73 has no parameters row, which
    // must behave like switched off. A null date stands for a title without a due date and stays
    // null.
    const struct {
        const char* empresa;
        const char* data;
        const char* esperado;
    } casos[] = {
        {"71", "2024-03-09 00:00:00", "2024-03-11 00:00:00"}, // Saturday
        {"71", "2024-03-10 00:00:00", "2024-03-11 00:00:00"}, // Sunday
        {"71", "2024-03-08 00:00:00", "2024-03-08 00:00:00"}, // Friday
        {"71", "2024-03-11 00:00:00", "2024-03-11 00:00:00"}, // Monday
        {"72", "2024-03-09 00:00:00", "2024-03-09 00:00:00"},
        {"73", "2024-03-09 00:00:00", "2024-03-09 00:00:00"}, // no parameters
        {"71", nullptr, ""},
    };
    // A null pointer in the table becomes a null QString, which binds SQL null; an empty but
    // non-null string would fail the cast to timestamp.
    for (const auto& c : casos)
        EXPECT_EQ(conn.value("select pkg_financeiro.vencimento_prorrogado($1::numeric, $2::timestamp)",
                             {QString::fromLatin1(c.empresa), c.data ? QString::fromLatin1(c.data) : QString()}),
                  QString::fromLatin1(c.esperado))
            << c.empresa << " " << (c.data ? c.data : "null");
}

TEST_F(TituloReceberValores, AnAccountWithAccountsBelowItHasChildren)
{
    // A chain of three levels: 10 is the parent of 11, and 11 of 12. The middle account shows that
    // having a parent does not matter, only having an account below.
    conn.exec("insert into talmo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, codigo_conta_pai) "
              "values (10, 1, 3, null), (11, 1, 31, 10), (12, 1, 311, 11)");
    EXPECT_EQ(valor("select pkg_conta_contabil.possui_filhos(10)"), "1");
    EXPECT_EQ(valor("select pkg_conta_contabil.possui_filhos(11)"), "1");
    EXPECT_EQ(valor("select pkg_conta_contabil.possui_filhos(12)"), "0");
    // An unknown account answers 0, not null.
    EXPECT_EQ(valor("select pkg_conta_contabil.possui_filhos(99)"), "0");
}

TEST_F(TituloReceberValores, PermittedCompaniesAreThoseOfTheUsersRow)
{
    conn.exec("insert into talmo_fis.empresa (codigo_empresa, razao_social) values (81, 'A'), (82, 'B'), (83, 'C')");
    // No employee row matches the login yet, so none of the three companies is visible. The range
    // 81 to 83 keeps other companies in the database out of the count.
    EXPECT_EQ(valor("select count(*) from talmo.empresas_permitidas where codigo_empresa between 81 and 83"), "0");
    // The username is stored in upper case here, so the view has to find the login without regard
    // to case.
    conn.exec("insert into talmo_rh.funcionario (codigo_funcionario, nome, username, acesso_todas_empresas) "
              "values (9801, 'X', upper(session_user::text), 0)");
    conn.exec(
        "insert into talmo_rh.funcionario_empresa (codigo_funcionario, codigo_empresa) values (9801, 81), (9801, 83)");
    EXPECT_EQ(
        valor("select string_agg(codigo_empresa::text, ',' order by codigo_empresa) from talmo.empresas_permitidas "
              "where codigo_empresa between 81 and 83"),
        "81,83");
    // The flag opens company 82 too, which has no row in funcionario_empresa.
    conn.exec("update talmo_rh.funcionario set acesso_todas_empresas = 1 where codigo_funcionario = 9801");
    EXPECT_EQ(valor("select count(*) from talmo.empresas_permitidas where codigo_empresa between 81 and 83"), "3");
}

TEST_F(TituloReceberValores, TheValuesOfARowAtHandAreThoseByKey)
{
    // what a list computes from the row it read (no second read of the title) against the functions by key
    titulo(1, QStringLiteral("2024-03-10"));
    // An abatement and a foreign index give every comparison a non-trivial input; with index 2,
    // the rate depends on the base date.
    conn.exec("update talmo_fin.titulo_receber set abatimento = 16.77, codigo_indice = 2 where sequencial_titulo_receber = 1");
    // concat_ws leaves out null arguments, so a comparison that came out null would shorten the
    // line of t's and fail the test. The index rate may itself be null, hence IS NOT DISTINCT
    // FROM, which treats two nulls as equal. The left join on true keeps the title's row when
    // config_talmo is empty, with c then null.
    const char* sql =
        "select concat_ws(' ', pkg_titulo_receber.valor_aberto_linha(t) = pkg_titulo_receber.valor_aberto(1),"
        " pkg_titulo_receber.valor_multa_linha(t, $1::timestamp, c) = pkg_titulo_receber.valor_multa(1, $1::timestamp),"
        " pkg_titulo_receber.valor_mora_linha(t, $1::timestamp, c) = pkg_titulo_receber.valor_mora(1, $1::timestamp),"
        " pkg_titulo_receber.valor_atualizado_linha(t, $1::timestamp, c) = pkg_titulo_receber.valor_atualizado(1, $1::timestamp),"
        " pkg_titulo_receber.valor_liquidado_linha(t, $1::timestamp, 1) = pkg_titulo_receber.valor_liquidado(1, $1::timestamp, 1),"
        " pkg_titulo_receber.valor_cancelado_linha(t) = pkg_titulo_receber.valor_cancelado(1),"
        " talmo_fin.valor_indice(t.codigo_indice, $1::timestamp, c) IS NOT DISTINCT FROM talmo_fin.valor_indice(t.codigo_indice, $1::timestamp),"
        " talmo_fin.valor_indice(1, $1::timestamp, c) = talmo_fin.valor_indice(1, $1::timestamp))"
        "  from talmo_fin.titulo_receber t left join talmo.config_talmo c on true where t.sequencial_titulo_receber = 1";
    const char* todas = "t t t t t t t t";
    for (const char* metodos : {"calculo_mora = 'METODO_C', calculo_multa = 'METODO_A'",
                                "calculo_mora = 'metodo_a', calculo_multa = 'metodo_c'"}) {
        // Both readings of fine and interest are compared, percentage and plain amount, each
        // before, on and after the due date.
        conn.exec(QStringLiteral("update talmo.config_talmo set %1").arg(QLatin1String(metodos)));
        for (const char* base : {"2024-03-04 00:00:00", "2024-03-10 23:59:00", "2024-03-11 00:00:00", "2024-03-20 08:00:00"})
            EXPECT_EQ(conn.value(sql, {QString::fromLatin1(base)}), todas) << metodos << " " << base;
    }
    // without a configuration row the rates and charges read as the functions by key read them
    conn.exec("delete from talmo.config_talmo");
    // c is null now, so the row functions have to cope with missing settings in the same way as
    // the functions that look the settings up themselves.
    EXPECT_EQ(conn.value(sql, {QStringLiteral("2024-03-20 08:00:00")}), todas);
    // a row that is not there (a list's outer join) gives null, as an unknown key does
    EXPECT_EQ(valor("select pkg_titulo_receber.valor_atualizado_linha(null::talmo_fin.titulo_receber, localtimestamp, null)"
                    " is null and pkg_titulo_receber.valor_aberto_linha(null::talmo_fin.titulo_receber) is null"),
              "t");
}
