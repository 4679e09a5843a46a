// The small dialogs of the managers: observations of the selected documents, the NFSe key written into the
// document server's database, the number check before printing and the receipt choice.
#include "edoc/dialogs/tf_edoc_impressao_comprovantes.h"
#include "edoc/dialogs/tf_edoc_observacao.h"
#include "edoc/dialogs/tf_edoc_seta_chave_nfse.h"
#include "edoc/dialogs/tf_edoc_valida_numero_nota.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/ui/check_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/edit.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/dialogs/dialogos_fixture.h"
#include "tests/sys/test_files.h"
#include <QCoreApplication>
#include <QTemporaryDir>

namespace edoctest {
namespace {

// Puts two outgoing notes, one incoming note and two CTe of company 901 in the database and opens
// the observation window on them. The recording manager is handed straight to the window and not
// installed in the factory; what counts as selected is the SQL a test gives to selecionar().
class ObservacaoTest : public DialogosTest {
protected:
    void SetUp() override
    {
        DialogosTest::SetUp();
        gerenciador = std::make_unique<GerenciadorNativoGravador>();
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, id_nota_fiscal) VALUES"
            " (94701, 901, 1, 94701), (94702, 901, 2, 94702);"
            "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, id_nota_fiscal)"
            " VALUES (94701, 901, 1, 94701);"
            "INSERT INTO talmo_fis.cte (id_cte, codigo_empresa, emitente_id_entidade, situacao, fechado, numero_documento,"
            " serie) VALUES (94701, 901, 94701, 'D', 0, 94701, 1), (94702, 901, 94701, 'D', 0, 94702, 1)"));
        // The memo's starting text comes from a constant row with no table behind it; cached
        // updates are turned on before the query opens, so an edit of the memo has no table to
        // reach through this query.
        observacoes.setSql(QStringLiteral("SELECT 'texto anterior'::varchar OBSERVACOES"));
        observacoes.setCachedUpdates(true);
        observacoes.open();
    }
    void TearDown() override
    {
        // An answer still waiting means that an expected box never came up. This has to be checked
        // here, since the base TearDown destroys the session.
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The CTe name entity 94701 as their issuer, so the documents go before the base class
        // deletes the entities.
        tests::execSql(QStringLiteral("DELETE FROM talmo_fis.cte WHERE id_cte BETWEEN 94700 AND 94799;"
                                      "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 94700 AND 94799;"
                                      "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada BETWEEN 94700 AND 94799"));
        DialogosTest::TearDown();
    }
    // Only the SQL is set here. The manager closes and reopens this query each time it is asked
    // for its selection, so the new rows count from the next request on.
    void selecionar(const QString& sql)
    {
        gerenciador->selecao.close();
        gerenciador->selecao.setSql(sql);
    }
    // A trigger that refuses the update of a CTe when the condition holds, dropped with the guard.
    static auto recusaObservacao(const QString& condicao)
    {
        // The condition is pasted into the trigger as SQL and may use NEW, the row being written.
        // The names are fixed and created without OR REPLACE, so only one such trigger can exist
        // at a time.
        tests::execSql(QStringLiteral(
            "CREATE FUNCTION talmo_fis.recusa_observacao_teste() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN IF %1 THEN RAISE EXCEPTION 'observacao recusada'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER tg_recusa_observacao_teste BEFORE UPDATE ON talmo_fis.cte FOR EACH ROW"
            " EXECUTE FUNCTION talmo_fis.recusa_observacao_teste()").arg(condicao));
        // The caller must keep the returned guard in a named variable, or the trigger is gone at
        // once. The trigger is dropped first because PostgreSQL refuses to drop a function that a
        // trigger still uses.
        return qScopeGuard([] {
            tests::execSql(QStringLiteral("DROP TRIGGER tg_recusa_observacao_teste ON talmo_fis.cte;"
                                          "DROP FUNCTION talmo_fis.recusa_observacao_teste()"));
        });
    }
    // Gives the window all it works with before it is activated: the situation, the document type
    // ("ne", "ns" or "ct"), the database name, the source of the memo's text and the manager to
    // ask for the selection. The caller releases the window with free().
    edoc::TF_eDocObservacao* criar(const QString& tipo, const QString& situacao)
    {
        auto* w = ui::createForm<edoc::TF_eDocObservacao>(nullptr);
        w->prc_set_situacaoDocumento(situacao);
        w->prc_set_tipoObservacao(tipo);
        w->prc_set_database(QStringLiteral("Data_Base"));
        w->prc_set_dsObservacoes(&fonte);
        w->prc_set_telaEdoc(gerenciador.get());
        return w;
    }

    // The data source is built with the address of the query, so the query must be declared before
    // it.
    std::unique_ptr<GerenciadorNativoGravador> gerenciador;
    db::Query observacoes{QStringLiteral("Q_Observacoes")};
    db::DataSource fonte{QStringLiteral("DS_Observacoes"), &observacoes};
};

