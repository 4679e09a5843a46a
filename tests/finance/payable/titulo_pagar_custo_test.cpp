// The cost distribution tab of a payable title: its rows and totals, the check that the stored distribution
// adds up to the title's value, and who may change the rows.
#include "finance/api/install_windows.h"
#include "finance/payable/tf_gerar_parcelas_contas_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/routines/control_routines.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"

namespace {

using finance::TF_Titulo_Pagar_Detalhe;

// Works mostly on the editor's dataset and methods directly, without the row dialog. Rows come
// either from custo, which writes them past the checks, or from appending to Q_Custo_Titulo_Pagar,
// where the post runs the checks. Tests that need the access rules call regrasCustoPagar in
// addition.
class CustoTituloPagarTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        finance::installWindows();
        // The blanks around ' COMBUSTIVEL ' and ' FROTA ' are deliberate: the listing test expects
        // both descriptions trimmed. The shared master rows are kept if already present, while the
        // distribution rows start from none.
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
        // Both the species requirement and the employee's rights are shared rows. A requirement
        // left on would make a later editor refuse to close over an incomplete distribution.
        exec(QStringLiteral("DELETE FROM talmo_fin.custo_titulo_pagar;"
                            "UPDATE talmo_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = 0;"
                            "UPDATE talmo_rh.funcionario SET permite_excluir_distrib_fin = 0, alterar_distribuicao = 0"
                            " WHERE codigo_funcionario = 990101;"));
        TitulosPagarTest::TearDown();
    }
    static void custo(qint64 id, qint64 titulo, qint64 empenho, const char* valor, const char* objeto = "NULL",
                      const char* historico = "NULL")
    {
        // The object, history and value are pasted in as SQL text, so the default "NULL" gives a
        // real null. Because the row goes straight into the table, the editor's checks do not run,
        // and a test can store what the editor would refuse, such as a commitment that does not
        // exist.
        exec(QStringLiteral("INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                            " codigo_empenho, codigo_objeto_custo, id_historico, valor, origem)"
                            " VALUES (%1, %2, %3, %4, %5, %6, 'M')")
                 .arg(id).arg(titulo).arg(empenho).arg(QLatin1String(objeto), QLatin1String(historico), QLatin1String(valor)));
    }
    void noEditor(qint64 chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& olha)
    {
        auto w = registroAberto();
        // The requirement is switched off inside the callback, after the test's own steps but
        // before the editor closes. It therefore also runs when olha returns early. The price is
        // that a test which needs the requirement must switch it on again before each call.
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
    // The column values are SQL text too, hence the inner quotes around the title number.
    addTitulo(962, {{QStringLiteral("valor"), QStringLiteral("80.00")}, {QStringLiteral("numero_titulo"), QStringLiteral("'SEM-CUSTO'")}});
    custo(9611, 961, 9441, "700.00", "9451", "9461");
    custo(9612, 961, 9442, "300.00");
    custo(9613, 961, 999999, "50.00"); // commitment missing: not listed, still counted in the stored total
    noEditor(961, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        ASSERT_TRUE(q.active());
        // Three rows are stored and two are listed, because commitment 999999 has no record to
        // take a description from.
        EXPECT_EQ(q.recordCount(), 2);
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), 9611));
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).asString(), QStringLiteral("(9441) COMBUSTIVEL"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("(9451) FROTA"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_HISTORICO")).asInteger(), 77);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_HISTORICO")).asString(), QStringLiteral("PAGTO FORNECEDOR"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).displayText(), QStringLiteral("700,00"));
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), 9612));
        // A row without object must give a null description, not an empty pair of brackets left
        // over from the "(code) name" pattern.
        EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).isNull());
        // The figures come from the stored rows, not from the list: 700 + 300 + 50 = 1050, and
        // 1250 - 1050 = 200. Adding up the two listed rows would give 1000 and hide the 50 that
        // the user cannot see.
        EXPECT_EQ(e.txtDistribuido->caption(), QStringLiteral("1.050,00"));
        EXPECT_EQ(e.txtADistribuir->caption(), QStringLiteral("200,00"));
        EXPECT_EQ(e.aDistribuir().toDouble(), 200.0);
    });
    // no stored rows: no totals row, what is left is the title's value
    noEditor(962, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_EQ(e.Q_Custo_Titulo_Pagar->recordCount(), 0);
        // With nothing stored the totals query yields no row at all, so the distributed caption is
        // blank and not "0,00". The remainder must still work without that row and falls back to
        // the title's value of 80.
        EXPECT_TRUE(e.Q_Total_Custo->isEmpty());
        EXPECT_EQ(e.txtDistribuido->caption(), QString());
        EXPECT_EQ(e.txtADistribuir->caption(), QStringLiteral("80,00"));
        EXPECT_EQ(e.aDistribuir().toDouble(), 80.0);
    });
}

