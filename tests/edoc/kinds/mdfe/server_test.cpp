// The document-server manager's MDFe send, resolve, discard, mode switch, e-mail and XML export on the demo
// manifests 601 and 602, against the fake document server on 127.0.0.1.
#include "platform/db/connection.h"
#include "platform/ui/button.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "tests/edoc/kinds/mdfe/servidor_mdfe_fixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

namespace {

using edoctest::ServidorMDFeTest;
using peers::FakeMDFe;
using Resultado = FakeMDFe::Resultado;
using Script = peers::FakeDocumentServer::Script;

// Drives the server window by button clicks and checks the outcome in three places: the manifest's
// row, the requests the fake server counted, and the lines and colours of the window's log. Every
// naJanela call opens and leaves one window and replaces the kept log, so cor and textoLog speak
// of the latest window only. Request counts belong to the fake object; table-driven tests that
// need a clean start therefore reset the rows and call novoServidor in each pass. A dialog's
// answer must be queued before the action that raises it, and results or scripts must be set on
// the fake currently in use.
class EnvioServidorMDFe : public ServidorMDFeTest {
protected:
    void envia(edoc::TF_eDoc& w) { ui::testing::click(w.btnEnvia); }
    void resolve(edoc::TF_eDoc& w) { ui::testing::click(w.btnResolve); }
    int auditoria(const char* inicio)
    {
        // QString::arg replaces only %1; the percent sign after it stays as the LIKE wildcard, so
        // the count covers every text that begins with the prefix.
        return value(QStringLiteral("SELECT count(*) FROM talmo.log_talmo WHERE form = 'F_eDoc' AND observacao LIKE '%1%'")
                         .arg(QLatin1String(inicio)))
            .toInt();
    }
};

TEST_F(EnvioServidorMDFe, ABatchOfTwoIsPostedOnceEachManifestConsultedByItsKeyAndStoredWithItsXml)
{
    // The counts cover the whole log table, so they are taken before the send and only the
    // difference is checked afterwards.
    const int retornos = auditoria("Retorno MDFE - "), consultas = auditoria("Consulta MDFE - ");
    naJanela({601, 602}, [&](edoc::TF_eDoc& w) { envia(w); });
    EXPECT_EQ(pedidos("envia"), 1) << textoLog().toStdString();
    const auto enviados = fake->requests();
    QString texto;
    // The loop keeps the file text of the last send request, which is the only one, since the
    // count above must be 1.
    for (const auto& r : enviados)
        if (r.operation == QLatin1String("envia"))
            texto = r.field(QStringLiteral("arquivo"));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Formato=tx2\r\nincluirenviMDFe\r\nidLote="))) << texto.left(80).toStdString();
    // The count includes the occurrence at the start of the text checked above, so exactly one
    // more follows it.
    EXPECT_EQ(texto.count(QStringLiteral("incluirenviMDFe")), 2);
    for (int id : {601, 602}) {
        SCOPED_TRACE(id);
        const QString k = chave(id);
        EXPECT_EQ(fake->mdfe().tomados(k), 1);
        EXPECT_EQ(pedidos("consulta", k), 2); // after the send, then the authorised XML
        EXPECT_EQ(mdfe(id, "situacao"), QStringLiteral("A"));
        // The protocol and the XML are compared with what the fake holds for the key, so the row
        // must carry the server's own values and not merely be filled.
        EXPECT_EQ(mdfe(id, "numero_protocolo"), fake->mdfe().campo(k, QStringLiteral("nprotenvio")));
        EXPECT_EQ(mdfe(id, "arquivo_mdfe"), fake->mdfe().campo(k, QStringLiteral("xml")));
        EXPECT_FALSE(mdfe(id, "data_autorizacao").isEmpty());
        EXPECT_EQ(mdfe(id, "forma_emissao"), QStringLiteral("1"));
        EXPECT_EQ(cor(QStringLiteral("MDFe: %1 : Resultado: 100  Autorizado o uso do MDF-e").arg(id)), verde) << textoLog().toStdString();
    }
    EXPECT_EQ(auditoria("Retorno MDFE - "), retornos + 1);
    // Two requests per manifest make four in all, yet the log grows by two rows, one for each
    // manifest.
    EXPECT_EQ(auditoria("Consulta MDFE - "), consultas + 2);
}

TEST_F(EnvioServidorMDFe, ABatchNumberWith999IsNotTakenForTheKey)
{
    // the answer's lines start "1999|key|…": the contingency rule would take the batch number for the key
    exec(QStringLiteral("SELECT setval('talmo_fis.sq_mdfe_numero_lote', 1998)"));
    // After setval with 1998 PostgreSQL hands out 1999 next, so the batch number of this send
    // contains the digits 999.
    naJanela({601}, [&](edoc::TF_eDoc& w) { envia(w); });
    // Two consultations under the real key show that the key was read from its own field of the
    // answer; a batch number taken for it would leave this count at 0.
    EXPECT_EQ(pedidos("consulta", chave(601)), 2) << textoLog().toStdString();
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A")) << textoLog().toStdString();
}

TEST_F(EnvioServidorMDFe, EachAnswerOfTheServerGivesItsLetterAndColour)
{
    const struct {
        const char* caso;
        Resultado resultado;
        const char* letra;
        // Inside the loop c.verde is this flag, while the plain verde beside it is the fixture's
        // colour.
        bool verde;
    } casos[] = {
        {"autorizada", Resultado::Autorizada, "A", true},
        {"denegada", Resultado::Denegada, "G", false},
        {"autorizada em duplicidade", Resultado::Duplicidade, "P", false},
        // a rejection changes the letter only on a resolve
        {"rejeitada", Resultado::Rejeitada, "P", false},
        {"encerrada", Resultado::Encerrada, "E", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The row goes back to typing in every pass, because the send refuses a manifest in any
        // other state and the previous pass may have left A, G, P or E.
        exec(edoctest::sqlMDFesDemoEmDigitacao());
        novoServidor();
        // Must follow novoServidor, which replaces the fake and with it any result set earlier.
        fake->mdfe().setResultado(chave(601), c.resultado);
        naJanela({601}, [&](edoc::TF_eDoc& w) { envia(w); });
        EXPECT_EQ(mdfe(601, "situacao"), QLatin1String(c.letra));
        // The searched text stops before the result code, so the same lookup finds the manifest's
        // line in all five cases.
        EXPECT_EQ(cor(QStringLiteral("MDFe: 601 : Resultado:")), c.verde ? verde : vermelho) << textoLog().toStdString();
    }
}

TEST_F(EnvioServidorMDFe, AContingencyTextIsRegisteredAndShownGreenInProcessingWithItsDateAndReason)
{
    exec(edoctest::sqlMDFesDemoEmDigitacao(2));
    fake->setMode(QStringLiteral("mdfe"), QStringLiteral("CONTINGENCIA"));
    naJanela({601}, [&](edoc::TF_eDoc& w) {
        // The mode is set on the server before the window opens, and naJanela waits for the entry
        // status, so the list already stands on contingency without the test touching it.
        EXPECT_EQ(w.comboModo->itemIndex(), 1);
        // The reason has to be in the box before the click, since the send stores it with the
        // manifest.
        w.ComboBoxMotivoContingencia->setText(QStringLiteral("SEFAZ FORA DO AR HA MAIS DE UMA HORA"));
        envia(w);
    });
    // Green does not mean authorised here: the manifest stays in processing, and its emission form
    // is 2 where a normal send stores 1.
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(mdfe(601, "forma_emissao"), QStringLiteral("2"));
    EXPECT_EQ(mdfe(601, "contingencia_justificativa"), QStringLiteral("SEFAZ FORA DO AR HA MAIS DE UMA HORA"));
    // Only the day is compared, by the database's own clock, because the exact second of the send
    // is not known to the test. PostgreSQL gives a true boolean back as t.
    EXPECT_EQ(value(QStringLiteral("SELECT contingencia_data::date = current_date FROM talmo_fis.mdfe WHERE id_mdfe = 601")),
              QStringLiteral("t"));
    EXPECT_EQ(cor(QStringLiteral("MDFe: 601 : Resultado: MDFe emitido em Contingência")), verde) << textoLog().toStdString();
}

TEST_F(EnvioServidorMDFe, TheChecksRefuseBeforeAnyPost)
{
    // a manifest in processing among the selection
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'P' WHERE id_mdfe = 602"));
    // The queued answer also carries the expected text of the box; the check for zero pending
    // answers below proves that the box really came up.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\r"
                                                     "Utilize o botão resolver caso tenha MDFe em Processamento."));
    naJanela({601, 602}, [&](edoc::TF_eDoc& w) { envia(w); });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // One unfit manifest refuses the whole selection: 601 was in typing and could have gone alone,
    // but it stays untouched.
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("D"));
    // the server numbers the manifests itself
    exec(edoctest::sqlMDFesDemoEmDigitacao());
    // The rows are back in typing, so the state check passes this time and the server's numbering
    // is the only ground left for a refusal. This one is reported in the log, with no dialog
    // queued.
    fake->setAutomaticNumbering(QStringLiteral("mdfe"), QStringLiteral("1"));
    naJanela({601}, [&](edoc::TF_eDoc& w) { envia(w); });
        EXPECT_EQ(cor(QStringLiteral("automática ativa no ManagerEdoc.")), vermelho) << textoLog().toStdString();
    EXPECT_EQ(cor(QStringLiteral("Atenção! Operação não permitida!")), vermelho) << textoLog().toStdString();
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("D"));
    // The same fake served both attempts, so this zero covers the refused selection as well as the
    // refused numbering.
    EXPECT_EQ(pedidos("envia"), 0);
}

