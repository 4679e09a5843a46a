// A payable title under two stations: what keeps a title from being deleted, rows written for a title
// another station deletes, and a save over a change another station made meanwhile.
#include "finance/api/install_windows.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/speed_button.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include "platform/ui/testing/user_actions.h"

namespace {

using finance::TF_Titulo_Pagar_Detalhe;

// Adds to the shared payable fixture a count of a title's rows in a given table and a deletion
// made through the register, whose refusal comes back as text the tests can compare.
class TituloPagarEstacoesTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        // The tests insert rows under fixed ids such as 8101 and expect exact counts per title, so
        // these three tables have to start empty; a leftover row could clash with an id or change
        // a count.
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade; DELETE FROM talmo_fin.custo_titulo_pagar;"
                            "DELETE FROM talmo_fin.titulo_pagar_anexos"));
        finance::installWindows();
    }
    // The table name is spliced in as text because an identifier can't be a query parameter. The
    // first arg fills %1 and the second %2, so the two calls must keep this order.
    static int linhas(const char* tabela, qint64 chave)
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fin.%1 WHERE sequencial_titulo_pagar = %2")
                         .arg(QLatin1String(tabela))
                         .arg(chave))
            .toInt();
    }
    // The register's "&Exclui" on the title, answering its question; the database's refusal, or empty.
    QString exclui(finance::TF_Titulo_Pagar& w, qint64 chave)
    {
        abre(w, 0, chave, "S", "S", "S");
        // The answer is queued before the click because the question comes up inside
        // B_ExcluiClick, which gives the test no chance to reply once it has started.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        try {
            w.B_ExcluiClick();
        } catch (const db::DatabaseError& e) {
            // Drops the deletion still pending in the dataset. The first test reuses one window
            // for its cases, and a refused deletion left there would carry over into the next
            // title.
            w.Q_TituloPagar->cancelUpdates();
            return e.message();
        }
        // Empty means the deletion raised no DatabaseError. An exception of another type isn't
        // turned into text and fails the test by itself.
        return {};
    }
};

} // namespace

TEST_F(TituloPagarEstacoesTest, ATitleWithPaymentsApprovalsOrElectronicPaymentsStaysWithThemAndAnOpenOneTakesItsRows)
{
    // Each case ties one dependent row to a title and names the ending of the refusal it must
    // cause. QString::arg replaces every %1, so the invoice payment uses the title's key as its
    // own id too.
    const struct {
        const char* caso;
        const char* tabela;
        const char* insere; // %1: the title
        const char* motivo;
    } casos[] = {
        {"payment", "pagamento_titulo",
         "INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, valor, data)"
         " VALUES (%1, 1, 100.00, localtimestamp(0))",
         "possui pagamentos"},
        {"invoice payment", "pagamento_fatura",
         "INSERT INTO talmo_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, valor_bruto)"
         " VALUES (%1, %1, 100.00)",
         "possui pagamentos"},
        {"approval", "titulo_pagar_aprovacao",
         "INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo, usuario)"
         " VALUES (%1, 'V', 'VISTO')",
         "possui aprovações"},
        {"electronic payment", "item_pagamento_eletronico",
         "INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha) VALUES (%1, 1)",
         "foi enviado em pagamento eletrônico"},
    };
    auto w = registro();
    // Every case gets its own title, 801 to 804, so a row from one case can't be the reason
    // another is refused.
    qint64 chave = 801;
    for (const auto& c : casos) {
        addTitulo(chave);
        exec(QString::fromUtf8(c.insere).arg(chave));
        // The whole message is compared, so a refusal for a different reason fails. For the first
        // case it reads "O título a pagar P-801 não pode ser excluído: possui pagamentos."
        EXPECT_EQ(exclui(*w, chave), QStringLiteral("O título a pagar P-%1 não pode ser excluído: %2.")
                                         .arg(chave)
                                         .arg(QString::fromUtf8(c.motivo)))
            << c.caso;
        EXPECT_EQ(coluna(chave, "numero_titulo"), QStringLiteral("P-%1").arg(chave)) << c.caso;
        EXPECT_EQ(linhas(c.tabela, chave), 1) << c.caso;
        ++chave;
    }
    // an open title: its modality lines, costs, attachments and occurrences go with it
    addTitulo(810);
    // One row in each table that should go with the title, and none in the four tables that block
    // it; a payment or approval here would turn the deletion into a refusal.
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar) VALUES (8101, 810);"
        "INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, valor) VALUES (8102, 810, 100.00);"
        "INSERT INTO talmo_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar) VALUES (8103, 810);"
        "INSERT INTO talmo_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar,"
        " complemento) VALUES (8104, 1, 810, '5,00')"));
    EXPECT_EQ(exclui(*w, 810), QString());
    EXPECT_EQ(coluna(810, "numero_titulo"), QString());
    for (const char* t : {"titulo_pagar_modalidade", "custo_titulo_pagar", "titulo_pagar_anexos", "historico_ocorrencia"})
        EXPECT_EQ(linhas(t, 810), 0) << t;
    // the refused titles are untouched by the other's deletion
    EXPECT_EQ(titulos(), 4);
}