TEST_F(CustoTituloPagarTest, DistributionMustMatchTheValueAtTwoDecimalsForSpeciesThatRequireIt)
{
    // The comparison is made after rounding to cents, so 99.996 counts as 100.00 and passes, while
    // 60.00 + 39.99 = 99.99 does not. A title without rows counts as 0,00. A title of value zero
    // passes whatever is stored, and so does a species that does not require the distribution.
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
    // The wider column matters for the first case: with two decimals PostgreSQL would already
    // round 99.996 to 100.00 on storing, and the rounding in the check would go untested.
    int n = 0;
    for (const auto& c : casos) {
        // Keys run from 970 in the order of the table above, and a row's id is the title's key
        // times ten plus its position, so 971 owns rows 9710 and 9711.
        const qint64 chave = 970 + n++;
        addTitulo(chave, {{QStringLiteral("valor"), QLatin1String(c.valor)},
                          {QStringLiteral("numero_titulo"), QStringLiteral("'R-%1'").arg(chave)}});
        int k = 0;
        for (const char* v : c.linhas)
            custo(chave * 10 + k++, chave, 9441, v);
        // Set anew for each case, because noEditor clears the requirement for all species whenever
        // an editor is about to close.
        exec(QStringLiteral("UPDATE talmo_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = %1 WHERE codigo_especie = 'DUP'")
                 .arg(c.obrigatorio));
        noEditor(chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            // The check is skipped for a title that cannot be changed, as the end of this test
            // shows. Without this condition the passing cases would prove nothing.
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
            // The answer above was queued with the opening words alone; the amounts, their
            // separators and the line break are compared here.
            EXPECT_EQ(session->dialogs.shown().back().text, esperado);
            // After a refusal the title must still be in edit, so that the user can correct the
            // rows.
            EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        });
    }
    // Narrowing the column rounds what is stored back to cents. It must happen before other tests
    // run, since they compare stored values as text with two decimals, such as "320.00".
    exec(QStringLiteral("ALTER TABLE talmo_fin.custo_titulo_pagar ALTER COLUMN valor TYPE numeric(15,2)"));
    // not changeable (viewing): never checked
    exec(QStringLiteral("UPDATE talmo_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = 1 WHERE codigo_especie = 'DUP'"));
    // Title 972 is the third case, 100.00 with no rows, which was refused above with the
    // requirement on. It passes now for one reason alone: the editor is marked as not changeable.
    noEditor(972, [&](TF_Titulo_Pagar_Detalhe& e) {
        e.AtivaOuDesativa = false;
        EXPECT_NO_THROW(e.Verifica_Rateio());
    });
}