TEST_F(ObservacaoTest, EachTypeWritesItsColumnAndACancelledDocumentIsReadOnly)
{
    // Each case pairs a type with the selection it reads and the column it must fill. For the
    // notes the selection gives id_nota_fiscal while the check reads by sequencial; the fixture
    // stores the same number in both, so 94702 selected is 94702 read back.
    struct Caso {
        QString tipo, selecao, leitura;
    } casos[] = {
        {QStringLiteral("ne"), QStringLiteral("SELECT 94701 id_nota_fiscal"),
         QStringLiteral("SELECT observacoes_adicionais FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 94701")},
        {QStringLiteral("ns"), QStringLiteral("SELECT 94702 id_nota_fiscal"),
         QStringLiteral("SELECT observacoes_corpo FROM talmo_mat.nota_saida WHERE sequencial_nota_saida = 94702")},
        {QStringLiteral("ct"), QStringLiteral("SELECT 94701 id_cte"),
         QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 94701")},
    };
    for (const Caso& c : casos) {
        selecionar(c.selecao);
        auto* w = criar(c.tipo, QStringLiteral("A"));
        ui::testing::activate(*w);
        EXPECT_EQ(w->caption(), QStringLiteral("Observações"));
        EXPECT_FALSE(w->B_Novo->visible());
        EXPECT_FALSE(w->memObservacoes->readOnly());
        EXPECT_EQ(w->memObservacoes->text(), QStringLiteral("texto anterior"));
        // The type is added to the text so that each case looks for a value of its own: the "ns"
        // case must find "Entregar pela manhã ns" in its column.
        w->memObservacoes->setText(QStringLiteral("Entregar pela manhã ") + c.tipo);
        if (c.tipo == QLatin1String("ct"))
            ui::testing::grab(w, png(QStringLiteral("observacoes.png")));
        ui::testing::click(w->B_Grava);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(valor(c.leitura).toString(), QStringLiteral("Entregar pela manhã ") + c.tipo) << c.tipo.toStdString();
        // Saving only hides the window, so each turn of the loop has to free its own.
        w->free();
    }
    // Same type as the second case but situation "C" instead of "A": the memo, editable there, is
    // now read-only.
    auto* cancelada = criar(QStringLiteral("ns"), QStringLiteral("C"));
    ui::testing::activate(*cancelada);
    EXPECT_TRUE(cancelada->memObservacoes->readOnly());
    cancelada->free();
}

TEST_F(ObservacaoTest, TwoCteAskFirstAndAFailingStatementRollsBack)
{
    // Two rows in the selection are what brings up the question; the single-row cases of the
    // previous test save without one.
    selecionar(QStringLiteral("SELECT * FROM (VALUES (94701), (94702)) v (id_cte)"));
    auto* w = criar(QStringLiteral("ct"), QString());
    const auto free = qScopeGuard([w] { w->free(); });
    ui::testing::activate(*w);
    w->memObservacoes->setText(QStringLiteral("Carga frágil"));
    const QString pergunta = QStringLiteral("Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em "
                                            "todas CTe´s selecionadas.\rCofirma a operação?");
    // Answers are queued before the click that raises the box. With No the window closes and
    // neither CTe gets the text, so the count stays at 0.
    session->dialogs.answer(ui::mrNo, pergunta);
    ui::testing::click(w->B_Grava);
    EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtWarning);
    EXPECT_FALSE(w->isVisible());
    const QString conta = QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE id_cte IN (94701, 94702)"
                                         " AND observacoes_gerais = 'Carga frágil'");
    EXPECT_EQ(valor(conta).toInt(), 0);

    // The same window is shown again after closing, and the text is set anew for each round. With
    // Yes one save writes both documents, and the count goes from 0 to 2.
    ui::testing::activate(*w);
    w->memObservacoes->setText(QStringLiteral("Carga frágil"));
    session->dialogs.answer(ui::mrYes, pergunta);
    ui::testing::click(w->B_Grava);
    EXPECT_EQ(valor(conta).toInt(), 2);

    // the second document's statement fails: the first one's change is undone too
    const auto drop = recusaObservacao(QStringLiteral("NEW.id_cte = 94702"));
    // The trigger lets 94701 through and refuses 94702. Had the change to 94701 been kept, it
    // would now hold "Outra observação" and the count of "Carga frágil" would be 1; a count of 2
    // shows that both kept the former text.
    ui::testing::activate(*w);
    w->memObservacoes->setText(QStringLiteral("Outra observação"));
    session->dialogs.answer(ui::mrYes, pergunta)
        .answer(ui::mrOk, QStringLiteral("Problemas ao gravar Observações!\r"));
    ui::testing::click(w->B_Grava);
    // The text given to answer() is only the beginning of the box; the database's own message
    // comes after it.
    EXPECT_TRUE(session->dialogs.shown().back().text.contains(QStringLiteral("observacao recusada")));
    EXPECT_EQ(valor(conta).toInt(), 2);
    // The window began this transaction itself, so after the failure it must not leave it open.
    EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
    EXPECT_FALSE(w->isVisible()); // the window closes after the box
}