TEST_F(TituloPagarEstacoesTest, ARowWrittenForATitleAnotherStationIsDeletingIsRefusedOnceTheDeletionCommits)
{
    addTitulo(820);
    // Shared by the two threads, hence atomic. It is declared before the thread that uses it and
    // has to outlive it, which the join below guarantees.
    std::atomic<bool> pronto{false};
    // The first list leaves the DELETE uncommitted and the second commits it, so the insert below
    // meets a title whose deletion is still in progress.
    std::thread estacao = outraEstacaoPagar(
        pronto,
        {QStringLiteral("BEGIN"), QStringLiteral("DELETE FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 820")},
        {QStringLiteral("COMMIT")}, 1500);
    // Without this wait the insert could run before the DELETE, find the title in place and be
    // accepted.
    esperaPronto(pronto);
    db::Connection estaEstacao(tests::conninfo());
    QString recusa;
    try {
        estaEstacao.execScript(QStringLiteral("INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar,"
                                              " sequencial_titulo_pagar, valor) VALUES (8201, 820, 100.00)"));
    } catch (const db::DatabaseError& e) {
        // Kept for checking after the join. Leaving the test here with the thread still joinable
        // would end the whole process through std::terminate.
        recusa = e.message();
    }
    estacao.join();
    // If the insert had been accepted, recusa would be empty and this would fail.
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("O título a pagar 820 não existe mais"))) << recusa.toStdString();
    EXPECT_EQ(linhas("custo_titulo_pagar", 820), 0);
    // every row that belongs to a title asks for one that exists
    for (const char* sql :
         {"INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar) VALUES (8202, 820)",
          "INSERT INTO talmo_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar) VALUES (8203, 820)",
          "INSERT INTO talmo_fin.historico_ocorrencia (id_historico_ocorrencia, sequencial_titulo_pagar) VALUES (8204, 820)",
          "INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha) VALUES (820, 1)",
          "INSERT INTO talmo_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar) VALUES (8205, 820)",
          "INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo) VALUES (820, 'A')",
          "INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha) VALUES (820, 1)"}) {
        EXPECT_THROW(estaEstacao.execScript(QString::fromUtf8(sql)), db::DatabaseError) << sql;
    }
}

