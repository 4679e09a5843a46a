// The titles the database generates for a CTe and the credit of the clients that pay for CTe. Each test works
// in a transaction it rolls back.
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

namespace {

// GoogleTest builds a new fixture object for each test, so each has its own connection and
// transaction and can insert the same fixed ids again.
class CteTitulos : public ::testing::Test {
protected:
    // "begin" has to come first; rows inserted before it would be committed at once and outlast
    // the rollback.
    void SetUp() override
    {
        conn.exec("begin");
        // Parents come before the rows that name them. The data differ on purpose: company 961 has
        // index 1 and a commitment, 962 has index 5 and none; entity 976 has no client; client
        // 8972 has a zero limit and 8973 a null one. The expected titles carry species 962, whose
        // code '9' is below '10' as a number but sorts after it as text.
        for (
            const char* sql :
            {"INSERT INTO talmo_fin.indice (codigo_indice, descricao) VALUES (1, 'REAL'), (5, 'IGPM')",
             "INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, codigo_indice) VALUES "
             "(961, 'MATRIZ', 1), (962, 'FILIAL', 5)",
             "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (961, 961, 'TRANSPORTADORA'), "
             "(971, 6971, 'REMETENTE'), (972, 6972, 'EXPEDIDOR'), (973, 6973, 'RECEBEDOR'), "
             "(974, 6974, 'DESTINATARIO'), (975, 6975, 'TOMADOR'), (976, 6976, 'SEM CLIENTE')",
             "INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, limite_credito) VALUES "
             "(8971, 971, 1000.00), (8972, 972, 0), (8973, 973, NULL), (8974, 974, 500.00), (8975, 975, 2000.00)",
             "INSERT INTO talmo_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) VALUES "
             "(961, '10', 'DEZ'), (962, '9', 'NOVE')",
             "INSERT INTO talmo_fin.parametros (codigo_empresa, codigo_empenho_cte) VALUES (961, 3101), (962, NULL)",
             "INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, empresa_local_receber) VALUES "
             "(961, 'NA MATRIZ', NULL), (962, 'NA FILIAL', 962)"})
            conn.exec(QString::fromUtf8(sql));
    }
    // Runs even when a failed ASSERT ends the test early, so the rows go in that case too.
    void TearDown() override { conn.exec("rollback"); }

    // CTe 1234 of company 961 whose sender pays 300.00 (the columns given replace the defaults).
    void cte(int id, const QString& extra = {}) const
    {
        conn.exec(
            QStringLiteral(
                "INSERT INTO talmo_fis.cte (id_cte, codigo_empresa, emitente_id_entidade, numero_documento, serie, "
                "id_categoria_cte, tomador_papel, remetente_id_entidade, expedidor_id_entidade, "
                "recebedor_id_entidade, destinatario_id_entidade, tomador_id_entidade, "
                "valor_prestacao_servico_total, data_emissao) VALUES (%1, 961, 961, 1234, 1, 961, 0, 971, 972, "
                "973, 974, 975, 300.00, current_date)")
                .arg(id));
        // extra is a SET list put into the statement as text, for example "tomador_papel = 1". It
        // must not contain a %1 of its own, because the second arg() would fill that marker
        // instead of %2.
        if (!extra.isEmpty())
            conn.exec(QStringLiteral("UPDATE talmo_fis.cte SET %1 WHERE id_cte = %2").arg(extra).arg(id));
    }
    // Returns the error text, empty when the call succeeds. After an error PostgreSQL refuses
    // further statements in the transaction until a rollback, so a test that expects a failure
    // sets a savepoint first.
    QString gera(int id) const { return conn.error(QStringLiteral("CALL pkg_cte.gerar_titulos(%1)").arg(id)); }
    // The CTe's titles through their link rows: company/client/species/commitment/number/value/index.
    QString titulos(int id) const
    {
        // string_agg gives null when the CTe has no titles, which the tests compare as "". Several
        // titles would be joined by commas in key order, so an expected text without a comma also
        // proves that there is just one. A title with a null among these columns makes its piece
        // null and drops out of the list.
        return conn.value(
            QStringLiteral("SELECT string_agg(t.codigo_empresa || '/' || t.codigo_cliente || '/' || "
                           "t.sequencial_especie_titulo || '/' || t.codigo_empenho || '/' || t.numero_titulo || '/' "
                           "|| t.valor || '/' || t.codigo_indice, ',' ORDER BY t.sequencial_titulo_receber) "
                           "FROM talmo_fis.cte_titulo_receber l JOIN talmo_fin.titulo_receber t "
                           "ON t.sequencial_titulo_receber = l.sequencial_titulo_receber WHERE l.id_cte = %1")
                .arg(id));
    }

