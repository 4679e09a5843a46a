// The native manager's CTe cancellation (event 110111 through the CTe component) and the services after a
// send (e-mail to the taker, XML export, insurance endorsement, the trip CTe's invoicing undone), on a demo
// database, against the fake tax authority and the fake SMTP server on 127.0.0.1.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/xml/document.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/native/envio_cte_fixture.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/test_ca.h"
#include "tests/support/lock_wait.h"
#include "tests/support/mail_reader.h"
#include <thread>

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioCTeTest;
using edoctest::verde;
using edoctest::vermelho;
using Fake = peers::FakeTaxAuthority;

// 44 characters, above the schema's minimum of 15 for xJust. The same text is later looked for in
// the sent event and in the row.
const QString kJustificativa = QStringLiteral("Valor do frete digitado errado pelo operador");

// Base of the suites below. It authorises a CTe at the fake, scripts the cancellation dialogs and
// checks what was stored. The tests share one demo database, so whatever a test leaves there has
// to be undone or be tolerated by the next one.
class CancelamentoCTeTest : public EnvioCTeTest {
protected:
    // The name also goes through bancoDemo() when a test opens a second connection, so both
    // stations reach the same database.
    QString nomeBanco() const override { return QStringLiteral("edoc_cancelamento"); }
    void TearDown() override
    {
        // Two tests create this trigger with a plain CREATE TRIGGER, which would fail if the
        // trigger were still there. IF EXISTS covers the tests that create none. It goes before
        // the base TearDown, while the fixture can still run SQL.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_cancelamento ON talmo_fis.cte"));
        EnvioCTeTest::TearDown();
    }
    // A copy sent and authorised at the fake.
    int autorizado()
    {
        const int id = copia();
        naJanela({id}, [](TF_eDoc_Nativo& w) { envia(w); });
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns int. After a failed send the test therefore goes on with an id
        // that is not authorised.
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A"));
        return id;
    }
    // "Cancela", Yes, the justification and OK, as the user does it; the dialogs that follow are scripted
    // between preparaCancela and the click.
    void cancela(TF_eDoc_Nativo& w, const QString& justificativa = kJustificativa)
    {
        preparaCancela(justificativa);
        ui::testing::click(w.btnCancela);
    }
    void preparaCancela(const QString& justificativa = kJustificativa)
    {
        // Scripts are laid down before the click because the question and the form come up while
        // the click is still running. A box that follows the form, such as the error box, has to
        // be queued by the caller after this and before its own click.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"));
        // The justification is captured by value: the handler runs at the click, when the
        // reference parameter may no longer be valid.
        session->modal.once("TF_eDocNFeCancelamento", [justificativa](ui::Form& f) {
            // A cast to a reference throws std::bad_cast if some other form was opened under this
            // name, so the handler cannot go on with a null pointer.
            auto& d = dynamic_cast<edoc::TF_eDocNFeCancelamento&>(f);
            // The memo has to open empty even on a second attempt at the same CTe, as in the
            // refusal test, which cancels twice.
            EXPECT_TRUE(d.MemoJustificativaCancelamento->text().isEmpty());
            d.MemoJustificativaCancelamento->setText(justificativa);
            ui::testing::click(d.B_OK);
        });
    }
    // The warning of a check, then nothing was asked or sent.
    void cancelaRecusado(TF_eDoc_Nativo& w, const QString& aviso)
    {
        // Neither the Yes nor the justification form is scripted here: the checks tested this way
        // must refuse before the user is asked. Checks that run after the justification use
        // preparaCancela and queue their notice themselves.
        session->dialogs.answer(ui::mrOk, aviso);
        ui::testing::click(w.btnCancela);
    }
    // Counts the requests that reached the fake, not the events it registered. A refused event or
    // one answered with an HTML page counts here but does not appear in fake.events().
    int eventos() const { return fake.requests(QStringLiteral("CTeRecepcaoEventoV4")); }
    // xml_cancelamento: the event's distribution file, the signed event as the authority registered it and
    // its answer, valid and still verifying.
    void expectDistributionFile(int id, const Fake::RegisteredEvent& registrado)
    {
        const QByteArray guardado = campo(id, "xml_cancelamento").toUtf8();
        // ASSERT leaves this helper but not the calling test, which goes on with its own checks.
        ASSERT_FALSE(guardado.isEmpty());
        xml::Schemas::validate(guardado, tests::cteSchemaDir() + QStringLiteral("/procEventoCTe_v4.00.xsd"),
                               QStringLiteral("procEventoCTe"));
        QString why;
        // Checked on the bytes read back from the database: a change of encoding or whitespace
        // inside the signed part during storage would break the digest.
        EXPECT_TRUE(xml::verifySignatures(guardado, &why)) << why.toStdString();
        const xml::Document doc = xml::Document::parse(guardado, QStringLiteral("procEventoCTe"));
        EXPECT_EQ(doc.root().child(QStringLiteral("eventoCTe")).findText(QStringLiteral("tpEvento")),
                  QStringLiteral("110111"));
        EXPECT_EQ(doc.root().child(QStringLiteral("retEventoCTe")).findText(QStringLiteral("nProt")), registrado.nProt);
        // Compared from "<infEvento" to the end of the registered event, byte for byte. What comes
        // before it, the prolog and the root's start tag, may differ once the event is embedded in
        // the distribution file.
        EXPECT_TRUE(guardado.contains(registrado.evento.mid(registrado.evento.indexOf("<infEvento"))))
            << guardado.toStdString();
    }
    // The default "P" is the state after an unclear outcome, when the authority may hold the
    // cancellation. Tests of a definite refusal or a local rollback pass "A". In both states no
    // protocol, XML or user may have been left behind.
    void semCancelamentoGravado(int id, const char* situacao = "P")
    {
        EXPECT_EQ(campo(id, "situacao"), QLatin1String(situacao));
        EXPECT_TRUE(campo(id, "numero_protocolo_cancelamento").isEmpty());
        EXPECT_TRUE(campo(id, "xml_cancelamento").isEmpty());
        EXPECT_TRUE(campo(id, "usuario_cancelamento").isEmpty());
    }
};

