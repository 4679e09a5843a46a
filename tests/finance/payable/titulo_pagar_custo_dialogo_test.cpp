// The cost row dialog of a payable title and the tab's buttons: adding, changing and deleting rows as the user
// does, the commitment, object and history exits, the unified chart's account rules on a row's post.
#include "finance/api/install_windows.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_detalhe_custo.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include <QDir>

namespace {

using finance::TF_Titulo_Pagar_Detalhe;
using finance::TF_Titulo_Pagar_Detalhe_Custo;

// Commitments 9541-9549 of an expense group; the user may use objects 9551 and 9553, not 9552 nor 9554.
// Non-unified links: 9541 takes 9551, 9552 and no object in company 1.
// Accounts of company 1 (unified): 9541 permits 9551 and 9552; 9542 permits 9551 only; 9546 takes no objects;
// 9547 has an account below it; 9549 permits only objects the user may not use; 9548 permits 9552 and 9553
// through an account of company 2, of which company 1 is a branch.
void dadosCustoDialogo()
{
    // Two kinds of data are prepared here. The group, commitments, objects and history carry ON
    // CONFLICT DO NOTHING, so rows left by an earlier test are simply reused. The link, account
    // and branch inserts have no such clause, so those tables are emptied first and filled from
    // scratch. An account meets its commitment through the number in conta: 95410 with conta 9541
    // answers for commitment 9541. Account 95471 is there to give 95470 a child.
    tests::execSql(QStringLiteral(
        "DELETE FROM talmo_fin.custo_titulo_pagar; DELETE FROM talmo_ger.empenho_conta;"
        "DELETE FROM talmo_ger.objeto_custo_funcionario; DELETE FROM talmo_fin.parametros_empenho;"
        "DELETE FROM talmo_fis.conta_contabil_objeto_custo; DELETE FROM talmo_fis.conta_contabil;"
        "DELETE FROM talmo_fis.filial WHERE codigo_empresa_filial = 1;"
        "INSERT INTO talmo_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES (9501, 'DESPESAS', 'D')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) VALUES"
        " (9541, 'COMBUSTIVEL', 9501), (9542, 'PEDAGIO', 9501), (9546, 'TARIFAS', 9501), (9547, 'DESPESAS GERAIS', 9501),"
        " (9548, 'SEGUROS', 9501), (9549, 'ALUGUEIS', 9501) ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_ger.objeto_custo (codigo_objeto_custo, descricao) VALUES (9551, 'FROTA'), (9552, 'ALHEIO'),"
        " (9553, 'FILIAL'), (9554, 'SEDE') ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_ger.empenho_conta VALUES (9541, 1, 9551), (9541, 1, 9552), (9541, 1, 0);"
        "INSERT INTO talmo_ger.objeto_custo_funcionario VALUES (9551, 990101), (9553, 990101);"
        "INSERT INTO talmo_fis.historico (id_historico, codigo_historico, descricao) VALUES (9561, 88, 'FRETE PAGO')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_fis.filial VALUES (2, 1);"
        "INSERT INTO talmo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, codigo_conta_pai,"
        " possui_centro_custo) VALUES (95410, 1, 9541, 'COMBUSTIVEIS', NULL, 1), (95420, 1, 9542, 'PEDAGIOS', NULL, 1),"
        " (95460, 1, 9546, 'TARIFAS BANCARIAS', NULL, 0), (95470, 1, 9547, 'GERAIS', NULL, 0),"
        " (95471, 1, 9541, 'SUBCONTA', 95470, 0), (95480, 2, 9548, 'SEGUROS DA MATRIZ', NULL, 1),"
        " (95490, 1, 9549, 'ALUGUEIS', NULL, 1);"
        "INSERT INTO talmo_fis.conta_contabil_objeto_custo VALUES (95410, 9551), (95410, 9552), (95420, 9551),"
        " (95480, 9552), (95480, 9553), (95490, 9552), (95490, 9554);"));
}

// Drives the real editor and its dialog against a prepared database. A test stores its title and
// rows first, opens the editor with noEditorCusto, registers with noDialogo what is to happen
// inside the dialog, and then presses a button of the tab. Afterwards linhasCusto tells what
// reached the table.
class DialogoCustoPagarTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        finance::installWindows();
        dadosCustoDialogo();
        // The right to add, change and delete rows hangs on permite_excluir_distrib_fin, so it is
        // granted before an editor is opened. An UPDATE changes nothing if the employee row is
        // missing, so 990101 must exist by now.
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET permite_excluir_distrib_fin = 1, alterar_distribuicao = 0"
                            " WHERE codigo_funcionario = 990101"));
    }
    void TearDown() override
    {
        // The configuration, the accounting parameter and the employee's right are shared rows,
        // not data of one test, so they are put back here. A leftover plano_contas_unificado = 1
        // would turn the next test's commitments into accounts, and a leftover parameter would
        // show the history panel where a test expects it hidden.
        exec(QStringLiteral("DELETE FROM talmo_fin.custo_titulo_pagar;"
                            "UPDATE talmo.config_talmo SET plano_contas_unificado = NULL, calculo_faturamento = NULL;"
                            "UPDATE talmo_rh.funcionario SET permite_excluir_distrib_fin = 0 WHERE codigo_funcionario = 990101;"
                            "DELETE FROM talmo_fis.conta_contabil_objeto_custo; DELETE FROM talmo_fis.conta_contabil;"
                            "DELETE FROM talmo_fis.filial WHERE codigo_empresa_filial = 1;"
                            "DELETE FROM talmo_fis.parametro_contabil;"));
        TitulosPagarTest::TearDown();
    }
    // Opens the register window, then the editor on the title with this key, and runs the callback
    // while both are open. The title, its rows and the unified chart setting must be stored before
    // the call, because the editor loads them as it opens.
    void noEditorCusto(qint64 chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& olha)
    {
        auto w = registroAberto();
        noTitulo(*w, chave, olha);
    }
    static QStringList linhasCusto()
    {
        // Reads the table and not the editor's dataset, so a row that is posted but not yet
        // written does not show. concat_ws leaves out nulls: a row without object, history and
        // note comes back as just commitment and value, for example "9541 180.00". Ordering by id
        // gives the order of insertion.
        return tests::queryColumn(QStringLiteral(
            "SELECT concat_ws(' ', codigo_empenho, codigo_objeto_custo, valor, id_historico, observacao)"
            " FROM talmo_fin.custo_titulo_pagar ORDER BY id_custo_titulo_pagar"));
    }
    // The dialog shown by the next action, handled by the handler.
    void noDialogo(const std::function<void(TF_Titulo_Pagar_Detalhe_Custo&)>& olha)
    {
        // Must be called before the click that opens the dialog, since that click returns only
        // when the dialog has closed. The handler is copied into the lambda because it runs after
        // noDialogo has returned; what the handler itself captures by reference must still be
        // alive then. The cast to a reference throws if another form arrives under this name.
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Custo"), [olha](ui::Form& f) {
            olha(dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f));
        });
    }
};

} // namespace