    // The procedure call, the updates and the checks share this connection, as uncommitted rows
    // are visible only within their own transaction.
    RawConnection conn;
};

} // namespace

TEST_F(CteTitulos, OneTitleForThePayingClientOfACteWithoutTitles)
{
    // tomador_papel picks the paying party: 0 sender, 1 dispatcher, 2 receiving party, 3
    // recipient, 4 other taker. With role 1 the payer is entity 972, so the title goes to client
    // 8972.
    const struct {
        const char* caso;
        const char* colunas; // of the CTe
        const char* titulos; // "" none
    } casos[] = {
        {"sender pays the total", "", "961/8971/962/3101/1234-1/300.00/1"},
        {"the amount to receive first", "valor_prestacao_serv_receber = 250.10", "961/8971/962/3101/1234-1/250.10/1"},
        {"dispatcher", "tomador_papel = 1", "961/8972/962/3101/1234-1/300.00/1"},
        {"receiving party", "tomador_papel = 2", "961/8973/962/3101/1234-1/300.00/1"},
        {"recipient", "tomador_papel = 3", "961/8974/962/3101/1234-1/300.00/1"},
        {"other taker", "tomador_papel = 4", "961/8975/962/3101/1234-1/300.00/1"},
        {"no role", "tomador_papel = 9", ""},
        {"a party that is no client", "remetente_id_entidade = 976", ""},
        {"nothing to receive", "valor_prestacao_servico_total = 0", ""},
        {"no total", "valor_prestacao_servico_total = NULL", ""},
    };
    // The cases share one transaction, so each takes a new id, from 96101 to 96110. The document
    // number stays 1234, which is why each title is numbered 1234-1.
    int id = 96100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        cte(++id, QString::fromUtf8(c.colunas));
        // Cases that give no title must also end without an error: a missing payer or amount is
        // skipped quietly.
        EXPECT_EQ(gera(id), "");
        EXPECT_EQ(titulos(id), QString::fromUtf8(c.titulos));
    }
}