// ---- the cancellation

TEST_F(CancelamentoCTeTest, AnAuthorisedCteIsCancelledAndStoredInOneCommit)
{
    // Authorised before the trigger exists, so the updates made by the send are not logged.
    const int id = autorizado();
    // every update of the row with its transaction
    exec(QStringLiteral(
             "CREATE TABLE IF NOT EXISTS demonstracao.teste_commit (txid bigint, situacao text, com_xml boolean);"
             "TRUNCATE demonstracao.teste_commit;"
             "CREATE OR REPLACE FUNCTION demonstracao.registra_commit() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER"
             " AS $$ BEGIN INSERT INTO demonstracao.teste_commit VALUES (txid_current(), NEW.situacao,"
             " NEW.xml_cancelamento IS NOT NULL); RETURN NEW; END $$;"
             "CREATE TRIGGER tg_teste_cancelamento AFTER UPDATE ON talmo_fis.cte FOR EACH ROW WHEN (NEW.id_cte = %1)"
             " EXECUTE FUNCTION demonstracao.registra_commit()")
             .arg(id));
    // Under SET ROLE, CURRENT_USER becomes talmo_user while SESSION_USER stays the login. That
    // lets the checks below tell which of the two was stored as the cancelling user. The logging
    // function is SECURITY DEFINER so that it can insert into the test's table under this role.
    exec(QStringLiteral("SET ROLE talmo_user"));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        cancela(w);
        EXPECT_EQ(linha(w, QStringLiteral("Evento registrado e vinculado a CT-e")).second, verde)
            << linhas(w).join('\n').toStdString();
        // An empty first means that no line has the text: a clean cancellation must not send the
        // user to "Resolver".
        EXPECT_TRUE(linha(w, QStringLiteral("Utilize")).first.isEmpty());
        // Saves a picture of the window in the build directory; no check here compares it.
        ui::testing::grab(&w, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("gerenciador_cancelamento_cte.png")));
    });
    // An answer left in the queue means that an expected dialog did not come up, which no other
    // check would notice.
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 1);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    // the event as the layout's schemas have it
    const QByteArray evento = fake.lastMessage(QStringLiteral("CTeRecepcaoEventoV4"));
    // The event and its cancellation detail have separate schema files. The whole message is
    // validated first, then evCancCTe on its own as an element.
    xml::Schemas::validate(evento, tests::cteSchemaDir() + QStringLiteral("/eventoCTe_v4.00.xsd"), QStringLiteral("evento"));
    const xml::Document doc = xml::Document::parse(evento, QStringLiteral("evento"));
    xml::Schemas::validateElement(doc.root().find(QStringLiteral("evCancCTe")),
                                  tests::cteSchemaDir() + QStringLiteral("/evCancCTe_v4.00.xsd"), QStringLiteral("evCancCTe"));
    EXPECT_EQ(doc.root().find(QStringLiteral("evCancCTe")).findText(QStringLiteral("xJust")), kJustificativa);
    // nProt inside the event is the protocol of the authorisation. The protocol of the
    // cancellation comes with the authority's answer and is compared further down.
    EXPECT_EQ(doc.root().find(QStringLiteral("evCancCTe")).findText(QStringLiteral("nProt")), campo(id, "numero_protocolo"));

    // value(0) gives a default-constructed entry when nothing was registered, so the comparisons
    // below fail instead of the test crashing.
    const Fake::RegisteredEvent registrado = fake.events(chave(id)).value(0);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(campo(id, "numero_protocolo_cancelamento"), registrado.nProt);
    EXPECT_EQ(campo(id, "usuario_cancelamento"), value(QStringLiteral("SELECT TRIM(SESSION_USER)")));
    // Without this the check above could pass with both names equal and would prove nothing about
    // the role.
    EXPECT_NE(campo(id, "usuario_cancelamento"), QStringLiteral("talmo_user"));
    // Back to the login role before the test's own table is read, on which the test gave
    // talmo_user no rights, and before TearDown drops the trigger, which needs the table owner's
    // rights.
    exec(QStringLiteral("RESET ROLE"));
    EXPECT_EQ(campo(id, "justificativa_cancelamento"), kJustificativa);
    // the authority's time (its offset) stored as the same instant in the database's zone
    EXPECT_EQ(value(QStringLiteral("SELECT data_cancelamento = CAST(CAST('%2' AS timestamptz) AS timestamp) FROM"
                                   " talmo_fis.cte WHERE id_cte = %1")
                        .arg(id)
                        .arg(registrado.dhRegEvento)),
              QStringLiteral("t"))
        << campo(id, "data_cancelamento").toStdString() << " " << registrado.dhRegEvento.toStdString();
    expectDistributionFile(id, registrado);
    // "P" committed alone; the cancellation and its XML in one transaction after it
    const QString commits = value(QStringLiteral("SELECT string_agg(DISTINCT txid::text, ',') FROM demonstracao.teste_commit"
                                                 " WHERE situacao = 'C'"));
    // The log rows belong to the transaction that fired the trigger and vanish with its rollback,
    // so the table shows committed work alone.
    EXPECT_FALSE(commits.isEmpty());
    // string_agg joins the distinct transaction ids with commas; a comma would mean that "C" was
    // written by two transactions.
    EXPECT_FALSE(commits.contains(QLatin1Char(','))) << commits.toStdString();
    // Exactly one update left the row as "C" with its XML. An update that sets "C" before the XML
    // is filled in does not count here, but by the check above it has to share the transaction.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM demonstracao.teste_commit WHERE situacao = 'C' AND com_xml")),
              QStringLiteral("1"));
    // No "P" under the id that wrote "C". If both were in one transaction, a crash after the send
    // would also undo "P" and leave the row looking as if no event had gone out.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM demonstracao.teste_commit WHERE situacao = 'P' AND txid::text = '%1'")
                        .arg(commits)),
              QStringLiteral("0"));
}