TEST_F(EnvioServidorMDFe, AManifestAnotherStationTakesAfterTheCheckIsLeftOutOfTheBatch)
{
    // the other station takes 602 (uncommitted when this one checks; committed while this one takes it)
    db::Connection outra(QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("edoc_mdfe_servidor")));
    // The open transaction holds the lock on row 602 while other connections still read D. This
    // station's check therefore passes, and its own update of the row has to wait for the commit.
    outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_fis.mdfe SET situacao = 'P', usuario_transmissao = 'OUTRA'"
                                    " WHERE id_mdfe = 602 AND situacao = 'D'"));
    naJanela({601, 602}, [&](edoc::TF_eDoc& w) {
        // The commit needs a thread of its own because the click below blocks this one while the
        // row is locked; committing after the click would never be reached.
        std::thread estacao([&] {
            // The pause lets the check run before the commit. Were the commit to come first, the
            // check would already read P and refuse the whole selection with a dialog, as in the
            // test above.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            outra.execScript(QStringLiteral("COMMIT"));
        });
        envia(w);
        // The join must come before the lambda ends: destroying a std::thread that is still
        // joinable terminates the program, and the thread uses the connection by reference.
        estacao.join();
    });
    EXPECT_EQ(cor(QStringLiteral("MDFe 602 não foi enviado")), vermelho) << textoLog().toStdString();
    EXPECT_EQ(pedidos("envia"), 1);
    // Losing 602 does not stop the batch: 601 is still posted and authorised, while 602 keeps the
    // other station's user and its key never reaches the server.
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(mdfe(602, "usuario_transmissao"), QStringLiteral("OUTRA"));
    EXPECT_FALSE(fake->mdfe().tem(chave(602)));
}

