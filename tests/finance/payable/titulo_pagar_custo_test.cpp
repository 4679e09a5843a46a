// The cost distribution tab of a payable title: its rows and totals, the check that the stored distribution
// adds up to the title's value, and who may change the rows.
#include "finance/api/install_windows.h"
#include "finance/payable/tf_gerar_parcelas_contas_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/label.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"

namespace {

using finance::TF_Titulo_Pagar_Detalhe;

class CustoTituloPagarTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        finance::installWindows();
        exec(QStringLiteral(
            "DELETE FROM talmo_fin.custo_titulo_pagar;"
            "INSERT INTO talmo_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (9401, 'DESPESAS', 'D')"
            " ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) VALUES"
            " (9441, ' COMBUSTIVEL ', 9401), (9442, 'PEDAGIO', 9401) ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_ger.objeto_custo (codigo_objeto_custo, descricao) VALUES (9451, ' FROTA ')"
            " ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_fis.historico (id_historico, codigo_historico, descricao) VALUES (9461, 77, 'PAGTO FORNECEDOR')"
            " ON CONFLICT DO NOTHING;"
            "UPDATE talmo_rh.funcionario SET permite_excluir_distrib_fin = 1, alterar_distribuicao = 0"
            " WHERE codigo_funcionario = 990101;"));
    }
    void TearDown() override
    {
        exec(QStringLiteral("DELETE FROM talmo_fin.custo_titulo_pagar;"
                            "UPDATE talmo_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = 0;"
                            "UPDATE talmo_rh.funcionario SET permite_excluir_distrib_fin = 0, alterar_distribuicao = 0"
                            " WHERE codigo_funcionario = 990101;"));
        TitulosPagarTest::TearDown();
    }
    static void custo(qint64 id, qint64 titulo, qint64 empenho, const char* valor, const char* objeto = "NULL",
                      const char* historico = "NULL")
    {
        exec(QStringLiteral("INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                            " codigo_empenho, codigo_objeto_custo, id_historico, valor, origem)"
                            " VALUES (%1, %2, %3, %4, %5, %6, 'M')")
                 .arg(id).arg(titulo).arg(empenho).arg(QLatin1String(objeto), QLatin1String(historico), QLatin1String(valor)));
    }
    void noEditor(qint64 chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& olha)
    {
        auto w = registroAberto();
        noTitulo(*w, chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            olha(e);
            // closing checks the distribution: let it pass
            exec(QStringLiteral("UPDATE talmo_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = 0"));
        });
    }
};

} // namespace

TEST_F(CustoTituloPagarTest, TabListsTheRowsWithTheirDescriptionsAndTheStoredTotals)
{
    addTitulo(961, {{QStringLiteral("valor"), QStringLiteral("1250.00")}});
    addTitulo(962, {{QStringLiteral("valor"), QStringLiteral("80.00")}, {QStringLiteral("numero_titulo"), QStringLiteral("'SEM-CUSTO'")}});
    custo(9611, 961, 9441, "700.00", "9451", "9461");
    custo(9612, 961, 9442, "300.00");
    custo(9613, 961, 999999, "50.00"); // commitment missing: not listed, still counted in the stored total
    noEditor(961, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        ASSERT_TRUE(q.active());
        EXPECT_EQ(q.recordCount(), 2);
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), 9611));
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).asString(), QStringLiteral("(9441) COMBUSTIVEL"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("(9451) FROTA"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_HISTORICO")).asInteger(), 77);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_HISTORICO")).asString(), QStringLiteral("PAGTO FORNECEDOR"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).displayText(), QStringLiteral("700,00"));
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), 9612));
        EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).isNull());
        EXPECT_EQ(e.txtDistribuido->caption(), QStringLiteral("1.050,00"));
        EXPECT_EQ(e.txtADistribuir->caption(), QStringLiteral("200,00"));
        EXPECT_EQ(e.aDistribuir().toDouble(), 200.0);
    });
    // no stored rows: no totals row, what is left is the title's value
    noEditor(962, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_EQ(e.Q_Custo_Titulo_Pagar->recordCount(), 0);
        EXPECT_TRUE(e.Q_Total_Custo->isEmpty());
        EXPECT_EQ(e.txtDistribuido->caption(), QString());
        EXPECT_EQ(e.txtADistribuir->caption(), QStringLiteral("80,00"));
        EXPECT_EQ(e.aDistribuir().toDouble(), 80.0);
    });
}