TEST_F(CteTitulos, ACteWithTitlesGetsNoneAndTheReceivingCompanyNeedsItsCommitment)
{
    cte(96201);
    ASSERT_EQ(gera(96201), "");
    ASSERT_EQ(gera(96201), "");
    EXPECT_EQ(titulos(96201), "961/8971/962/3101/1234-1/300.00/1") << "a second call adds none";
    EXPECT_EQ(conn.value("SELECT data_emissao::date = current_date AND data_vencimento_original::date = current_date "
                         "AND origem = 'D' FROM talmo_fin.titulo_receber t JOIN talmo_fis.cte_titulo_receber l "
                         "ON l.sequencial_titulo_receber = t.sequencial_titulo_receber WHERE l.id_cte = 96201"),
              "t");
    // while the CTe is typed, its generated title follows the amount to receive
    conn.exec("UPDATE talmo_fis.cte SET valor_prestacao_servico_total = 450.00 WHERE id_cte = 96201");
    // The existing title is changed from 300.00 to 450.00; a second one would show up after a
    // comma.
    ASSERT_EQ(gera(96201), "");
    EXPECT_EQ(titulos(96201), "961/8971/962/3101/1234-1/450.00/1");
    // once something of it was received it stays
    conn.exec("UPDATE talmo_fin.titulo_receber SET valor_recebido = 1 WHERE sequencial_titulo_receber IN "
              "(SELECT sequencial_titulo_receber FROM talmo_fis.cte_titulo_receber WHERE id_cte = 96201)");
    conn.exec("UPDATE talmo_fis.cte SET valor_prestacao_servico_total = 500.00 WHERE id_cte = 96201");
    ASSERT_EQ(gera(96201), "");
    // The total is now 500.00, but 1 was received on the title, so it keeps 450.00.
    EXPECT_EQ(titulos(96201), "961/8971/962/3101/1234-1/450.00/1");

    // the category's company receives; without its commitment the call fails
    cte(96202, "id_categoria_cte = 962");
    // Set after the CTe is inserted: rolling back to it clears the failed state and keeps CTe
    // 96202 for the second attempt.
    conn.exec("SAVEPOINT antes");
    const QString erro = gera(96202);
    conn.exec("ROLLBACK TO SAVEPOINT antes");
    EXPECT_TRUE(erro.contains("A empresa 962 não tem o empenho de receita dos títulos de CTe")) << erro.toStdString();
    EXPECT_EQ(titulos(96202), "");
    conn.exec("UPDATE talmo_fin.parametros SET codigo_empenho_cte = 3101 WHERE codigo_empresa = 962");
    EXPECT_EQ(gera(96202), "");
    // The company is now 962 and the index 5, which is that company's own; client, species and
    // number are as before.
    EXPECT_EQ(titulos(96202), "962/8971/962/3101/1234-1/300.00/5");
}

TEST_F(CteTitulos, TheCreditViewGivesTheLimitLessTheOpenTitlesAndThePercentages)
{
    // client 8971: two open titles (one part paid), one settled; client 8972: a zero limit
    conn.exec("INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, valor, valor_recebido, "
              "abatimento) VALUES (96301, 8971, 100.00, 0, 0), (96302, 8971, 300.00, 50.00, 10.00), "
              "(96303, 8971, 80.00, 80.00, 0), (96304, 8972, 40.00, 0, 0)");
    // For 8971 the open amounts are 100.00, then 300.00 - 50.00 - 10.00 = 240.00, then 0 for the
    // settled title: 340.00 in all, which leaves 660.00 of 1000.00, or 34% used and 66% available.
    // For 8972 the zero limit cannot be divided by; the view gives 0 for the debts and 100 for the
    // available share, although the balance is -40.00.
    const struct {
        const char* cliente;
        const char* linha; // credit/debit total/financial/orders/available/% credit/% financial/% orders/% available
    } casos[] = {
        {"8971", "1000.00/340.00/340.00/0/660.00/100/34.00/0.00/66.00"},
        {"8972", "0.00/40.00/40.00/0/-40.00/100/0/0/100"},
        {"8973", ""}, // no limit: no row
        {"8974", "500.00/0/0/0/500.00/100/0.00/0.00/100.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cliente);
        // The values are compared as text, so the scale counts: 0 and 0.00 are different. One null
        // column would make the whole line null, so a matching line also shows that none of them
        // is null.
        EXPECT_EQ(
            conn.value("SELECT valor_credito_total || '/' || valor_debito_total || '/' || valor_debito_financeiro "
                       "|| '/' || valor_debito_pedidos_pendentes || '/' || valor_disponivel || '/' || "
                       "percentual_valor_credito || '/' || percentual_deb_financeiro || '/' || "
                       "percentual_deb_pd_pendentes || '/' || percentual_disponivel "
                       "FROM talmo_fis.v_cte_limite_credito WHERE codigo_cliente = $1::bigint",
                       {QString::fromLatin1(c.cliente)}),
            QString::fromLatin1(c.linha));
    }
}