TEST_F(EnvioServidorMDFe, ALostAnswerIsNeverPostedAgainEveryManifestOfTheBatchIsConsulted)
{
    const struct {
        const char* caso;
        // The stall of 3000 ms outlasts the ReplyTimeout=2 that the fixture writes to the
        // installation settings, so the client gives up waiting although the server has done its
        // work.
        Script script;
        const char* letra; // what the server took decides
    } casos[] = {
        {"dropped after the effect", Script::drop(), "A"},
        {"truncated", Script::truncated(), "A"},
        {"HTML after the effect", Script::afterEffect(Script::html()), "A"},
        {"stalled", Script::stallFor(std::chrono::milliseconds(3000)), "A"},
        {"status 502 before the effect", Script::httpStatus(502), "P"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(edoctest::sqlMDFesDemoEmDigitacao());
        novoServidor();
        // Scripts only the answer to the send; the consultations that follow are answered from
        // what the server really holds.
        fake->script(QStringLiteral("mdfe"), QStringLiteral("envia"), c.script);
        naJanela({601, 602}, [&](edoc::TF_eDoc& w) { envia(w); });
        // The fake is new in each pass, so 1 means that the failed answer led to no second post in
        // this very case.
        EXPECT_EQ(pedidos("envia"), 1);
        for (int id : {601, 602}) {
            // The exact number is left open, since it may differ with the case; what counts is
            // that each manifest was asked for at least once.
            EXPECT_EQ(pedidos("consulta", chave(id)) >= 1, true);
            EXPECT_EQ(mdfe(id, "situacao"), QLatin1String(c.letra)) << textoLog().toStdString();
        }
        // Only the 502 case gets here: the server took nothing, the consultation cannot settle the
        // state, and the log must say so in red.
        if (QLatin1String(c.letra) == QLatin1String("P"))
            EXPECT_EQ(cor(QStringLiteral("MDFe 601 ficou em Processamento sem a resposta do servidor")), vermelho)
                << textoLog().toStdString();
    }
    // The batch the server never took: the resolve finds no handle and puts them back to typing, no discard.
    naJanela({601, 602}, [&](edoc::TF_eDoc& w) { resolve(w); });
    // This part relies on the 502 case being the last in the table, because it works on the rows
    // in processing and on the fake that case leaves behind.
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("D")) << textoLog().toStdString();
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("D"));
    // One resolve request for each of the two manifests. The single send counted below is still
    // the one from the last pass of the loop.
    EXPECT_EQ(pedidos("resolve"), 2);
    EXPECT_EQ(pedidos("descarta"), 0);
    EXPECT_EQ(pedidos("envia"), 1);
}