struct CasoResposta {
    // Also the suffix of the test's name, so letters, digits and underscores only, as GoogleTest
    // demands.
    const char* nome;
    int cStat;
    // If true the box is scripted and must appear, since the queue has to be empty at the end. If
    // false the refusal shows in the log alone.
    bool caixa;           // the error box
    const char* vermelha; // a red line
};

// Without a PrintTo, GoogleTest prints the struct as raw bytes in its failure messages.
void PrintTo(const CasoResposta& c, std::ostream* os) { *os << c.nome; }

class RespostasCancelamento : public CancelamentoCTeTest, public ::testing::WithParamInterface<CasoResposta> { };

TEST_P(RespostasCancelamento, ARefusedEventUndoesTheDatabasesCancellation)
{
    const CasoResposta& c = GetParam();
    const int id = autorizado();
    // Set after autorizado(), so that the CTe is first sent under the fake's default behaviour and
    // the refusal meets the cancellation alone.
    fake.setEventStatus(c.cStat);
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        // Queued after preparaCancela because the box follows the question and the form.
        if (c.caixa)
            session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu um erro durante o cancelamento da CTe."));
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QString::fromUtf8(c.vermelha)).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 1);
    // a definite refusal: the CTe is authorised again, and "Cancela" takes it
    semCancelamentoGravado(id, "A");
    EXPECT_TRUE(campo(id, "data_cancelamento").isEmpty());
    // 135 is the status of an event registered and linked to the CTe. The second attempt shows
    // that the refusal left nothing behind that blocks the button.
    fake.setEventStatus(135);
    naJanela({id}, [&](TF_eDoc_Nativo& w) { cancela(w); });
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
}

// Three refusals with their log lines. 219 is the one without the error box; 220 and 222 show both
// the box and the red line.
INSTANTIATE_TEST_SUITE_P(
    Table, RespostasCancelamento,
    ::testing::Values(CasoResposta{"circulacao", 219, false, "Rejeição: Circulação do CTe verificada"},
                      CasoResposta{"prazo", 220, true, "Rejeição: CTe autorizado há mais de 7 dias (168 horas)"},
                      CasoResposta{"protocolo", 222, true, "Rejeição: Protocolo de Autorização de Uso difere do cadastrado"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CancelamentoCTeTest, AFailingXmlStoreLeavesNothingStored)
{
    const int id = autorizado();
    // The WHEN clause matches just the update that carries the XML, so the earlier change to "P"
    // goes through. The exception then aborts the transaction that stores the cancellation, and
    // whatever it had already written to the row has to go with it.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION demonstracao.falha_xml() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN RAISE EXCEPTION 'falha de teste ao gravar o XML do cancelamento'; END $$;"
                        "CREATE TRIGGER tg_teste_cancelamento BEFORE UPDATE ON talmo_fis.cte FOR EACH ROW"
                        " WHEN (NEW.id_cte = %1 AND NEW.xml_cancelamento IS NOT NULL)"
                        " EXECUTE FUNCTION demonstracao.falha_xml()")
             .arg(id));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu um erro durante o cancelamento da CTe."));
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QStringLiteral("Problemas ao setar a CTe Cancelado")).second, vermelho)
            << linhas(w).join('\n').toStdString();
    });
    // The values in the row are read after the window has closed, so they are what was committed,
    // not what the form still shows.
    semCancelamentoGravado(id, "A");
}