TEST_F(TituloPagarEstacoesTest, ASaveOverAChangeAnotherStationMadeIsRefusedAndTheEditorKeepsWhatWasTyped)
{
    // muda is the SET part of the other station's UPDATE; recusa tells whether saving over that
    // change must be refused.
    const struct {
        const char* caso;
        const char* muda; // the other station's save
        bool recusa;
    } casos[] = {
        {"value", "valor = 900.00", true},
        {"due date", "data_vencimento = data_vencimento + 5", true},
        {"supplier", "codigo_fornecedor = 5004", true},
        {"number", "numero_titulo = 'OUTRO-1'", true},
        {"modality", "modalidade_pagamento = '01'", true},
        {"settled again", "data_baixa = data_baixa + INTERVAL '1 second'", true},
        {"paid", "valor_pago = 50.00", true},
        {"a column that does not matter", "despesas = 3.00", false},
    };
    db::Connection estacao(tests::conninfo());
    for (const auto& c : casos) {
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar"));
        // part paid, its settlement time read back to the second: a title saved as read is not refused
        addTitulo(830, {{QStringLiteral("valor"), QStringLiteral("780.00")},
                        {QStringLiteral("modalidade_pagamento"), QStringLiteral("'00'")},
                        {QStringLiteral("valor_pago"), QStringLiteral("12.34")},
                        {QStringLiteral("data_baixa"), QStringLiteral("TIMESTAMP '2026-12-01 10:15:30'")}});
        // despesas comes last so that it can be cut off at the end. PostgreSQL's concat_ws skips
        // nulls, so that cut relies on the title having a value in despesas.
        const QString antes = coluna(830, "concat_ws('|', valor, data_vencimento, codigo_fornecedor, numero_titulo,"
                                          " modalidade_pagamento, data_baixa, valor_pago, despesas)");
        auto w = registroAberto();
        noTitulo(*w, 830, [&](TF_Titulo_Pagar_Detalhe& e) {
            // Runs while the editor is already open on the title, so the editor holds the values
            // from before this change.
            estacao.execScript(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET %1 WHERE sequencial_titulo_pagar = 830")
                                   .arg(QLatin1String(c.muda)));
            const QString depoisDaOutra =
                coluna(830, "concat_ws('|', valor, data_vencimento, codigo_fornecedor, numero_titulo,"
                            " modalidade_pagamento, data_baixa, valor_pago, despesas)");
            // Guards against an empty case: an UPDATE that left the row as it was, such as valor
            // set to 780.00 again, would prove nothing. A failed ASSERT leaves just the lambda.
            ASSERT_NE(depoisDaOutra, antes) << c.caso;
            // No case changes this column, so finding the text in the table can only come from
            // this editor's save.
            e.MainTable->fieldByName(QStringLiteral("OBSERVACAO")).setAsString(QStringLiteral("DESTA ESTACAO"));
            session->errors.clear();
            session->errorsExpected = c.recusa;
            ui::testing::click(e.B_Grava);
            if (c.recusa) {
                // An ASSERT, because the next line reads the first error and must not run on an
                // empty list.
                ASSERT_EQ(session->errors.size(), 1) << c.caso;
                EXPECT_TRUE(session->errors.at(0).startsWith(QStringLiteral("O título foi alterado por outra estação")))
                    << session->errors.at(0).toStdString();
                // nothing written; the editor stays with the user's text
                EXPECT_FALSE(e.modalEnded()) << c.caso;
                EXPECT_EQ(coluna(830, "observacao"), QString()) << c.caso;
                EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit) << c.caso;
                EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("DESTA ESTACAO"))
                    << c.caso;
            } else {
                EXPECT_TRUE(session->errors.isEmpty()) << c.caso;
                EXPECT_EQ(coluna(830, "observacao"), QStringLiteral("DESTA ESTACAO")) << c.caso;
            }
            // Holds for both outcomes: the other station's values survive, whether this save was
            // refused or accepted. section with 0 and -2 drops the last field, as a|b|c becomes
            // a|b, which removes despesas to match the shorter column list.
            EXPECT_EQ(coluna(830, "concat_ws('|', valor, data_vencimento, codigo_fornecedor, numero_titulo,"
                                  " modalidade_pagamento, data_baixa, valor_pago)"),
                      depoisDaOutra.section(QLatin1Char('|'), 0, -2))
                << c.caso;
        });
        // Sits outside the lambda so that it is reached even when an ASSERT has left the lambda
        // early; otherwise the next case would start with errors still expected.
        session->errorsExpected = false;
    }
}