TEST_F(EnvioServidorMDFe, TheResolveAppliesWhatTheServerHoldsAndDiscardsOnlyOnItsRefusal)
{
    const struct {
        const char* caso;
        Resultado envio;
        // Empty means that the fake answers the resolve from its own state; a value replaces that
        // answer.
        std::optional<Script> resolveScript;
        const char* letra;
        // Exact numbers of requests, so a resolve repeated after a lost answer would fail the last
        // case, which allows one resolve and no discard.
        int resolves, descartes;
        const char* linha;
    } casos[] = {
        {"rejected at the send: discarded, no resolve post", Resultado::Rejeitada, {}, "D", 0, 1, "Rejeição: CNPJ do emitente inválido"},
        {"in processing: resolved there", Resultado::EmProcessamento, {}, "A", 1, 0, "Autorizado o uso do MDF-e"},
        {"a refusal of the resolve discards it", Resultado::EmProcessamento,
         Script::exception(QStringLiteral("EspdManMDFeException"), QStringLiteral("Falha ao resolver")), "D", 1, 1, "Falha ao resolver"},
        {"a lost resolve answer is no refusal", Resultado::EmProcessamento, Script::drop(), "A", 1, 0, "Autorizado o uso do MDF-e"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(edoctest::sqlMDFesDemoEmDigitacao());
        novoServidor();
        fake->mdfe().setResultado(chave(601), c.envio);
        naJanela({601}, [&](edoc::TF_eDoc& w) { envia(w); });
        // The resolve can only be judged from a manifest in processing. Both results used in the
        // table, rejected and in processing, must leave P after the send, otherwise the rest of
        // the pass proves nothing.
        ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("P")) << textoLog().toStdString();
        if (c.resolveScript)
            fake->script(QStringLiteral("mdfe"), QStringLiteral("resolve"), *c.resolveScript);
        naJanela({601}, [&](edoc::TF_eDoc& w) { resolve(w); });
        EXPECT_EQ(mdfe(601, "situacao"), QLatin1String(c.letra)) << textoLog().toStdString();
        EXPECT_EQ(pedidos("resolve"), c.resolves);
        EXPECT_EQ(pedidos("descarta"), c.descartes);
        // Searches the log of the second window, as the one from the send was replaced when the
        // resolve window was left.
        EXPECT_TRUE(textoLog().contains(QString::fromUtf8(c.linha))) << textoLog().toStdString();
        // A discarded manifest must be gone on both sides: its row is back in typing with the
        // normal emission form, and the server no longer holds the key, which leaves it free for a
        // new send.
        if (QLatin1String(c.letra) == QLatin1String("D")) {
            EXPECT_EQ(mdfe(601, "forma_emissao"), QStringLiteral("1"));
            EXPECT_FALSE(fake->mdfe().tem(chave(601)));
        }
    }
}

TEST_F(EnvioServidorMDFe, AnErrorAnswersBlanksGoOnlyIntoAnEmptyXmlColumn)
{
    for (const bool guardado : {false, true}) {
        SCOPED_TRACE(guardado ? "a stored XML" : "no XML");
        exec(edoctest::sqlMDFesDemoEmDigitacao());
        novoServidor();
        fake->mdfe().setResultado(chave(601), Resultado::Rejeitada);
        naJanela({601}, [&](edoc::TF_eDoc& w) { envia(w); });
        // The XML is stored between the send and the resolve, so the resolve is the step that
        // meets a filled column.
        if (guardado)
            exec(QStringLiteral("UPDATE talmo_fis.mdfe SET arquivo_mdfe = '<mdfeProc>anterior</mdfeProc>' WHERE id_mdfe = 601"));
        // the rejected manifest has no XML at the server: its XML request answers an exception
        naJanela({601}, [&](edoc::TF_eDoc& w) { resolve(w); });
        EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("D"));
        // The error answer brings two blanks. They fill the empty column, but an XML already
        // stored survives them, even though the manifest itself returns to typing in both passes.
        EXPECT_EQ(mdfe(601, "arquivo_mdfe"), guardado ? QStringLiteral("<mdfeProc>anterior</mdfeProc>") : QStringLiteral("  "));
    }
}