// ---- never a second event

struct CasoPerdaEvento {
    const char* nome;
    // How the reply gets lost. Each row of the table sets either this or falha and leaves the
    // other at None.
    Fake::ReplyLoss perda;
    Fake::Misbehaviour falha;
    // Decides what "Resolver" must arrive at: "C" with the authority's XML if true, back to "A" if
    // false.
    bool registrado; // the authority holds the cancellation
};

void PrintTo(const CasoPerdaEvento& c, std::ostream* os) { *os << c.nome; }

class PerdasCancelamento : public CancelamentoCTeTest, public ::testing::WithParamInterface<CasoPerdaEvento> { };

TEST_P(PerdasCancelamento, TheCteStaysInProcessingAndOnlyAResolveSettlesIt)
{
    const CasoPerdaEvento& c = GetParam();
    const int id = autorizado();
    if (c.perda == Fake::ReplyLoss::Stall)
        ambiente->configurar(1);
    // Both faults are armed after autorizado(), so they hit the event and not the sending of the
    // CTe.
    fake.setEventReplyLoss(c.perda);
    fake.setMisbehaviour(c.falha);
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu um erro durante o cancelamento da CTe."));
        // the box that points at the red lines shows when they are in the log already
        QStringList naCaixa;
        // Runs when a box is shown and copies the log as it stands at that moment.
        session->dialogs.onMessage = [&](const ui::testing::ScriptedDialogs::Shown& b) {
            if (b.text.startsWith(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.")))
                naCaixa = linhas(w);
        };
        ui::testing::click(w.btnCancela);
        // The callback holds references to naCaixa and w, which end with this lambda. It is
        // cleared before the further dialogs below.
        session->dialogs.onMessage = nullptr;
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
        // Comparing the whole log also proves that no line was added after the box closed.
        EXPECT_EQ(naCaixa, linhas(w)) << "the box came before its lines";
        // The fake answers normally again before "Resolver" has to ask it what became of the
        // event.
        fake.setEventReplyLoss(Fake::ReplyLoss::None);
        fake.setMisbehaviour(Fake::Misbehaviour::None);
        semCancelamentoGravado(id);
        // "Cancela" refuses it now
        cancelaRecusado(w, QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) %1 pois").arg(campo(id, "numero_documento")));
        resolve(w);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Still one: neither the refused second click nor "Resolver" may have sent another event.
    EXPECT_EQ(eventos(), 1);
    EXPECT_EQ(fake.events(chave(id)).size(), c.registrado ? 1 : 0);
    EXPECT_EQ(campo(id, "situacao"), QLatin1String(c.registrado ? "C" : "A"));
    if (c.registrado) {
        expectDistributionFile(id, fake.events(chave(id)).at(0));
        EXPECT_FALSE(campo(id, "data_cancelamento").isEmpty());
    }
}

// In the first three rows the event is registered and just the reply is lost, so the cancellation
// stands. In "html" the fake answers with a page and registers nothing, so the CTe must return to
// "A".
INSTANTIATE_TEST_SUITE_P(
    Table, PerdasCancelamento,
    ::testing::Values(CasoPerdaEvento{"queda", Fake::ReplyLoss::Drop, Fake::Misbehaviour::None, true},
                      CasoPerdaEvento{"espera", Fake::ReplyLoss::Stall, Fake::Misbehaviour::None, true},
                      CasoPerdaEvento{"truncada", Fake::ReplyLoss::Truncate, Fake::Misbehaviour::None, true},
                      CasoPerdaEvento{"html", Fake::ReplyLoss::None, Fake::Misbehaviour::Html, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// The authority holds a cancellation already (sent from elsewhere): a duplicate, then "Resolve".
TEST_F(CancelamentoCTeTest, ADuplicateEndsThroughResolveToo)
{
    const int id = autorizado();
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        // Calls the component directly, past the window's own flow, so the authority holds the
        // event while the row still says "A". The offset is -4 * 3600 = -14400 seconds, written by
        // Qt::ISODate as "-04:00".
        const QString antes = w.spdCTe_.CancelarCTEvento(chave(id), campo(id, "numero_protocolo"), QStringLiteral("1"),
                                                         QDateTime::currentDateTime().toOffsetFromUtc(-4 * 3600).toString(Qt::ISODate),
                                                         QStringLiteral("Cancelado pelo outro posto da empresa"));
        ASSERT_TRUE(antes.contains(QStringLiteral("<cStat>135</cStat>")));
        preparaCancela();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu um erro durante o cancelamento da CTe."));
        ui::testing::click(w.btnCancela);
        // A duplicate is not treated as a refusal like 219 or 220: the authority does hold a
        // cancellation, so going back to "A" would be false. The row stays in "P" until "Resolver"
        // fetches the event.
        EXPECT_EQ(linha(w, QStringLiteral("Duplicidade de evento")).second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelho);
        semCancelamentoGravado(id);
        resolve(w);
    });
    EXPECT_EQ(fake.events(chave(id)).size(), 1);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
    // The stored XML has to be the event the authority registered, with the other station's
    // justification, and not the one typed in this window.
    EXPECT_TRUE(campo(id, "xml_cancelamento").contains(QStringLiteral("Cancelado pelo outro posto da empresa")));
}

// The event is dated by the database's clock in the emitter state's zone, whatever the session's zone.
TEST_F(CancelamentoCTeTest, TheEventIsDatedInTheStatesZoneWhateverTheServersZone)
{
    const int id = autorizado();
    // Tokyo is at +09:00, far enough from the expected -04:00 that a date taken from the session's
    // zone shows at once.
    exec(QStringLiteral("SET TIME ZONE 'Asia/Tokyo'"));
    naJanela({id}, [&](TF_eDoc_Nativo& w) { cancela(w); });
    exec(QStringLiteral("SET TIME ZONE 'UTC'"));
    // ASSERT, because at(0) below must not run on an empty list; the fake's reply tells why no
    // event was registered.
    ASSERT_EQ(fake.events(chave(id)).size(), 1) << fake.lastReply(QStringLiteral("CTeRecepcaoEventoV4")).toStdString();
    const QString dhEvento = xml::Document::parse(fake.events(chave(id)).at(0).evento, QStringLiteral("evento"))
                                 .root()
                                 .findText(QStringLiteral("dhEvento"));
    EXPECT_TRUE(dhEvento.endsWith(QStringLiteral("-04:00"))) << dhEvento.toStdString();
    // The suffix alone would accept Tokyo's wall clock labelled "-04:00". That is 13 hours or
    // 46800 seconds off, far beyond the 60 allowed for a slow run.
    EXPECT_LE(std::abs(QDateTime::fromString(dhEvento, Qt::ISODate).secsTo(QDateTime::currentDateTimeUtc())), 60)
        << dhEvento.toStdString();
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
}

// Station B cancelled (committed) while station A had it listed as authorised: A sends nothing.
TEST_F(CancelamentoCTeTest, ACancellationCommittedByAnotherStationIsNotOverwritten)
{
    const int id = autorizado();
    // Station B, with its own connection and an open transaction. Its uncommitted "C" is invisible
    // to station A, which still lists the CTe as authorised, but its row lock makes A's update
    // wait.
    db::Connection outra(QStringLiteral("dbname=") + edoctest::bancoDemo(nomeBanco()));
    outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_fis.cte SET situacao = 'C', numero_protocolo_cancelamento ="
                                    " '135000000000777' WHERE id_cte = %1")
                         .arg(id));
    // B commits once A's statement waits for B's row lock.
    std::thread confirma([&] {
        // Committing earlier would let A see "C" in its list and refuse at the first check,
        // without reaching the case under test. The wait goes through a connection of its own,
        // since outra is holding the transaction.
        tests::esperaUmaSessaoBloqueada(QStringLiteral("dbname=") + edoctest::bancoDemo(nomeBanco()));
        outra.execScript(QStringLiteral("COMMIT"));
    });
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        // This comes after the question and the justification: A learns of B's cancellation when
        // its update gets past the lock.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação"));
        ui::testing::click(w.btnCancela);
    });
    // Joined before the checks: destroying a thread that is still joinable ends the program, and
    // the thread uses outra by reference.
    confirma.join();
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 0);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(campo(id, "numero_protocolo_cancelamento"), QStringLiteral("135000000000777"));
}