TEST_F(CustoTituloPagarTest, PermissionToChangeTheDistributionByEmployeeAndApproval)
{
    // Two rules are applied in turn. First the employee must exist with
    // permite_excluir_distrib_fin = 1; null and a missing row count as no. Then, with approval in
    // use, a title in situation 'A' or 'V' is refused if alterar_distribuicao is 0. Here null
    // counts as permission, the opposite of the first rule. Origin 'P' is exempt from the second
    // rule.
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
    // The position in this array is the operation number passed to VerificaPermissaoDistribuicao:
    // 0 adds, 1 changes, 2 deletes. The word fills the %1 of the message.
    const char* palavras[] = {"adicionar", "alterar", "excluir"};
    // The name is kept because the "sem" case overwrites it, and it has to be restored exactly for
    // the user to be found again.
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
            // For "sem" the employee row is renamed instead of deleted, so that no row answers to
            // the user's name. The right itself is set to 1 in that case, which leaves the missing
            // row as the sole cause of the refusal. In the other cases username is assigned to
            // itself and stays as it was.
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
        // Done outside the callback, so the name returns even when an ASSERT leaves the lambda
        // early, and before the next editor opens.
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = '%1' WHERE codigo_funcionario = 990101").arg(usuario));
    }
}

namespace {

// Commitments, objects and links of the row checks: the user may use object 9451 only.
void regrasCustoPagar()
{
    // The links are built so that one thing is wrong at a time. Commitment 9441 may go with 9451,
    // with 9452 or with no object, the latter through object 0. Commitment 9442 is linked in
    // company 2 alone, 9444 is linked but inactive, and 9443 is linked but belongs to a revenue
    // group. Group 9401 and the first two commitments come from SetUp, so this must run after it.
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (9402, 'RECEITAS', 'R')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho, ativo) VALUES"
        " (9443, 'RECEITA', 9402, 1), (9444, 'INATIVO', 9401, 0) ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_ger.objeto_custo (codigo_objeto_custo, descricao) VALUES (9452, 'ALHEIO') ON CONFLICT DO NOTHING;"
        "DELETE FROM talmo_ger.empenho_conta; DELETE FROM talmo_ger.objeto_custo_funcionario;"
        "DELETE FROM talmo_fin.parametros_empenho;"
        "INSERT INTO talmo_ger.empenho_conta VALUES (9441, 1, 9451), (9441, 1, 0), (9441, 1, 9452), (9443, 1, 9451),"
        " (9444, 1, 9451), (9442, 2, 9451);"
        "INSERT INTO talmo_ger.objeto_custo_funcionario VALUES (9451, 990101);"));
}

} // namespace

TEST_F(CustoTituloPagarTest, NewRowProposesWhatIsLeftAndPostsThroughTheChecks)
{
    regrasCustoPagar();
    addTitulo(990, {{QStringLiteral("valor"), QStringLiteral("500.00")}});
    noEditor(990, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        q.append();
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toDouble(), 500.0); // nothing stored yet
        EXPECT_EQ(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger(), 990);
        // The row gets its key as soon as it is appended, before it is posted or written.
        EXPECT_GT(q.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).asInteger(), 0);
        q.fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("320"));
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9441);
        q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(9451);
        q.fieldByName(QStringLiteral("CODIGO_HISTORICO")).setValue(77);
        // Three separate steps: post runs the checks and keeps the row in the dataset,
        // applyUpdates writes it to the table, and commitUpdates marks it as no longer pending.
        // Stopping after the post would leave the table empty.
        q.post();
        q.applyUpdates();
        q.commitUpdates();
        EXPECT_EQ(tests::queryColumn(QStringLiteral("SELECT concat_ws(' ', codigo_empenho, codigo_objeto_custo, valor,"
                                                    " id_historico) FROM talmo_fin.custo_titulo_pagar")),
                  QStringList({QStringLiteral("9441 9451 320.00 9461")}));
        q.append();
        // The proposal now takes the written row into account: 500 - 320 = 180.
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toDouble(), 180.0);
        q.cancel();
    });
}