TEST_F(DialogoCustoPagarTest, AddChangeAndDeleteRowsThroughTheDialogAsTheUserDoes)
{
    addTitulo(1101, {{QStringLiteral("valor"), QStringLiteral("500.00")}});
    // This parameter makes the dialog show its history panel. The unified test below stores no
    // such row and expects the panel hidden.
    exec(QStringLiteral("INSERT INTO talmo_fis.parametro_contabil (nome, valor_n) VALUES"
                        " ('p$_visualiza_historico_titulo_pagar', 1)"));
    noEditorCusto(1101, [&](TF_Titulo_Pagar_Detalhe& e) {
        // The dialog edits this same dataset, so the handlers below can read and type the new
        // row's fields through q while the dialog is open.
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        // browsed with its stored value: the first press only puts the title into edit
        e.MainTable->cancel();
        ASSERT_EQ(e.MainTable->state(), db::DatasetState::Browse);
        // The count is taken before the click so that the test can prove no window was added.
        // Comparing with zero would not do, as the windows opened on the way here may be counted
        // too.
        const qsizetype janelas = session->modal.shown().size();
        e.b_adicionaClick();
        EXPECT_EQ(session->modal.shown().size(), janelas);
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);

        // the second press opens the dialog on a new row proposing the whole value
        noDialogo([&](TF_Titulo_Pagar_Detalhe_Custo& d) {
            EXPECT_EQ(d.caption(), QStringLiteral("Distribuição Financeira"));
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toDouble(), 500.0);
            EXPECT_EQ(d.lblEmpenho->caption(), QStringLiteral("Empenho"));
            EXPECT_TRUE(d.L_Conta_Contabil->visible());
            EXPECT_TRUE(d.Panelhistorico->visible());
            EXPECT_EQ(d.txtADistribuir->caption(), QStringLiteral("500,00"));
            // saving without a commitment is refused, the row stays
            session->dialogs.answer(ui::mrOk, QStringLiteral("Cadastre um empenho válido!"));
            // Abort is how a refusal stops the click: the message has been answered, the dialog
            // stays open and the row stays in Insert. The answer has to be queued before the call
            // that raises the message.
            EXPECT_THROW(d.B_GravaClick(), ui::Abort);
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            // a commitment the user may not use
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9542);
            // Commitment 9542 exists and is active, but dadosCustoDialogo gives it no row in
            // empenho_conta. Outside the unified chart that link is what makes a commitment
            // usable, so leaving the field is refused.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido"
                                                             " para o usuário, pode não estar ativo ou não ser um empenho"
                                                             " financeiro! Verifique no cadastro de empenho!"));
            EXPECT_THROW(d.EmpenhoExit(), ui::Abort);
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9541);
            d.EmpenhoExit();
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).asString(), QStringLiteral("(9541) COMBUSTIVEL"));
            // an object of the commitment the user may not use, then the user's one with its account
            q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(9552);
            // Object 9552 is linked to commitment 9541 but missing from the employee's own
            // objects, so the refusal comes from the user's side. The queued text is just a piece
            // of the message; a fragment is enough for an answer to match.
            session->dialogs.answer(ui::mrOk, QStringLiteral("não pertencer a este empenho!"));
            EXPECT_THROW(d.ObjetoExit(), ui::Abort);
            q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(9551);
            d.ObjetoExit();
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("FROTA"));
            // Two accounts carry the number 9541, namely 95410 and its namesake 95471 below 95470.
            // The one linked to object 9551 is 95410, and its description is the one expected.
            EXPECT_EQ(d.L_Conta_Contabil->caption(), QStringLiteral("9541 - COMBUSTIVEIS"));
            q.fieldByName(QStringLiteral("CODIGO_HISTORICO")).setValue(88);
            d.HistoricoExit();
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_HISTORICO")).asString(), QStringLiteral("FRETE PAGO"));
            q.fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("320"));
            q.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("primeira"));
            EXPECT_FALSE(ui::testing::isBlank(
                ui::testing::grab(&d, QDir::temp().filePath(QStringLiteral("titulo_pagar_detalhe_custo.png")))));
            d.B_GravaClick();
        });
        e.b_adicionaClick();
        // The user typed history code 88, yet the stored value is the id 9561: leaving the field
        // resolves the code, and the row keeps the id. The remainder shown next is 500 - 320 =
        // 180.
        EXPECT_EQ(linhasCusto(), QStringList({QStringLiteral("9541 9551 320.00 9561 primeira")}));
        EXPECT_EQ(e.txtADistribuir->caption(), QStringLiteral("180,00"));
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);

        // the second row proposes the rest
        noDialogo([&](TF_Titulo_Pagar_Detalhe_Custo& d) {
            EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toDouble(), 180.0);
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9541);
            // No object is typed this time. That is accepted because 9541 has a link with object
            // 0, which stands for a row without object. With 180 added to 320 the title is fully
            // distributed.
            d.EmpenhoExit();
            d.B_GravaClick();
        });
        e.b_adicionaClick();
        EXPECT_EQ(linhasCusto().size(), 2);
        EXPECT_EQ(e.txtADistribuir->caption(), QStringLiteral("0,00"));
        e.PageControl1->setActivePage(e.tsDistribuicao);
        EXPECT_FALSE(ui::testing::isBlank(
            ui::testing::grab(&e, QDir::temp().filePath(QStringLiteral("titulo_pagar_distribuicao.png")))));

        // change the first: the dialog opens on it with its account shown
        const QStringList ids = tests::queryColumn(
            QStringLiteral("SELECT id_custo_titulo_pagar FROM talmo_fin.custo_titulo_pagar ORDER BY id_custo_titulo_pagar"));
        // Both ids are indexed below, so the test must stop here if a row is missing. ASSERT
        // leaves the lambda it stands in, not the whole test body.
        ASSERT_EQ(ids.size(), 2);
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), ids[0].toLongLong()));
        noDialogo([&](TF_Titulo_Pagar_Detalhe_Custo& d) {
            EXPECT_EQ(q.state(), db::DatasetState::Edit);
            // No exit handler has run yet, so the account must have been looked up while the
            // dialog was opening on the stored row.
            EXPECT_EQ(d.L_Conta_Contabil->caption(), QStringLiteral("9541 - COMBUSTIVEIS"));
            q.fieldByName(QStringLiteral("VALOR")).setValue(QStringLiteral("300"));
            d.B_GravaClick();
        });
        e.b_modificaClick();
        EXPECT_EQ(linhasCusto().value(0), QStringLiteral("9541 9551 300.00 9561 primeira"));

        // delete the 180 row: what is left to distribute is named
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), ids[1].toLongLong()));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        // Two messages come one after the other, the question and then the warning, and the
        // answers are queued in that order. The first row was lowered from 320 to 300, so without
        // the 180 row the remainder is 500 - 300 = 200.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Faltam 200 a serem distribuídos na apuração dos custos!!!"));
        e.b_excluiClick();
        EXPECT_EQ(linhasCusto(), QStringList({QStringLiteral("9541 9551 300.00 9561 primeira")}));
        // the last row: the title's value is missing
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Faltam 500 a serem distribuídos na apuração dos custos!!!"));
        e.b_excluiClick();
        EXPECT_TRUE(linhasCusto().isEmpty());
        // An answer or a handler still waiting would mean that an expected message or dialog did
        // not appear. Without these two checks such a silent omission would pass.
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(session->modal.pending(), 0);
    });
}