// ---- the checks

TEST_F(CancelamentoCTeTest, TheChecksRefuseBeforeAnythingIsSent)
{
    const int digitado = copia(), formulario = copia(3), comMdfe = copia(), recebido = copia(), livre = copia();
    // Authorised in the database alone; the fake has not seen these CTe. digitado is left out on
    // purpose, as the one that is not authorised.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', numero_protocolo = '135240000009999'"
                        " WHERE id_cte IN (%1, %2, %3, %4)")
             .arg(formulario)
             .arg(comMdfe)
             .arg(recebido)
             .arg(livre));
    const QString numero = campo(digitado, "numero_documento");
    // not authorised; form 3 in another mode
    naJanela({digitado, livre}, [&](TF_eDoc_Nativo& w) {
        cancelaRecusado(w, QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) %1 pois somente é permitido o "
                                          "cancelamento de CTe Autorizadas! ")
                               .arg(numero));
    });
    naJanela({formulario}, [&](TF_eDoc_Nativo& w) {
        cancelaRecusado(w, QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe "
                                          "selecionada transmitida em Contigência SCAN "));
    });
    // none ticked
    naJanela({livre}, [&](TF_eDoc_Nativo& w) {
        // Clears the ticks that the window was opened with, so the selection is empty.
        w.b_DesmarcarTodosClick();
        cancelaRecusado(w, QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
    });
    // an MDFe in "A" carries it; in "D" or "C" it does not block
    exec(QStringLiteral("INSERT INTO talmo_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, serie, situacao) VALUES"
                        " (97801, 1, 97801, 1, 'A');"
                        "INSERT INTO talmo_fis.mdfe_documento (id_mdfe_documento, id_mdfe, id_cte) VALUES (97801, 97801, %1)")
             .arg(comMdfe));
    // a title of the CTe with money received
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, valor, valor_recebido)"
                        " VALUES (97801, 1, 100, 40), (97802, 1, 100, 0);"
                        "INSERT INTO talmo_fis.cte_titulo_receber (id_cte_titulo_receber, id_cte, sequencial_titulo_receber)"
                        " VALUES (97801, %1, 97801), (97802, %2, 97802)")
             .arg(recebido)
             .arg(livre));
    // These two checks run after the Yes and the justification, so the full dialog is scripted and
    // the notice comes last. The texts are fragments of the notice.
    for (const auto& [id, aviso] :
         std::vector<std::pair<int, QString>>{{comMdfe, QStringLiteral("está ligado a um MDFe que está com a situação \"")},
                                              {recebido, QStringLiteral("possui Título a Receber recebido")}}) {
        naJanela({id}, [&](TF_eDoc_Nativo& w) {
            preparaCancela();
            session->dialogs.answer(ui::mrOk, aviso);
            ui::testing::click(w.btnCancela);
        });
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A"));
    }
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 0);
    // the MDFe cancelled, the CTe goes (to an authority that never saw it: 217, rolled back)
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'C' WHERE id_mdfe = 97801"));
    naJanela({comMdfe}, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu um erro durante o cancelamento da CTe."));
        ui::testing::click(w.btnCancela);
    });
    // The first request in the whole test: the cancelled MDFe no longer blocks, so the event goes
    // out.
    EXPECT_EQ(eventos(), 1);
    EXPECT_EQ(campo(comMdfe, "situacao"), QStringLiteral("A"));
}