TEST_F(CustoTituloPagarTest, RowChecksInOrderWithAndWithoutTheBillingMethodThatSkipsAccess)
{
    regrasCustoPagar();
    // The pairs with and without the method show the order of the checks. For 9442 the user's
    // access is tested first and gives one message; with the method that step is skipped, and the
    // later check of commitment against object refuses the row with another. Object 9452 behaves
    // the same way. An inactive commitment and one of a revenue group fail in the later checks
    // although the user may use object 9451.
    const struct {
        qint64 empenho;
        const char* objeto; // "" none
        bool metodoC;
        const char* mensagem; // "" accepted
    } casos[] = {
        {9441, "9451", false, ""},
        {9441, "", false, ""},
        {9442, "", false, "Empenho Inexistente ou não permitido para o usuário!"},
        {9442, "", true, "Empenho não cadastrado ou não permitido para o objeto de custo!"},
        {9441, "9452", false, "Objeto Custo Inexistente ou não permitido para o usuário!"},
        {9441, "9452", true, "Objeto Custo não cadastrado ou não permitido para o usuário!"},
        {9444, "9451", false, "Empenho não cadastrado ou não permitido para o objeto de custo!"},
        {9443, "9451", false, "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
    };
    addTitulo(991);
    noEditor(991, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        for (const auto& c : casos) {
            exec(QStringLiteral("UPDATE talmo.config_talmo SET calculo_faturamento = %1")
                     .arg(c.metodoC ? QStringLiteral("'METODO_C'") : QStringLiteral("NULL")));
            q.append();
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(c.empenho);
            // An empty text leaves the field null. Setting it to 0 instead would put a value in
            // the row and test something else.
            if (*c.objeto)
                q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(QString::fromUtf8(c.objeto).toLongLong());
            const QString esperado = QString::fromUtf8(c.mensagem);
            if (esperado.isEmpty()) {
                EXPECT_NO_THROW(q.post()) << c.empenho << " " << c.objeto;
                // Throws the accepted row away before it is written, so the next case again starts
                // without rows.
                q.cancelUpdates();
                continue;
            }
            session->dialogs.answer(ui::mrOk, esperado);
            EXPECT_THROW(q.post(), ui::Abort) << c.empenho << " " << c.objeto << " " << c.metodoC;
            EXPECT_EQ(q.state(), db::DatasetState::Insert); // left for the user to correct
            q.cancel();
        }
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    // The statements of this fixture's TearDown do not name calculo_faturamento, so the test
    // restores it itself.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET calculo_faturamento = NULL"));
}

TEST_F(CustoTituloPagarTest, MinimumTermOfTheCommitmentOverridesTheCompanys)
{
    regrasCustoPagar();
    addTitulo(992); // due ten days after its issue
    // The title falls due 10 days after its issue, so the company's minimum of 30 refuses it. This
    // is set before the editor opens.
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET dias_minimo_vencimento = 30 WHERE codigo_empresa = 1"));
    noEditor(992, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9441);
        session->dialogs.answer(ui::mrOk, QStringLiteral("O prazo de vencimento deve ser maior que 30 dias!"));
        EXPECT_THROW(q.post(), ui::Abort);
        // A minimum of 0 for this commitment replaces the company's 30 and lets the 10 days
        // through. Zero is thus a setting of its own, not the same as having no row. The second
        // post works on the same row, which the refusal left in Insert.
        exec(QStringLiteral("INSERT INTO talmo_fin.parametros_empenho VALUES (1, 9441, 0)"));
        EXPECT_NO_THROW(q.post());
        q.cancelUpdates();
        // With 12 the 10 days are too short again, and the message must name the commitment's
        // figure, not the company's.
        exec(QStringLiteral("UPDATE talmo_fin.parametros_empenho SET dias_minimo_vencimento = 12"));
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9441);
        session->dialogs.answer(ui::mrOk, QStringLiteral("O prazo de vencimento deve ser maior que 12 dias!"));
        EXPECT_THROW(q.post(), ui::Abort);
        q.cancel();
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET dias_minimo_vencimento = NULL"));
}

TEST_F(CustoTituloPagarTest, PurchaseInvoiceEnteredFromTheConfiguredDateKeepsCommitmentsAndObjects)
{
    regrasCustoPagar();
    // Taken from the editor's own constant, so the test follows a change of wording.
    const QString bloqueio = TF_Titulo_Pagar_Detalhe::kBloqueioNotaCusto;
    // The four settings stand before, on and after the invoice's entry date, and unset. The limit
    // is inclusive: an invoice entered on the configured day itself is already locked. Without a
    // configured date nothing is locked.
    const struct {
        const char* desde; // data_sistema_custo_ne
        bool bloqueia;
    } casos[] = {{"DATE '2026-12-01'", true}, {"DATE '2026-12-10'", true}, {"DATE '2026-12-11'", false}, {"NULL", false}};
    exec(QStringLiteral("INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, origem, data_entrada)"
                        " VALUES (9701, 9701, 'M', TIMESTAMP '2026-12-10 00:00:00')"));
    int n = 0;
    for (const auto& c : casos) {
        const qint64 chave = 993 + n++;
        addTitulo(chave, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9701")},
                          {QStringLiteral("origem"), QStringLiteral("'M'")},
                          {QStringLiteral("numero_titulo"), QStringLiteral("'NE-%1'").arg(chave)}});
        custo(chave * 10, chave, 9441, "100.00", "9451");
        exec(QStringLiteral("UPDATE talmo.config_talmo SET data_sistema_custo_ne = %1").arg(QLatin1String(c.desde)));
        noEditor(chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            db::Query& q = *e.Q_Custo_Titulo_Pagar;
            ASSERT_EQ(q.recordCount(), 1);
            // the value, note and history stay editable
            q.edit();
            q.fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("90"));
            q.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("ajuste"));
            EXPECT_NO_THROW(q.post()) << c.desde;
            // One helper for both outcomes, so that the same three actions run in each case: they
            // must pass where the lock does not apply, and be refused with an error box where it
            // does.
            const auto recusa = [&](const std::function<void()>& f, const char* o) {
                if (!c.bloqueia) {
                    EXPECT_NO_THROW(f()) << c.desde << " " << o;
                    return;
                }
                session->dialogs.answer(ui::mrOk, bloqueio);
                EXPECT_THROW(f(), ui::Abort) << c.desde << " " << o;
                EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
            };
            q.edit();
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9441);
            // Commitment 9441 without object is a permitted pair under regrasCustoPagar. If the
            // post is refused, the cause can therefore be nothing but the invoice.
            q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(QVariant());
            recusa([&] { q.post(); }, "objeto");
            // A refused post leaves the row open for editing, while a successful one returns to
            // Browse. The row is cancelled just in the first case, so the next step starts from
            // the same state either way.
            if (q.state() != db::DatasetState::Browse)
                q.cancel();
            q.append();
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9441);
            recusa([&] { q.post(); }, "novo");
            if (q.state() != db::DatasetState::Browse)
                q.cancel();
            q.first();
            // The cursor is put on a row first, because the delete acts on the current one.
            recusa([&] { q.del(); }, "exclui");
            q.cancelUpdates();
            EXPECT_EQ(session->dialogs.pending(), 0);
        });
    }
    // The invoice is removed together with the setting, as its insert has no conflict clause.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET data_sistema_custo_ne = NULL;"
                        "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 9701"));
}