TEST_F(CustoTituloPagarTest, DistributionMustMatchTheValueAtTwoDecimalsForSpeciesThatRequireIt)
{
    const struct {
        const char* valor;
        QList<const char*> linhas; // stored in fractions of cents through two rows
        int obrigatorio;
        const char* mensagem; // empty: passes
    } casos[] = {
        {"100.00", {"99.996"}, 1, ""},
        {"100.00", {"60.00", "39.99"}, 1, "O total do rateio custo ( 99,99 ) não confere com o \r\nvalor do título ( 100,00 ) !"},
        {"100.00", {}, 1, "O total do rateio custo ( 0,00 ) não confere com o \r\nvalor do título ( 100,00 ) !"},
        {"1234567.80", {"1234567.00"}, 1,
         "O total do rateio custo ( 1.234.567,00 ) não confere com o \r\nvalor do título ( 1.234.567,80 ) !"},
        {"0.00", {"10.00"}, 1, ""},
        {"100.00", {"10.00"}, 0, ""},
    };
    // the table column keeps two decimals: a fraction of a cent is stored through a wider column
    exec(QStringLiteral("ALTER TABLE talmo_fin.custo_titulo_pagar ALTER COLUMN valor TYPE numeric(15,3)"));
    int n = 0;
    for (const auto& c : casos) {
        const qint64 chave = 970 + n++;
        addTitulo(chave, {{QStringLiteral("valor"), QLatin1String(c.valor)},
                          {QStringLiteral("numero_titulo"), QStringLiteral("'R-%1'").arg(chave)}});
        int k = 0;
        for (const char* v : c.linhas)
            custo(chave * 10 + k++, chave, 9441, v);
        exec(QStringLiteral("UPDATE talmo_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = %1 WHERE codigo_especie = 'DUP'")
                 .arg(c.obrigatorio));
        noEditor(chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            ASSERT_TRUE(e.AtivaOuDesativa);
            e.F_GerarParcelas = nullptr;
            const QString esperado = QString::fromUtf8(c.mensagem);
            if (esperado.isEmpty()) {
                EXPECT_NO_THROW(e.Verifica_Rateio()) << c.valor;
                return;
            }
            session->dialogs.answer(ui::mrOk, QStringLiteral("O total do rateio custo"));
            EXPECT_THROW(e.Verifica_Rateio(), ui::Abort) << c.valor;
            ASSERT_FALSE(session->dialogs.shown().empty());
            EXPECT_EQ(session->dialogs.shown().back().text, esperado);
            EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        });
    }
    exec(QStringLiteral("ALTER TABLE talmo_fin.custo_titulo_pagar ALTER COLUMN valor TYPE numeric(15,2)"));
    // not changeable (viewing): never checked
    exec(QStringLiteral("UPDATE talmo_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = 1 WHERE codigo_especie = 'DUP'"));
    noEditor(972, [&](TF_Titulo_Pagar_Detalhe& e) {
        e.AtivaOuDesativa = false;
        EXPECT_NO_THROW(e.Verifica_Rateio());
    });
}

TEST_F(CustoTituloPagarTest, PermissionToChangeTheDistributionByEmployeeAndApproval)
{
    const struct {
        const char* permite;    // permite_excluir_distrib_fin, or "sem" for no employee row
        const char* alterar;    // alterar_distribuicao
        int aprovacao;          // config's aprovacao_pagamento
        const char* situacao;   // situacao_aprovacao of the title
        const char* origem;
        const char* mensagem;   // empty: allowed
    } casos[] = {
        {"sem", "1", 0, "NULL", "'D'", "Usuário não possui permissão para %1 a Distribuição Financeira !"},
        {"0", "1", 0, "NULL", "'D'", "Usuário não possui permissão para %1 a Distribuição Financeira !"},
        {"NULL", "1", 0, "NULL", "'D'", "Usuário não possui permissão para %1 a Distribuição Financeira !"},
        {"1", "0", 0, "'A'", "'D'", ""},
        {"1", "0", 1, "'N'", "'D'", ""},
        {"1", "0", 1, "'A'", "'P'", ""},
        {"1", "1", 1, "'A'", "'D'", ""},
        {"1", "NULL", 1, "'V'", "'D'", ""},
        {"1", "0", 1, "'A'", "'D'",
         "Usuário não possui permissão para %1 a Distribuição Financeira de Títulos Aprovados ou Vistados !"},
        {"1", "0", 1, "'V'", "'D'",
         "Usuário não possui permissão para %1 a Distribuição Financeira de Títulos Aprovados ou Vistados !"},
    };
    const char* palavras[] = {"adicionar", "alterar", "excluir"};
    const QString usuario =
        tests::queryColumn(QStringLiteral("SELECT username FROM talmo_rh.funcionario WHERE codigo_funcionario = 990101")).value(0);
    int n = 0;
    for (const auto& c : casos) {
        const qint64 chave = 980 + n++;
        addTitulo(chave, {{QStringLiteral("numero_titulo"), QStringLiteral("'P-%1'").arg(chave)},
                          {QStringLiteral("situacao_aprovacao"), QLatin1String(c.situacao)},
                          {QStringLiteral("origem"), QLatin1String(c.origem)}});
        noEditor(chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            // the rights are read at each call: set them while the editor is open
            const bool semLinha = QLatin1String(c.permite) == QLatin1String("sem");
            exec(QStringLiteral("UPDATE talmo.config_talmo SET aprovacao_pagamento = %1;"
                                "UPDATE talmo_rh.funcionario SET permite_excluir_distrib_fin = %2, alterar_distribuicao = %3,"
                                " username = %4 WHERE codigo_funcionario = 990101")
                     .arg(c.aprovacao)
                     .arg(semLinha ? QStringLiteral("1") : QLatin1String(c.permite), QLatin1String(c.alterar),
                          semLinha ? QStringLiteral("'OUTRO_USUARIO'") : QStringLiteral("username")));
            for (int op = 0; op < 3; ++op) {
                if (QByteArray(c.mensagem).isEmpty()) {
                    EXPECT_TRUE(e.VerificaPermissaoDistribuicao(op)) << chave << " " << op;
                    continue;
                }
                const QString esperado = QString::fromUtf8(c.mensagem).arg(QLatin1String(palavras[op]));
                session->dialogs.answer(ui::mrOk, esperado);
                EXPECT_THROW(e.VerificaPermissaoDistribuicao(op), ui::Abort) << chave << " " << op;
                EXPECT_EQ(session->dialogs.shown().back().text, esperado);
            }
            EXPECT_EQ(session->dialogs.pending(), 0);
        });
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = '%1' WHERE codigo_funcionario = 990101").arg(usuario));
    }
}