// Calls the database step directly, without dialogs or an event, to look at the choice of the
// justification alone.
TEST_F(CancelamentoCTeTest, AnEmptyJustificationTakesTheStoredOneOrTheDefault)
{
    const int id = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A' WHERE id_cte = %1").arg(id));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        // The first value of each pair is SQL text placed in the UPDATE as it stands, hence the
        // bare NULL and the quotes inside the other string.
        for (const auto& [guardada, esperada] :
             std::vector<std::pair<QString, QString>>{{QStringLiteral("NULL"), QStringLiteral("Erro na Digitação da Nota Fiscal")},
                                                      {QStringLiteral("'Frete cobrado em duplicidade'"),
                                                       QStringLiteral("Frete cobrado em duplicidade")}}) {
            exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', justificativa_cancelamento = %1 WHERE id_cte = %2")
                     .arg(guardada)
                     .arg(id));
            // Reopened in each round, because a query left open would still hold the justification
            // read before the UPDATE above.
            w.Q_cancelamentoCTe->close();
            w.Q_cancelamentoCTe->paramByName(QStringLiteral("ID_CTE")).setAsInteger(id);
            w.Q_cancelamentoCTe->open();
            // Three blanks and not an empty string: a text of blanks alone has to count as missing
            // too.
            w.cancelamento().justificativa = QStringLiteral("   ");
            // The step runs inside the caller's transaction. The "C" is visible to the check below
            // on the same connection, and the rollback then takes it away.
            db::Transaction t(*conn);
            w.cancelarCTeBanco(id, QStringLiteral("16/12/2026 10:00:00"));
            EXPECT_EQ(w.cancelamento().justificativa, esperada);
            EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
            t.rollback();
        }
    });
}

TEST_F(CancelamentoCTeTest, ACteIssuedOutsideTheSystemIsCancelledWithoutAnEvent)
{
    const int id = copia();
    // The flag belongs to the category, not to the CTe, so it also applies to other CTe of that
    // category and is reset after the window closes.
    exec(QStringLiteral("UPDATE talmo_fis.categoria_cte SET documento_emitido_fora_sistema = 1 WHERE id_categoria_cte ="
                        " (SELECT id_categoria_cte FROM talmo_fis.cte WHERE id_cte = %1);"
                        "UPDATE talmo_fis.cte SET situacao = 'A' WHERE id_cte = %1")
             .arg(id));
    naJanela({id}, [&](TF_eDoc_Nativo& w) { cancela(w); });
    exec(QStringLiteral("UPDATE talmo_fis.categoria_cte SET documento_emitido_fora_sistema = 0"));
    EXPECT_EQ(eventos(), 0);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
    // No authority's answer supplies a date here, yet the cancellation must still be dated.
    EXPECT_FALSE(campo(id, "data_cancelamento").isEmpty());
}