TEST_F(CustoTituloPagarTest, InvoiceTitleTakesTheInvoicesDistributionWithItsSavedValueOrNothingAtAll)
{
    // The invoice's rows add up to 100, so each amount can be read as a percentage. The configured
    // date lies one day before the invoice's, which makes the title take over this distribution.
    exec(QStringLiteral(
        "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, origem, data_entrada)"
        " VALUES (9702, 9702, 'M', current_date);"
        "DELETE FROM talmo_mat.custo_nota_entrada;"
        "INSERT INTO talmo_mat.custo_nota_entrada VALUES (1, 9702, 9441, 9451, 60.00), (2, 9702, 9442, NULL, 30.00),"
        " (3, 9702, 9442, 9451, 10.00);"
        "UPDATE talmo.config_talmo SET data_sistema_custo_ne = current_date - 1;"));
    addTitulo(996, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9702")},
                    {QStringLiteral("origem"), QStringLiteral("'M'")}});
    const auto linhas = [] {
        return tests::queryColumn(QStringLiteral("SELECT concat_ws(' ', codigo_empenho, codigo_objeto_custo, valor, origem)"
                                                 " FROM talmo_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = 996"
                                                 " ORDER BY id_custo_titulo_pagar"));
    };
    noEditor(996, [&](TF_Titulo_Pagar_Detalhe& e) {
        // opened without rows: the value typed reaches the table with the rows scaled to it
        ASSERT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        e.MainTable->fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("250,01"));
        // Each row is scaled by 250.01 / 100 and rounded to cents: 150.006 becomes 150.01, 75.003
        // becomes 75.00 and 25.001 becomes 25.00. Together they give exactly 250.01.
        e.GeraCustoTituloPagar();
        // The value is read from the table although the title has not been saved by the user. The
        // method writes it along with the rows, then leaves the title in edit.
        EXPECT_EQ(coluna(996, "valor"), QStringLiteral("250.01"));
        EXPECT_EQ(linhas(), QStringList({QStringLiteral("9441 9451 150.01 M"), QStringLiteral("9442 75.00 M"),
                                         QStringLiteral("9442 9451 25.00 M")}));
        EXPECT_EQ(e.Q_Custo_Titulo_Pagar->recordCount(), 3);
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        // the same value again: nothing to rebuild
        exec(QStringLiteral("UPDATE talmo_fin.custo_titulo_pagar SET observacao = 'mantida' WHERE sequencial_titulo_pagar = 996"));
        // The note written just before is the marker: rebuilt rows would come from the invoice and
        // would not carry it.
        e.GeraCustoTituloPagar();
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fin.custo_titulo_pagar WHERE observacao = 'mantida'")),
                  QStringLiteral("3"));
        // the rows fail: neither the title's new value nor any row is kept, the change stays pending
        exec(QStringLiteral(
            "CREATE FUNCTION talmo_fin.falha_custo_teste() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN RAISE EXCEPTION 'custo recusado'; END $$;"
            "CREATE TRIGGER tg_falha_custo_teste BEFORE INSERT ON talmo_fin.custo_titulo_pagar"
            " FOR EACH ROW EXECUTE FUNCTION talmo_fin.falha_custo_teste();"));
        e.MainTable->fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("400"));
        // The trigger refuses the insert of the new rows, which comes after the title's value has
        // changed. Value and rows have to succeed or fail together; otherwise the table would hold
        // a title of 400 with rows adding up to 250.01.
        EXPECT_ANY_THROW(e.GeraCustoTituloPagar());
        // Removed before the next call, which must be able to write, and before other tests insert
        // rows.
        exec(QStringLiteral("DROP TRIGGER tg_falha_custo_teste ON talmo_fin.custo_titulo_pagar;"
                            "DROP FUNCTION talmo_fin.falha_custo_teste();"));
        EXPECT_EQ(coluna(996, "valor"), QStringLiteral("250.01"));
        EXPECT_EQ(linhas().size(), 3);
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        // The failure undoes the table but not what the user typed, so a second attempt needs no
        // new entry.
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("VALOR")).asDecimal().toDouble(), 400.0);
        EXPECT_TRUE(e.MainTable->updatesPending() || frame::RegistroAlterado(e.MainTable));
        // once the rows may be written, the pending value goes with them
        e.GeraCustoTituloPagar();
        // The second attempt writes what was pending. The shares are again taken from the invoice:
        // 60, 30 and 10 percent of 400.
        EXPECT_EQ(coluna(996, "valor"), QStringLiteral("400.00"));
        EXPECT_EQ(linhas(), QStringList({QStringLiteral("9441 9451 240.00 M"), QStringLiteral("9442 120.00 M"),
                                         QStringLiteral("9442 9451 40.00 M")}));
    });
    // issued before the configured date: the rows stay as they are
    exec(QStringLiteral("UPDATE talmo.config_talmo SET data_sistema_custo_ne = current_date + 1;"
                        "UPDATE talmo_fin.custo_titulo_pagar SET observacao = 'antiga'"));
    noEditor(996, [&](TF_Titulo_Pagar_Detalhe& e) {
        e.MainTable->fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("10"));
        e.GeraCustoTituloPagar();
        // The method does nothing at all here: the typed 10 does not reach the table either, and
        // stays a matter for the ordinary saving of the title.
        EXPECT_EQ(coluna(996, "valor"), QStringLiteral("400.00"));
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fin.custo_titulo_pagar WHERE observacao = 'antiga'")),
                  QStringLiteral("3"));
    });
    exec(QStringLiteral("UPDATE talmo.config_talmo SET data_sistema_custo_ne = NULL;"
                        "DELETE FROM talmo_mat.custo_nota_entrada;"
                        "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 9702"));
}