TEST_F(DialogoCustoPagarTest, DialogShowsTheUnifiedCaptionKeepsOriginARowsAndTheAccountsSingleObject)
{
    addTitulo(1102, {{QStringLiteral("valor"), QStringLiteral("100.00")}});
    // The rows go straight into the table, past the checks of the editor; that is how 11022 can
    // hold object 9551 under 9546, whose account takes no objects. The unified setting is switched
    // on before the editor opens, as the editor reads it then.
    exec(QStringLiteral("INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                        " codigo_empenho, codigo_objeto_custo, valor, origem) VALUES"
                        " (11021, 1102, 9541, 9551, 60.00, 'A'), (11022, 1102, 9546, 9551, 40.00, 'M');"
                        "UPDATE talmo.config_talmo SET plano_contas_unificado = 1"));
    noEditorCusto(1102, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), 11021));
        noDialogo([&](TF_Titulo_Pagar_Detalhe_Custo& d) {
            EXPECT_EQ(d.lblEmpenho->caption(), QStringLiteral("Conta Contábil"));
            // In this mode the commitment field itself holds the account, so the separate account
            // label has nothing to add.
            EXPECT_FALSE(d.L_Conta_Contabil->visible());
            EXPECT_FALSE(d.Panelhistorico->visible()); // no accounting parameter
            // a row of origin "A" keeps its destination
            EXPECT_FALSE(d.fldEmpenho->edit()->enabled());
            EXPECT_FALSE(d.fldEmpenho->button()->enabled());
            EXPECT_FALSE(d.fldObjeto->edit()->enabled());
            EXPECT_FALSE(d.fldObjeto->button()->enabled());
            d.close();
        });
        e.b_modificaClick();
        // an account without cost objects: the object goes
        ASSERT_TRUE(q.locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), 11022));
        noDialogo([&](TF_Titulo_Pagar_Detalhe_Custo& d) {
            EXPECT_TRUE(d.fldEmpenho->edit()->enabled());
            // The object is already gone although the user has done nothing: opening the dialog
            // applies the account's rule to the stored row.
            EXPECT_TRUE(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull());
            EXPECT_FALSE(d.fldObjeto->button()->enabled());
            // an account with exactly one object: it is filled in and locked
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9542);
            // Account 95420 permits object 9551 alone, so there is nothing to choose. The edit is
            // made read-only here, whereas for the row of origin "A" above it is disabled
            // altogether.
            d.EmpenhoExit();
            EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 9551);
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("FROTA"));
            EXPECT_FALSE(d.fldObjeto->button()->enabled());
            EXPECT_TRUE(d.fldObjeto->edit()->readOnly());
            // an account with accounts below it is no destination
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9547);
            session->dialogs.answer(ui::mrOk, QStringLiteral("Esta conta contábil pode não estar cadastrada"));
            EXPECT_THROW(d.EmpenhoExit(), ui::Abort);
            // The refused 9547 is still in the field at this point. A valid account has to go back
            // in before saving, or the post would be refused as well.
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(9542);
            d.B_GravaClick();
        });
        e.b_modificaClick();
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT concat_ws(' ', codigo_empenho, codigo_objeto_custo)"
                                                   " FROM talmo_fin.custo_titulo_pagar WHERE id_custo_titulo_pagar = 11022")),
                  QStringLiteral("9542 9551"));
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(session->modal.pending(), 0);
    });
}