// ---- the endorsement (its pass: tests/edoc/control/averbacao_seguro_test.cpp)

TEST_F(CancelamentoCTeTest, WithoutTheEndorsementServiceTheCancellationStandsAndOneRedLineSaysSo)
{
    // The demo insurer endorses through the web service, whose address this installation does not set.
    const int id = autorizado();
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        cancela(w);
        // Counts the red lines with this text, so a notice written twice or in another colour
        // fails as well as a missing one. Log text and lineColor share the index i.
        int vermelhas = 0;
        for (int i = 0; i < linhas(w).size(); ++i)
            if (linhas(w).at(i).contains(QStringLiteral("[InsuranceEndorsement] Address")))
                vermelhas += w.RichProgresso_->lineColor(i) == vermelho;
        EXPECT_EQ(vermelhas, 1) << linhas(w).join('\n').toStdString();
    });
    // The endorsement comes after the cancellation; its failure must not undo what the authority
    // has registered.
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
}

// ---- export

TEST_F(CancelamentoCTeTest, TheExportWritesAuthorisedAndCancelledCteAndRefusesOthers)
{
    const int autorizada = copia(), cancelada = copia(), digitada = copia();
    // The stored texts are not real CTe files. The export has to write them out as they are,
    // without parsing or rebuilding them.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', arquivo_cte = '<cteProc>autorizado</cteProc>' WHERE id_cte = %1;"
                        "UPDATE talmo_fis.cte SET situacao = 'C', arquivo_cte = '<cteProc>cancelado</cteProc>' WHERE id_cte = %2")
             .arg(autorizada)
             .arg(cancelada));
    QTemporaryDir pasta;
    naJanela({autorizada, cancelada}, [&](TF_eDoc_Nativo& w) {
        // Two answers in order: the confirmation, then the folder picker.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Exportar o XML?")).answerFolder(pasta.path());
        ui::testing::click(w.btnExporta);
        EXPECT_EQ(linha(w, QStringLiteral("Xml gerado com Sucesso no caminho: ")).second, verde);
    });
    EXPECT_EQ(tests::readFile(QDir(pasta.path()).filePath(chave(autorizada) + QStringLiteral(".xml"))),
              QByteArray("<cteProc>autorizado</cteProc>"));
    EXPECT_EQ(tests::readFile(QDir(pasta.path()).filePath(chave(cancelada) + QStringLiteral(".xml"))),
              QByteArray("<cteProc>cancelado</cteProc>"));
    // One CTe that cannot be exported refuses the whole selection, including the authorised one.
    // Neither the Yes nor a folder is scripted, so the refusal has to come before both.
    naJanela({digitada, autorizada}, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("A(s) CTe(s) %1 selecionada(s) não podem ser exportadas!")
                                              .arg(campo(digitada, "numero_documento")));
        ui::testing::click(w.btnExporta);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Still the two files of the first export.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 2);
}

// ---- e-mail to the taker

const QString kUsuarioSmtp = QStringLiteral("cte@transportadora.example");
const QString kSenhaSmtp = QStringLiteral("Smtp-s3nh@!");

// Adds an SMTP server with its own test CA to the cancellation fixture. The tests re-send the mail
// of an authorised CTe through the window and read what the server received.
class EmailCTeTest : public CancelamentoCTeTest {
protected:
    EmailCTeTest()
        : smtp(ca, kUsuarioSmtp, kSenhaSmtp)
    {
    }
    // Authorised, its parties each an entity with addresses of its own, the company's SMTP at the fake.
    int preparado(int papel)
    {
        // Sent before the SMTP settings are written, so in a fresh database the send itself has no
        // server to mail through.
        const int id = autorizado();
        partesComEndereco(id, papel);
        // %2 fills both the sender and the login, and the port is the one the fake listens on. The
        // last arg() takes two strings at once, so a "%" followed by a digit in the first would
        // not be replaced by the second.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET servidor_smtp = '127.0.0.1', porta_smtp = %1, email_remetente = '%2',"
                            " usuario_aut_smtp = '%2', senha_email = '%3' WHERE codigo_empresa = 1")
                 .arg(smtp.port())
                 .arg(kUsuarioSmtp, kSenhaSmtp));
        return id;
    }
    void reenvia(TF_eDoc_Nativo& w)
    {
        // The server's certificate comes from the test CA, which no system store knows. The
        // component gets the CA as a file, or the TLS handshake would fail.
        ca.writeCertificate(tmp.filePath(QStringLiteral("smtp-ca.pem")));
        w.spdCTe_.EmailSettings().ArquivoCertificadosAC = tmp.filePath(QStringLiteral("smtp-ca.pem"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da CTe?"));
        ui::testing::click(w.btnReenvia);
    }
    // The addresses and the SMTP settings are committed rows of the shared demo database. Left in
    // place, they would make later tests try to mail through a server that is gone.
    void TearDown() override
    {
        exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade BETWEEN 97100 AND 97104;"
                            "UPDATE talmo_nfe.parametros SET servidor_smtp = NULL, porta_smtp = NULL WHERE codigo_empresa = 1"));
        CancelamentoCTeTest::TearDown();
    }

    // Declared before smtp because members are built in this order and smtp's constructor takes
    // the CA.
    peers::TestCa ca;
    peers::FakeSmtpServer smtp;
};