TEST_F(EnvioServidorMDFe, TheResolveRunsOnlyInTheNormalMode)
{
    // The manifest is put in processing, the state a resolve is meant for, so that the server's
    // mode is the only reason to refuse.
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'P' WHERE id_mdfe = 601"));
    fake->setMode(QStringLiteral("mdfe"), QStringLiteral("CONTINGENCIA"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
    naJanela({601}, [&](edoc::TF_eDoc& w) { resolve(w); });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The refusal comes before any consultation, and the row keeps its state.
    EXPECT_EQ(pedidos("consulta"), 0);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
}

TEST_F(EnvioServidorMDFe, TheModeSwitchesBothWaysAndARefusalPutsTheServersModeBack)
{
    naJanela({601}, [&](edoc::TF_eDoc& w) {
        // Each answer is queued right before its own switch, which ties every text to the change
        // that must raise it.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \r"
                                                         "Informe o Motivo da Contingência."));
        w.comboModo->setItemIndex(1);
        // The test calls the change handler itself after setting the index.
        w.alterarModoEmissao();
        EXPECT_EQ(fake->mode(QStringLiteral("mdfe")), QStringLiteral("CONTINGENCIA"));
        EXPECT_TRUE(w.GroupBoxMotivoContingencia->visible());
        session->dialogs.answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
        w.comboModo->setItemIndex(0);
        w.alterarModoEmissao();
        EXPECT_EQ(fake->mode(QStringLiteral("mdfe")), QStringLiteral("NORMAL"));
        EXPECT_FALSE(w.GroupBoxMotivoContingencia->visible());
        // refused: the box, the list back on the server's mode, its status asked again
        const int status = pedidos("status");
        // Refuses the next mode change only at the server, so the window has already moved its
        // list to contingency when the error arrives.
        fake->script(QStringLiteral("mdfe"), QStringLiteral("modo"),
                     Script::exception(QStringLiteral("EModoOperacao"), QStringLiteral("Modo bloqueado")));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no "
                                                         "campo Progresso!\rEModoOperacao Modo bloqueado"));
        w.btnAtualizaStatus->setEnabled(true);
        w.comboModo->setItemIndex(1);
        w.alterarModoEmissao();
        // The list was set to 1 just above; it returns to 0 because the server is still in normal
        // mode.
        EXPECT_EQ(w.comboModo->itemIndex(), 0);
        EXPECT_EQ(pedidos("status"), status + 1);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// ---- e-mail and export of authorised manifests

class EmailServidorMDFe : public ServidorMDFeTest {
protected:
    void SetUp() override
    {
        // The base comes first: it opens the database and creates the fake, and both the inserts
        // and autorizado below need them.
        ServidorMDFeTest::SetUp();
        // The addresses hang on the recipients of CT-e 2 and 4, not on the manifests. An address
        // that is already there is skipped instead of failing the set-up.
        exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)"
                            " SELECT c.destinatario_id_entidade, 'FA', 'recebimento@destinatario1002.com.br'"
                            " FROM talmo_fis.cte c WHERE c.id_cte = 2 ON CONFLICT DO NOTHING;"
                            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)"
                            " SELECT c.destinatario_id_entidade, 'FA', 'fiscal@destinatario1004.com.br'"
                            " FROM talmo_fis.cte c WHERE c.id_cte = 4 ON CONFLICT DO NOTHING"));
        autorizado(601);
        autorizado(602);
    }
    void TearDown() override
    {
        // Runs before the base's TearDown, which closes the database, and deletes by address so
        // that the other e-mail rows of the demo stay.
        exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE email IN ('recebimento@destinatario1002.com.br',"
                            " 'fiscal@destinatario1004.com.br')"));
        ServidorMDFeTest::TearDown();
    }
    void reenvia(edoc::TF_eDoc& w)
    {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da MDFe?"));
        ui::testing::click(w.btnReenvia);
    }
    QStringList enviados() const
    {
        // Each entry is the last three digits of the key, a colon and the address: a key ending in
        // 017 mailed to a@b gives 017:a@b, from which mid(4) takes the address again.
        QStringList out;
        for (const FakeMDFe::Email& e : fake->mdfe().emails())
            out << e.chave.right(3) + QLatin1Char(':') + e.destinatario;
        return out;
    }
};