// Opened inside a caller's transaction, the window neither commits nor rolls back the caller's work: what it
// wrote waits for the caller's end, and a failing statement undoes only the window's part.
TEST_F(ObservacaoTest, InsideTheCallersTransactionTheCallerEndsIt)
{
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    const QString leitura = QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 94701");
    const QString doChamador = QStringLiteral("SELECT observacoes_corpo FROM talmo_mat.nota_saida WHERE sequencial_nota_saida = 94701");
    selecionar(QStringLiteral("SELECT 94701 id_cte"));
    auto* w = criar(QStringLiteral("ct"), QStringLiteral("A"));
    // A failed ASSERT leaves the test at once, possibly with the transaction still open; the guard
    // ends it before it frees the window.
    const auto free = qScopeGuard([&] {
        if (base.inTransaction())
            base.rollback();
        w->free();
    });

    base.startTransaction();
    ui::testing::activate(*w);
    w->memObservacoes->setText(QStringLiteral("Dentro da transação"));
    ui::testing::click(w->B_Grava);
    ASSERT_TRUE(base.inTransaction());
    // valor() reads through "Data_Base", the connection that holds the transaction, and so sees
    // the text before any commit.
    EXPECT_EQ(valor(leitura).toString(), QStringLiteral("Dentro da transação"));
    EXPECT_EQ(tests::queryValue(leitura), QString()); // not committed: another connection does not see it
    base.rollback();
    // The caller's rollback takes the window's text away, which it could not do if the window had
    // committed.
    EXPECT_TRUE(valor(leitura).isNull());

    // From here every update of a CTe is refused. The caller's own update below is on nota_saida,
    // which the trigger does not touch.
    const auto drop = recusaObservacao(QStringLiteral("true"));
    base.startTransaction();
    db::Query chamador;
    chamador.setSql(QStringLiteral("UPDATE talmo_mat.nota_saida SET observacoes_corpo = 'do chamador' WHERE sequencial_nota_saida = 94701"));
    // The caller's work comes before the window's in the same transaction, so a full rollback by
    // the window would lose it.
    chamador.execSql();
    ui::testing::activate(*w);
    w->memObservacoes->setText(QStringLiteral("Recusada"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao gravar Observações!\r"));
    ui::testing::click(w->B_Grava);
    ASSERT_TRUE(base.inTransaction());
    // After an error PostgreSQL refuses further statements in a transaction until it is rolled
    // back, wholly or to a savepoint. That this read works and still finds the caller's text shows
    // that only the window's part was undone.
    EXPECT_EQ(valor(doChamador).toString(), QStringLiteral("do chamador")); // the caller's block goes on
    base.commit();
    // Read over another connection after the commit: the caller's text has arrived, and the CTe
    // still has no observation.
    EXPECT_EQ(tests::queryValue(doChamador), QStringLiteral("do chamador"));
    EXPECT_EQ(tests::queryValue(leitura), QString());
}

// The document server's own database, made for the test and named in the installation's settings.
class ChaveNFSeTest : public DialogosTest {
protected:
    // The database is made once for all tests of the class. The process id in its name keeps two
    // runs at the same time apart.
    static void SetUpTestSuite()
    {
        DialogosTest::SetUpTestSuite();
        nome = QStringLiteral("edocnfse_%1").arg(QCoreApplication::applicationPid());
        tests::execSql(QStringLiteral("CREATE DATABASE %1").arg(nome));
    }
    // PostgreSQL does not drop a database that still has sessions, so the "EdocNFSe" connection is
    // closed first, if one was ever made.
    static void TearDownTestSuite()
    {
        if (db::Database* d = db::Database::find(QStringLiteral("EdocNFSe")))
            d->close();
        tests::execSql(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(nome));
        DialogosTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        DialogosTest::SetUp();
        const QString servidor = QStringLiteral("dbname=") + nome;
        // The order matters: the file names the server, the environment variable names the file,
        // and both must be in place before conexaoEdocNFSe() is asked for the database.
        ini = tests::writeFile(pasta.filePath(QStringLiteral("installation.ini")),
                               "[EdocNFSe]\r\nServerName=" + servidor.toUtf8() + "\r\n");
        anterior = qgetenv("CTE_INSTALLATION_SETTINGS");
        qputenv("CTE_INSTALLATION_SETTINGS", ini.toLocal8Bit());
        db::Database& base = edoc::conexaoEdocNFSe();
        // Bound by name to the document server's database; without it the statements would not go
        // to the one made for this class.
        db::Query q(QString(), base.databaseName());
        // The database outlives a single test, so the table is made anew each time. Only the first
        // row should change: the second has the same RPS but is already ENVIADA, the third is
        // REJEITADA but of RPS 9999. X1 to X3 tell the rows apart.
        for (const char* sql :
             {"DROP TABLE IF EXISTS \"TspdNFSe\"",
              "CREATE TABLE \"TspdNFSe\" (nrps varchar(20), situacao varchar(20), nprotocolo varchar(100),"
              " dtautorizacao date, nnota varchar(20), codverificacao varchar(20))",
              "INSERT INTO \"TspdNFSe\" VALUES ('1234', 'REJEITADA', NULL, NULL, NULL, 'X1'),"
              " ('1234', 'ENVIADA', 'P-ANTIGO', NULL, '1234', 'X2'), ('9999', 'REJEITADA', NULL, NULL, NULL, 'X3')"}) {
            q.setSql(QString::fromUtf8(sql));
            q.execSql();
        }
    }
    void TearDown() override
    {
        qputenv("CTE_INSTALLATION_SETTINGS", anterior);
        EXPECT_EQ(session->dialogs.pending(), 0);
        DialogosTest::TearDown();
    }
    // Gives each row as one text with its fields parted by bars, so that a whole table compares in
    // one step. The coalesce calls are needed because joining a NULL with || makes the whole text
    // NULL, and the ordering keeps the list the same from run to run.
    static QStringList linhas()
    {
        db::Query q(QString(), QStringLiteral("EdocNFSe"));
        q.setSql(QStringLiteral("SELECT nrps || '|' || situacao || '|' || coalesce(nprotocolo, '') || '|' ||"
                                " coalesce(dtautorizacao::text, '') || '|' || coalesce(nnota, '') || '|' ||"
                                " coalesce(codverificacao, '') FROM \"TspdNFSe\" ORDER BY nrps, coalesce(nprotocolo, '')"));
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }

    // Static because the suite's set-up and tear-down are static and run outside any test object.
    static inline QString nome;
    QTemporaryDir pasta;
    QString ini;
    QByteArray anterior;
};

// Follows one window through a refused and an accepted key, comparing the whole table each time so
// that a change to a wrong row shows as well.
TEST_F(ChaveNFSeTest, AShortKeyIsRefusedAndAGoodOneChangesOnlyThatRpsRejectedRows)
{
    auto* w = ui::createForm<edoc::TF_eDocSetaChaveNFSe>(nullptr);
    const auto free = qScopeGuard([w] { w->free(); });
    ui::testing::activate(*w);
    EXPECT_EQ(w->caption(), QStringLiteral("Informe Chave NFSe"));
    EXPECT_TRUE(w->edNFSe->readOnly());
    w->edNFSe->setText(QStringLiteral("1234"));
    const QStringList antes = linhas();
    // Seven characters with the hyphen: the window asks for the key again and the table stays as
    // it was.
    ui::testing::typeText(w->edChave, QStringLiteral("abc-xyz"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Informe a chave!"));
    ui::testing::click(w->SpeedButton2);
    EXPECT_EQ(linhas(), antes);

    // Nine characters are accepted, and the field turns what is typed into capitals.
    ui::testing::typeText(w->edChave, QStringLiteral("abcd-xyzw"));
    EXPECT_EQ(w->edChave->text(), QStringLiteral("ABCD-XYZW"));
    ui::testing::grab(w, png(QStringLiteral("chave_nfse.png")));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Ok, chave aplicada!"));
    ui::testing::click(w->SpeedButton2);
    const QDate hoje = QDate::currentDate();
    // The rejected row of RPS 1234 becomes ENVIADA, its protocol is the key followed by today's
    // date and a fixed ending, its note number becomes the RPS number, and X1 is cleared. Today
    // appears twice, as dd/MM/yyyy inside the protocol and as an ISO date in dtautorizacao. The
    // row also stays first, since "ABCD" sorts before "P-ANTIGO".
    EXPECT_EQ(linhas(), (QStringList{
                            QStringLiteral("1234|ENVIADA|ABCD-XYZW_%1 00:00:00_1_2705101|%2|1234|")
                                .arg(hoje.toString(QStringLiteral("dd/MM/yyyy")), hoje.toString(Qt::ISODate)),
                            QStringLiteral("1234|ENVIADA|P-ANTIGO||1234|X2"),
                            QStringLiteral("9999|REJEITADA||||X3"),
                        }));
    EXPECT_EQ(w->modalResult(), ui::mrOk);
}

// Needs no database, so it runs without the fixture and makes its own session. The expected
// number, 1500, is set before the window is activated; then the same button is pressed with an
// empty field, with 1501 and with 1500.
TEST(NumeroNota, TheExpectedNumberClosesWithOkAnotherNamesBoth)
{
    ui::testing::ScriptedSession session([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    auto* w = ui::createForm<edoc::TF_eDocValidaNumeroNota>(nullptr);
    const auto free = qScopeGuard([w] { w->free(); });
    w->v_numero_nota = 1500;
    ui::testing::activate(*w);
    EXPECT_EQ(w->caption(), QStringLiteral("Formulário de Confirmação"));
    session.dialogs.answer(ui::mrOk, QStringLiteral("É necessário informar o número da Nota!"));
    ui::testing::click(w->SpeedButton2);
    // mrNone means that the window has not ended: a refusal lets the user try again.
    EXPECT_EQ(w->modalResult(), ui::mrNone);
    ui::testing::typeText(w->edtNumero, QStringLiteral("1501"));
    session.dialogs.answer(ui::mrOk, QStringLiteral("O Número de Documento informado (1501) não corresponde com a "
                                                    "Sequencia correta de Numeração das Notas (1500). Por favor, "
                                                    "verifique!"));
    ui::testing::click(w->SpeedButton2);
    EXPECT_EQ(w->modalResult(), ui::mrNone);
    ui::testing::grab(w, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("numero_nota.png")));
    // typeText replaces what the field held; added to the earlier 1501 the number could not match.
    ui::testing::typeText(w->edtNumero, QStringLiteral("1500"));
    ui::testing::click(w->SpeedButton2);
    EXPECT_EQ(w->modalResult(), ui::mrOk);
    EXPECT_EQ(session.dialogs.pending(), 0);
}

// Shows the same window twice: left with Sair first, then ended by a choice. The caller learns the
// outcome from the modal result and from vVisualiza.
TEST(ImpressaoComprovantes, SairReturnsCancelAndAChoiceNeedsABox)
{
    ui::testing::ScriptedSession session([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    auto* w = ui::createForm<edoc::TF_eDoc_Impressao_Comprovantes>(nullptr);
    const auto free = qScopeGuard([w] { w->free(); });
    // showModal() returns only when the window ends, so the steps to take inside it are registered
    // beforehand and run while it is shown.
    session.modal.once(QStringLiteral("TF_eDoc_Impressao_Comprovantes"), [w](ui::Form&) {
        EXPECT_TRUE(w->cbxComprovanteEntrega->checked());
        EXPECT_TRUE(w->cbxRelacaoCanhotos->checked());
        ui::testing::grab(w, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("comprovantes.png")));
        ui::testing::click(w->B_Sair);
    });
    EXPECT_EQ(w->showModal(), ui::mrCancel);
    EXPECT_FALSE(w->vVisualiza);

    session.modal.once(QStringLiteral("TF_eDoc_Impressao_Comprovantes"), [w, &session](ui::Form&) {
        // Both boxes are still ticked from the first show, so one click on each leaves none.
        ui::testing::click(w->cbxComprovanteEntrega);
        ui::testing::click(w->cbxRelacaoCanhotos);
        session.dialogs.answer(ui::mrOk, QStringLiteral("Não foi selecionado uma opção para impressão!"));
        ui::testing::click(w->B_Imprime);
        // With no box ticked the print button only brings up the message; the window stays open,
        // and the next clicks still act on it.
        EXPECT_FALSE(w->modalEnded());
        // One ticked box is enough. B_Visualiza then ends the window with mrOk and sets
        // vVisualiza, which was still false after Sair.
        ui::testing::click(w->cbxRelacaoCanhotos);
        ui::testing::click(w->B_Visualiza);
    });
    EXPECT_EQ(w->showModal(), ui::mrOk);
    EXPECT_TRUE(w->vVisualiza);
    EXPECT_EQ(w->B_Imprime->caption(), QStringLiteral("Im&prime"));
    EXPECT_EQ(session.dialogs.pending(), 0);
}

} // namespace
} // namespace edoctest