TEST_F(EmailCTeTest, EachTakerRoleIsMailedAtItsEntitysAddresses)
{
    for (int papel = 0; papel <= 4; ++papel) {
        SCOPED_TRACE(papel);
        const int id = preparado(papel);
        // Counted after preparado(): from the second round on the SMTP settings are already there
        // while the next CTe is sent, and a message from that send must not be counted as the
        // re-sent one.
        const std::size_t antes = smtp.messages().size();
        naJanela({id}, [&](TF_eDoc_Nativo& w) {
            reenvia(w);
            EXPECT_EQ(linha(w, QStringLiteral("! CTe: ")).second, verde) << linhas(w).join('\n').toStdString();
        });
        const auto mensagens = smtp.messages();
        ASSERT_EQ(mensagens.size(), antes + 1);
        EXPECT_EQ(mensagens.back().recipients, QStringList{QStringLiteral("p%1@cliente.example").arg(papel)});
        const tests::ReadMail mail = tests::readMail(mensagens.back().data);
        // The subject has a non-ASCII letter and travels as encoded words, so it is decoded before
        // the comparison.
        EXPECT_EQ(tests::decodeWords(mail.header("Subject")),
                  QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + campo(id, "numero_documento"));
        ASSERT_EQ(mail.attachments.size(), 2u);
        EXPECT_EQ(mail.attachments[0].first, chave(id) + QStringLiteral(".xml"));
        // The attachment must be the stored file byte for byte; a rebuilt XML could break its
        // signature.
        EXPECT_EQ(mail.attachments[0].second, campo(id, "arquivo_cte").toUtf8());
        EXPECT_EQ(mail.attachments[1].first, chave(id) + QStringLiteral(".pdf"));
        EXPECT_TRUE(mail.attachments[1].second.startsWith("%PDF"));
    }
}

TEST_F(EmailCTeTest, ThreeAddressesThreeMessagesAndARefusedOneDoesNotStopTheNext)
{
    const int id = preparado(4);
    // With p4 from preparado() this makes three addresses of type "FA" and one of type "XX". The
    // latter must get no message.
    exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
                        " (97104, 'FA', 'financeiro@cliente.example'), (97104, 'FA', 'a-recusado@cliente.example'),"
                        " (97104, 'XX', 'outro-tipo@cliente.example')"));
    smtp.refuseRecipient(QStringLiteral("a-recusado@cliente.example"));
    const std::size_t antes = smtp.messages().size();
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        reenvia(w);
        EXPECT_EQ(linha(w, QStringLiteral("a-recusado@cliente.example")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    const auto mensagens = smtp.messages();
    // Two of the three, since the server refuses one recipient. A single message to the three
    // would show as one entry with several recipients.
    ASSERT_EQ(mensagens.size(), antes + 2);
    // Delivery is in alphabetical order although p4 was stored first. The refused address begins
    // with "a-" and so comes up before both accepted ones, which proves that the pass goes on
    // after a failure.
    EXPECT_EQ(mensagens[antes].recipients, QStringList{QStringLiteral("financeiro@cliente.example")});
    EXPECT_EQ(mensagens[antes + 1].recipients, QStringList{QStringLiteral("p4@cliente.example")});
    EXPECT_EQ(tests::readMail(mensagens[antes].data).attachments.at(0).second,
              tests::readMail(mensagens[antes + 1].data).attachments.at(0).second);
}

TEST_F(EmailCTeTest, WithoutAnAddressTheRedNoticeComesOnlyFromTheCommand)
{
    const int id = preparado(4);
    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 97104"));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        reenvia(w);
        EXPECT_EQ(linha(w, QStringLiteral("Não existe email cadastrado para destinatário: TOMADOR, cte :")
                               + campo(id, "numero_documento"))
                      .second,
                  vermelho)
            << linhas(w).join('\n').toStdString();
        // The notice of the first pass is still in the log and would be found by the next check.
        w.RichProgresso_->clear();
        // The same pass over the ticked CTe, called with true as its second argument, says nothing
        // about the missing address.
        w.gerenciaReenvioEmailsCte(*w.selecionarCTe(), true);
        EXPECT_TRUE(linha(w, QStringLiteral("Não existe email")).first.isEmpty());
    });
}

} // namespace