TEST_F(CustoTituloPagarTest, TemplateStripInUnifiedModeAddsTheTemplatesSharesAfterNamingIt)
{
    // The shares are 70 and 30 percent. On 100.01 that gives 70.007 and 30.003, stored as 70.01
    // and 30.00, which add up to the title's value without a cent left over.
    exec(QStringLiteral(
        "DELETE FROM talmo_ger.tabela_rateio_item; DELETE FROM talmo_ger.tabela_rateio;"
        "INSERT INTO talmo_ger.tabela_rateio VALUES (71, 'FROTA 70/30');"
        "INSERT INTO talmo_ger.tabela_rateio_item VALUES (1, 71, 9441, 9451, 70), (2, 71, 9442, NULL, 30);"));
    addTitulo(997, {{QStringLiteral("valor"), QStringLiteral("100.01")}});
    noEditor(997, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_FALSE(e.pnlTabela->visible()); // not unified
    });
    // Changed between two openings, since the strip's visibility is settled when the editor opens.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = 1"));
    noEditor(997, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_TRUE(e.pnlTabela->visible());
        // an empty box: nothing asked, nothing added
        e.b_aplicaTabelaClick();
        EXPECT_EQ(session->dialogs.shown().size(), 0u);
        e.edtTabela->setText(QStringLiteral("71"));
        // The question names the template, so the user can notice a wrong number before rows are
        // added. Answering no must leave the table untouched.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela FROTA 70/30?"));
        e.b_aplicaTabelaClick();
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fin.custo_titulo_pagar")), QStringLiteral("0"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("FROTA 70/30?"));
        e.b_aplicaTabelaClick();
        EXPECT_EQ(tests::queryColumn(QStringLiteral("SELECT concat_ws(' ', codigo_empenho, codigo_objeto_custo, valor)"
                                                    " FROM talmo_fin.custo_titulo_pagar ORDER BY id_custo_titulo_pagar")),
                  QStringList({QStringLiteral("9441 9451 70.01"), QStringLiteral("9442 30.00")}));
        // The list and the remainder are checked as well as the table, because the new rows must
        // be visible at once, without reopening the title.
        EXPECT_EQ(e.Q_Custo_Titulo_Pagar->recordCount(), 2);
        EXPECT_EQ(e.txtADistribuir->caption(), QStringLiteral("0,00"));
        e.edtTabela->setText(QStringLiteral("7x"));
        // The text is checked before any lookup or question: "7x" is refused as a whole, not read
        // as template 7.
        session->dialogs.answer(ui::mrOk, QStringLiteral("não é um número de tabela válido"));
        EXPECT_THROW(e.b_aplicaTabelaClick(), ui::Abort);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = NULL;"
                        "DELETE FROM talmo_ger.tabela_rateio_item; DELETE FROM talmo_ger.tabela_rateio"));
}