TEST_F(DialogoCustoPagarTest, UnifiedChartChecksOfARowByTheAccountsPermittedObjects)
{
    // The rows follow the links of dadosCustoDialogo. For 9541 both objects are permitted by the
    // account, so 9551 passes, 9552 fails on the user's side, and an empty object fails because
    // two candidates leave the choice open. For 9542 the single object 9551 replaces even a typed
    // 9553. For 9549 the account's objects and the user's have none in common.
    const struct {
        qint64 conta;
        const char* objeto; // "" none
        bool metodoC;
        const char* mensagem; // "" accepted
        const char* gravado;  // the object stored when accepted ("" none)
    } casos[] = {
        {9541, "9551", false, "", "9551"},
        {9541, "9552", false,
         "Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, verifique no Plano"
         " de Contas Unificado, aba Objeto Custo!", ""},
        {9541, "9552", true, "Objeto Custo não cadastrado ou não permitido para o usuário!", ""},
        {9541, "", false, "Conta Contábil não cadastrada ou não permitida para o objeto de custo!", ""},
        {9549, "", false, "Conta Contábil Inexistente ou não permitida para o usuário!", ""},
        {9548, "9553", false, "", "9553"},                    // the account of the company it is a branch of
        {9542, "", false, "", "9551"},                        // one object: forced
        {9542, "9553", false, "", "9551"},
        {9546, "9551", false, "", ""},                        // no cost objects: cleared
        {9547, "", false,
         "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano"
         " de Contas! ", ""},
    };
    addTitulo(1103, {{QStringLiteral("valor"), QStringLiteral("100.00")}});
    exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = 1"));
    noEditorCusto(1103, [&](TF_Titulo_Pagar_Detalhe& e) {
        ASSERT_EQ(e.plano_contas_unificado, 1);
        e.F_Custo->plano_contas_unificado = 1; // as the dialog reads it at its show
        db::Query& q = *e.Q_Custo_Titulo_Pagar;
        for (const auto& c : casos) {
            // The setting is changed while the editor is open, so it has to be read again at each
            // post. In the table it decides which of two messages object 9552 meets; the refusal
            // itself stands in both cases.
            exec(QStringLiteral("UPDATE talmo.config_talmo SET calculo_faturamento = %1")
                     .arg(c.metodoC ? QStringLiteral("'METODO_C'") : QStringLiteral("NULL")));
            q.append();
            q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(c.conta);
            if (*c.objeto)
                q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(QString::fromUtf8(c.objeto).toLongLong());
            const QString esperado = QString::fromUtf8(c.mensagem);
            if (esperado.isEmpty()) {
                EXPECT_NO_THROW(q.post()) << c.conta << " " << c.objeto;
                // Read after the post because the post may change the object: it fills in 9551 for
                // 9542 and empties the field for 9546.
                EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asString(), QString::fromUtf8(c.gravado))
                    << c.conta << " " << c.objeto;
                // The row was posted but not written to the table. Dropping it keeps an accepted
                // case out of the next one.
                q.cancelUpdates();
                continue;
            }
            session->dialogs.answer(ui::mrOk, esperado);
            EXPECT_THROW(q.post(), ui::Abort) << c.conta << " " << c.objeto << " " << c.metodoC;
            ASSERT_FALSE(session->dialogs.shown().empty());
            // The queued answer would also match a part of the message, so the whole text is
            // compared here.
            EXPECT_EQ(session->dialogs.shown().back().text, esperado);
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            q.cancel();
        }
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

TEST_F(DialogoCustoPagarTest, RefundModeDeletesTheRowFromTheTableAtOnce)
{
    addTitulo(1104, {{QStringLiteral("valor"), QStringLiteral("100.00")}});
    exec(QStringLiteral("INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                        " codigo_empenho, valor, origem) VALUES (11041, 1104, 9541, 100.00, 'M')"));
    noEditorCusto(1104, [&](TF_Titulo_Pagar_Detalhe& e) {
        ASSERT_EQ(e.Q_Custo_Titulo_Pagar->recordCount(), 1);
        // In this mode the delete skips the confirmation, which is why just one answer is queued.
        e.Registro->utiliza_devolucao = 1;
        // no question; the warning names what is now missing
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Faltam 100 a serem distribuídos"));
        e.b_excluiClick();
        e.Registro->utiliza_devolucao = 0;
        EXPECT_TRUE(linhasCusto().isEmpty());
        // The row has left the table and the dataset holds no deferred delete, so nothing about
        // the deletion waits for the title to be saved.
        EXPECT_FALSE(e.Q_Custo_Titulo_Pagar->updatesPending());
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}