TEST_F(EmailServidorMDFe, EachAddressGetsItsPostAndAFailingOneSkipsTheRestOfThatManifest)
{
    // a cancelled manifest may be mailed too
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'C' WHERE id_mdfe = 602"));
    naJanela({601}, [&](edoc::TF_eDoc& w) { reenvia(w); });
    const QStringList todos = enviados();
    // An assertion that stops the test, because the first e-mail is read below and later the first
    // three are skipped.
    ASSERT_EQ(todos.size(), 3) << textoLog().toStdString();
    for (const QString& e : todos)
        EXPECT_EQ(cor(QStringLiteral("Email enviado com sucesso! MDFe: 601 ! Destinatário :") + e.mid(4)), verde)
            << textoLog().toStdString();
    const FakeMDFe::Email primeiro = fake->mdfe().emails().front();
    EXPECT_EQ(primeiro.assunto, QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais"));
    EXPECT_EQ(primeiro.texto, QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais"));
    EXPECT_EQ(primeiro.anexaPdf, QStringLiteral("1"));

    fake->script(QStringLiteral("mdfe"), QStringLiteral("email"),
                 Script::exception(QStringLiteral("EspdManEmailException"), QStringLiteral("Servidor de e-mail recusou")));
    // The refusal meets 601's first address. It ends that manifest's e-mails but not the run, so
    // 602 still gets its own.
    naJanela({601, 602}, [&](edoc::TF_eDoc& w) { reenvia(w); });
    EXPECT_EQ(cor(QStringLiteral("Servidor de e-mail recusou")), vermelho) << textoLog().toStdString();
    // 601's first address refused, its other two skipped; 602 (cancelled) mailed
    const QStringList depois = enviados().mid(3);
    EXPECT_EQ(depois.size(), 1) << depois.join(u',').toStdString();
    EXPECT_TRUE(depois.value(0).startsWith(chave(602).right(3))) << depois.join(u',').toStdString();
}

TEST_F(EmailServidorMDFe, TheResendAndTheExportRefuseAManifestNeitherAuthorisedNorCancelled)
{
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'P' WHERE id_mdfe = 602"));
    // The answers are queued in the order of the clicks below, resend first and export second.
    // Both texts name only 602, the manifest at fault.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Para a(s) mdfe(s) 602 selecionada(s) não é permitido envio de email! "
                                                     "Somente é permitido enviar e-mail de MDFes Autorizadas ou Canceladas! "));
    session->dialogs.answer(ui::mrOk, QStringLiteral("O(s) MDFe(s) 602 selecionado(s) não podem ser exportados! Somente é "
                                                     "permitido exportar XML de MDFes Autorizados ou Cancelados! "));
    naJanela({601, 602}, [&](edoc::TF_eDoc& w) {
        ui::testing::click(w.btnReenvia);
        ui::testing::click(w.btnExporta);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The authorised 601 is held back too: one unfit manifest stops the whole selection, before
    // anything is asked of the server.
    EXPECT_TRUE(fake->mdfe().emails().empty());
    EXPECT_EQ(pedidos("xml"), 0);
}

TEST_F(EmailServidorMDFe, TheExportWritesOneFileFromTheServerPerKey)
{
    QTemporaryDir pasta;
    // The confirmation is answered first and the folder choice second, in the order in which the
    // export asks for them.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Exportar o XML?")).answerFolder(pasta.path());
    naJanela({601, 602}, [&](edoc::TF_eDoc& w) { ui::testing::click(w.btnExporta); });
    for (int id : {601, 602}) {
        QFile f(QDir(pasta.path()).filePath(chave(id) + QStringLiteral(".xml")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << textoLog().toStdString();
        // The file is compared with the fake's XML rather than the column, where autorizado put a
        // mere placeholder; the count below confirms one request per key.
        EXPECT_EQ(QString::fromUtf8(f.readAll()), fake->mdfe().campo(chave(id), QStringLiteral("xml")));
        EXPECT_EQ(pedidos("xml", chave(id)), 1);
    }
    EXPECT_EQ(cor(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path()), verde) << textoLog().toStdString();
}

} // namespace
