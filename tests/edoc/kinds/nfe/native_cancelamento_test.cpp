// The native manager's NFe cancellation (the 110111 event through the NFe component, the consumer note's through
// the NFCe component), the selection's checks, the printed note's cancellation and the number voiding, on a
// demo database (company 1, MS, the test A1), against the fake tax authority on 127.0.0.1.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "frame/print/tf_preview.h"
#include "platform/db/query.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/xml/document.h"
#include "platform/sys/desktop.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/native/envio_cte_fixture.h"
#include "tests/fiscal/nfe_nota.h"
#include <QScopeGuard>
#include <QTemporaryDir>

namespace cancelamento_nfe_test {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioCTeTest;
namespace ab = edoctest::abastecimento;
using edoctest::verde;
using edoctest::vermelho;
using fiscaltest::Nota;
using Fake = peers::FakeTaxAuthority;

// Typed in the dialog, then expected back in the sent xJust, in the row and in the package's call.
// Its accented letter makes those comparisons check the encoding on each of those paths too.
const QString kJustificativa = QStringLiteral("Nota emitida com o destinatário errado");
const QString kPergunta = QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?");
// Only the beginning of the box's text: the lost-answer test matches it with startsWith, so words
// may follow it.
const QString kCaixaErro = QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.");

// Two clients talk to the same fake: emissor, driven by the test to prepare notes or consult them,
// and the window under test, reached through naNFe. A test puts a note in place, presses a button
// inside naNFe, and then compares the fake's record with the database rows.
class CancelamentoNFeTest : public EnvioCTeTest {
protected:
    QString nomeBanco() const override { return QStringLiteral("edoc_cancelamento_nfe"); }
    // The base SetUp comes first because the next lines already use ambiente and the database. The
    // emitter, UF and certificate are set after LoadConfig, so that what the file holds does not
    // replace them.
    void SetUp() override
    {
        EnvioCTeTest::SetUp();
        ambiente->configurarNFe(fake.baseUrl());
        emissor.LoadConfig(ambiente->caminho("nfeConfig.ini"));
        emissor.setCNPJ(QStringLiteral("11222333000181"));
        emissor.setUF(QStringLiteral("MS"));
        emissor.setCaminhoCertificado(ambiente->certificado());
        emissor.setSenhaCertificado(QString::fromLatin1(edoctest::senhaA1Envio));
        // Puts utiliza_nfe back to 1, which the printed-note test turns to 0, and empties the call
        // log so that counts start at zero. The range 98000 to 98999 is every id linhaNota can
        // give; the exit notes go before the notes whose id they carry. The PDV coupons are not
        // cleared here, so the tests that insert them use ON CONFLICT.
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET utiliza_nfe = 1 WHERE codigo_empresa = 1;"
                            "DELETE FROM pkg_nota_fiscal.chamada_cancelar_nfe;"
                            "DELETE FROM talmo_ven.boletim_ocorrencia_dev_item;"
                            "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 98000 AND 98999;"
                            "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 98000 AND 98999"));
    }

    // The note of that number authorised at the fake, and its row (company 1, id 98000 + the number's last three
    // digits) with its exit note, authorised; the row's id.
    int autorizada(int numero, const char* modelo = "55")
    {
        Nota n;
        n.numero = numero;
        // The note is written as text, converted to XML, signed and sent; the answer brings only a
        // receipt number (nRec), with which the result is then asked for.
        const QString recepcao = emissor.EnviarNF(
            QStringLiteral("1"), emissor.AssinarNota(emissor.ConverterLoteParaXml(fiscaltest::lote({n}), fiscal::lkTXTDataSet,
                                                                                  QStringLiteral("pl_009o"))));
        // The return value is not used: what matters is the key's "-nfe.xml" file in the XML
        // folder, which the next statement reads for the protocol.
        emissor.ConsultarRecibo(
            xml::Document::parse(recepcao.toUtf8(), QStringLiteral("r")).root().findText(QStringLiteral("nRec")));
        const QString nProt =
            xml::Document::parse(tests::readFile(QDir(ambiente->pastaXml()).filePath(n.chave() + "-nfe.xml")), QStringLiteral("p"))
                .root()
                .child(QStringLiteral("protNFe"))
                .findText(QStringLiteral("nProt"));
        // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a
        // value. On failure the row is still inserted, with an empty protocol.
        EXPECT_FALSE(nProt.isEmpty());
        // The model goes to the row alone; the note was sent without it. With "65" the fake
        // therefore knows the key while the window sees a consumer note.
        return linhaNota(numero, n.chave(), nProt, "A", modelo);
    }
    // Only writes rows and sends nothing, so a note made here directly is unknown to the fake. The
    // exit note starts as 'A' whatever the situation given to the note.
    int linhaNota(int numero, const QString& chave, const QString& nProt, const char* situacao, const char* modelo = "55")
    {
        // 9101 gives 98101 and 9801 gives 98801. Two numbers with the same last three digits would
        // collide within one test; between tests SetUp deletes the rows.
        const int id = 98000 + numero % 1000;
        // The same id serves as note, exit note and order (sequencial_pedido), so a test can reach
        // any of the three with it. The four texts go in through one arg call, which fills %3 to
        // %6 by marker number, not by their place in the statement, and does not substitute again
        // inside the values.
        exec(QStringLiteral("INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie,"
                            " serie, numero_documento, situacao, forma_emissao, chave_acesso, numero_protocolo,"
                            " data_autorizacao, data_emissao, valor_total, nome_dest)"
                            " VALUES (%1, 1, 1, '%5', 'NFe', '1', %2, '%6', 1, '%3', '%4', localtimestamp(0), localtimestamp(0),"
                            " 10000, 'CLIENTE');"
                            "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, id_nota_fiscal,"
                            " sequencial_pedido, situacao) VALUES (%1, 1, %2, %1, %1, 'A')")
                 .arg(id)
                 .arg(numero)
                 .arg(chave, nProt, QLatin1String(modelo), QLatin1String(situacao)));
        return id;
    }
    // The column name is pasted into the statement as it stands, so it has to come from the test's
    // own literals. A column not yet filled is expected to read as empty text.
    QString nota(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString saida(int id)
    {
        return value(QStringLiteral("SELECT situacao FROM talmo_mat.nota_saida WHERE id_nota_fiscal = %1").arg(id));
    }
    // Counts the calls that were committed: a call undone with its transaction leaves no row. The
    // count comes back as text, hence the comparisons with "0" and "1".
    QString chamadas(int id)
    {
        return value(QStringLiteral("SELECT count(*) FROM pkg_nota_fiscal.chamada_cancelar_nfe WHERE id_nota_fiscal = %1").arg(id));
    }
    // Counts requests received, whatever the answer, so a refused or lost event counts as well. An
    // event sent by emissor itself would count too.
    int eventos() const { return fake.requests(QStringLiteral("NFeRecepcaoEvento4")); }

    // The manager of the note's own press, the note ticked; look at it, then leave as "&Sair" does.
    void naNFe(int id, const std::function<void(TF_eDoc_Nativo&)>& look)
    {
        // The handler is registered before gerenciarNFe because the window is modal: look runs
        // while that call is still open, and the call returns after B_SairClick. Checks placed
        // after naNFe therefore see the state left once the window is closed. An ASSERT inside
        // look would leave only the lambda, not the test.
        session->modal.once("TF_eDoc_Nativo", [look](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            edoctest::esperaStatusDaEntrada(w);
            w.b_SelecionarTodosClick();
            look(w);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarNFe(id);
    }
    // "Cancela", Yes, the justification and OK, as the user does it.
    void preparaCancela(const QString& justificativa = kJustificativa)
    {
        // Only queues the answers, so it has to be called before the click that opens the boxes.
        // If the question never comes, its answer stays queued and the tests' check of pending()
        // fails.
        session->dialogs.answer(ui::mrYes, kPergunta);
        // The justification is captured by copy, since the handler runs after this method has
        // returned. The memo must open empty, so no text is carried over from an earlier
        // cancellation; the reference dynamic_cast throws if another kind of form arrives.
        session->modal.once("TF_eDocNFeCancelamento", [justificativa](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocNFeCancelamento&>(f);
            EXPECT_TRUE(d.MemoJustificativaCancelamento->text().isEmpty());
            d.MemoJustificativaCancelamento->setText(justificativa);
            ui::testing::click(d.B_OK);
        });
    }
    // The full state of a note on which no cancellation was stored: protocol, XML and date empty,
    // no package call kept and the exit note still 'A'. The caller names the situation expected in
    // the note's own row.
    void semCancelamento(int id, const char* situacao)
    {
        EXPECT_EQ(nota(id, "situacao"), QLatin1String(situacao));
        EXPECT_TRUE(nota(id, "numero_protocolo_cancelamento").isEmpty());
        EXPECT_TRUE(nota(id, "xml_cancelamento").isEmpty());
        EXPECT_TRUE(nota(id, "data_cancelamento").isEmpty());
        EXPECT_EQ(chamadas(id), QStringLiteral("0"));
        EXPECT_EQ(saida(id), QStringLiteral("A"));
    }

    // The test's own component, not the window's. It authorises notes, registers an event ahead of
    // the window and makes the consultation.
    fiscal::TspdNFe emissor;
};

// ---- the cancellation

TEST_F(CancelamentoNFeTest, AnAuthorisedNoteIsCancelledByTheEventWithThePackageInOneTransaction)
{
    const int id = autorizada(9101);
    const QString chave = nota(id, "chave_acesso");
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
        // linha gives the log line that holds the text, with its colour; 135 is the authority's
        // code for a registered event. The whole log is printed if the check fails.
        EXPECT_EQ(linha(w, QStringLiteral("135 - ")).second, verde) << linhas(w).join('\n').toStdString();
        // The log points at "Resolver" when the outcome is left open, so a settled cancellation
        // must not show it.
        EXPECT_TRUE(linha(w, QStringLiteral("Resolver")).first.isEmpty());
        ui::testing::grab(&w, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("gerenciador_cancelamento_nfe.png")));
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 1);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    // The model 55 path; the consumer notes further down must arrive at "/MS-NFCe-2/" instead.
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/MS-2/NFeRecepcaoEvento4.asmx"));
    const QByteArray pedido = fake.lastMessage(QStringLiteral("NFeRecepcaoEvento4"));
    const xml::Document doc = xml::Document::parse(pedido, QStringLiteral("envEvento"));
    EXPECT_EQ(doc.root().findText(QStringLiteral("xJust")), kJustificativa);
    // The event must quote the protocol of the authorisation, which is a different number from the
    // one the event itself receives.
    EXPECT_EQ(doc.root().findText(QStringLiteral("nProt")), nota(id, "numero_protocolo"));
    // the event's time in the state's zone (MS)
    EXPECT_TRUE(doc.root().findText(QStringLiteral("dhEvento")).endsWith(QStringLiteral("-04:00")))
        << doc.root().findText(QStringLiteral("dhEvento")).toStdString();

    // value(0) gives an empty record when nothing was registered, so the comparisons below fail
    // instead of the test crashing.
    const Fake::RegisteredEvent registrado = fake.events(chave).value(0);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(nota(id, "numero_protocolo_cancelamento"), registrado.nProt);
    EXPECT_EQ(nota(id, "justificativa_cancelamento"), kJustificativa);
    EXPECT_EQ(nota(id, "usuario_cancelamento"), value(QStringLiteral("SELECT TRIM(SESSION_USER)")));
    // The authority's time carries an offset and the column does not, so the database converts it
    // to the session's zone before comparing. In a session at -04:00, 12:00:00-03:00 must be
    // stored as 11:00:00.
    EXPECT_EQ(value(QStringLiteral("SELECT data_cancelamento = CAST(CAST('%2' AS timestamptz) AS timestamp) FROM"
                                   " talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %1")
                        .arg(id)
                        .arg(registrado.dhRegEvento)),
              QStringLiteral("t"))
        << nota(id, "data_cancelamento").toStdString() << " " << registrado.dhRegEvento.toStdString();
    // the row holds the key's event file as the component wrote it
    const QByteArray guardado = nota(id, "xml_cancelamento").toUtf8();
    EXPECT_EQ(guardado, tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-caneve.xml")));
    EXPECT_NO_THROW(xml::Schemas::validate(guardado, tests::nfeSchemaDir() + QStringLiteral("/procEventoCancNFe_v1.00.xsd"),
                                           QStringLiteral("procEventoNFe")));
    // the package with the dialog's answers, its exit note cancelled
    EXPECT_EQ(chamadas(id), QStringLiteral("1"));
    // The coalesce calls are needed because one NULL joined with || would turn the whole text into
    // NULL. The expected tail means reimprime 0 and neither a physical receipt nor a destination
    // order.
    EXPECT_EQ(value(QStringLiteral("SELECT justificativa || '|' || coalesce(reimprime::text, '-') || '|' ||"
                                   " coalesce(id_recepcao_fisica::text, 'null') || '|' || coalesce(sequencia_pedido_destino::text,"
                                   " 'null') FROM pkg_nota_fiscal.chamada_cancelar_nfe WHERE id_nota_fiscal = %1")
                        .arg(id)),
              kJustificativa + QStringLiteral("|0|null|null"));
    EXPECT_EQ(saida(id), QStringLiteral("C"));
}

TEST_F(CancelamentoNFeTest, ARefusedEventUndoesThePackageAndTheNoteIsAuthorisedAgain)
{
    const int id = autorizada(9201);
    // The fake now answers events with 501, a refusal, so nothing is registered for the key.
    fake.setEventStatus(501);
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QStringLiteral("501 - ")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The request did go out, so the untouched rows checked next show an undoing after the answer,
    // not a press that stopped early.
    EXPECT_EQ(eventos(), 1);
    semCancelamento(id, "A");
    // authorised again: "Cancela" takes it
    fake.setEventStatus(135);
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    // One call and not two: the one made during the refused attempt was rolled back with it.
    EXPECT_EQ(chamadas(id), QStringLiteral("1"));
}

// The event reached the authority and its answer was lost: nothing stored, the note stays in processing for the
// consultation; the consultation's registered event settles it through the resolve's store.
TEST_F(CancelamentoNFeTest, ALostAnswerLeavesTheNoteInProcessingForTheResolve)
{
    const int id = autorizada(9301);
    const QString chave = nota(id, "chave_acesso");
    // The fake registers the event and then drops the reply; the check on fake.events below
    // confirms that the key holds it.
    fake.setEventReplyLoss(Fake::ReplyLoss::Drop);
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, kCaixaErro);
        // the box that points at the red lines shows when they are in the log already
        QStringList naCaixa;
        // The log is copied at the moment the box shows. The callback holds naCaixa and w by
        // reference, so it is taken off right after the click, before naCaixa goes out of scope.
        session->dialogs.onMessage = [&](const ui::testing::ScriptedDialogs::Shown& b) {
            if (b.text.startsWith(kCaixaErro))
                naCaixa = linhas(w);
        };
        ui::testing::click(w.btnCancela);
        session->dialogs.onMessage = nullptr;
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
        // Equality with the final log also shows that no line was added after the box.
        EXPECT_EQ(naCaixa, linhas(w)) << "the box came before its lines";
    });
    // Replies come through again, as the consultation further down needs its answer.
    fake.setEventReplyLoss(Fake::ReplyLoss::None);
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(fake.events(chave).size(), 1);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(chamadas(id), QStringLiteral("0"));
    EXPECT_EQ(saida(id), QStringLiteral("A"));
    // a second press does not send another event
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        // No preparaCancela here: a note in processing is stopped by the selection's check, before
        // the question and the justification dialog.
        session->dialogs.answer(ui::mrOk, QStringLiteral("somente é permitido o cancelamento de notas fiscais Autorizadas"));
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(eventos(), 1);
    // the consultation lists the event: the package and the row in one transaction
    const QString consulta = emissor.ConsultarNF(chave);
    // child() takes the root's own cStat, because the protocol inside the answer carries a cStat
    // of its own. 101 is the code for a cancelled note.
    EXPECT_EQ(xml::Document::parse(consulta.toUtf8(), QStringLiteral("r")).root().child(QStringLiteral("cStat")).text(),
              QStringLiteral("101"));
    const Fake::RegisteredEvent registrado = fake.events(chave).value(0);
    // Calls the store directly with the registered protocol and the key's event file. The date is
    // a fixed text, and no check below depends on it.
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        w.setarSituacaoNFeCancelada(registrado.nProt, QStringLiteral("17/12/2026 10:00:00"),
                                    QString::fromUtf8(tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-caneve.xml"))),
                                    id);
    });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(nota(id, "numero_protocolo_cancelamento"), registrado.nProt);
    EXPECT_EQ(chamadas(id), QStringLiteral("1"));
    EXPECT_EQ(saida(id), QStringLiteral("C"));
    EXPECT_FALSE(nota(id, "xml_cancelamento").isEmpty());
}

// The authority holds the cancellation already (the event repeated): never a second one, the note waits for the
// consultation.
TEST_F(CancelamentoNFeTest, AnEventTheAuthorityHoldsAlreadyLeavesTheNoteInProcessing)
{
    const int id = autorizada(9401);
    const QString chave = nota(id, "chave_acesso");
    // Registers the cancellation before the window tries. The time is UTC less four hours, to
    // agree with the offset passed beside it: 15:00:00 UTC is sent as 11:00:00 with -04:00.
    emissor.CancelarNFeEvento(chave, nota(id, "numero_protocolo"), kJustificativa, QDateTime::currentDateTimeUtc().addSecs(-4 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), 1,
                              QStringLiteral("-04:00"), QStringLiteral("1"));
    // Fatal on purpose: without this first event the window's press would be an ordinary
    // cancellation and the test would prove nothing.
    ASSERT_EQ(fake.events(chave).size(), 1);
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, kCaixaErro);
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The same end as a lost answer: no package call is kept and the note waits in 'P', although
    // this time a reply did arrive.
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(chamadas(id), QStringLiteral("0"));
}

// The authority registered the cancellation and its store here failed: the note stays in processing with the red
// line (never authorised again, where a second "Cancela" would meet 573); the resolve settles it as cancelled.
TEST_F(CancelamentoNFeTest, ARegisteredCancellationWhoseStoreFailsStaysInProcessing)
{
    const int id = autorizada(9451);
    const QString chave = nota(id, "chave_acesso");
    // The trigger refuses only updates that leave xml_cancelamento filled. The change to
    // processing passes, and the failure falls on storing the event the authority has already
    // registered.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION public.recusa_cancelamento_teste() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN IF NEW.xml_cancelamento IS NOT NULL THEN RAISE EXCEPTION 'Gravação do cancelamento recusada'; END IF;"
                        " RETURN NEW; END $$;"
                        "CREATE TRIGGER tg_recusa_cancelamento_teste BEFORE UPDATE ON talmo_nfe.nota_fiscal"
                        " FOR EACH ROW EXECUTE FUNCTION public.recusa_cancelamento_teste()"));
    // The IF EXISTS forms are needed because the test drops the trigger itself before the resolve.
    // The trigger goes before the function it depends on, and the guard runs while the fixture and
    // its connection are still alive.
    const auto semGatilho = qScopeGuard([this] {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_recusa_cancelamento_teste ON talmo_nfe.nota_fiscal;"
                            "DROP FUNCTION IF EXISTS public.recusa_cancelamento_teste()"));
    });
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, kCaixaErro);
        ui::testing::click(w.btnCancela);
        // Two red lines are expected: the database's own message as the cause, then the one that
        // points at "Resolver".
        EXPECT_EQ(linha(w, QStringLiteral("Gravação do cancelamento recusada")).second, vermelho)
            << linhas(w).join('\n').toStdString();
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(fake.events(chave).size(), 1);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
    // The package's call was undone with the failed store, so the resolve can make it without
    // doubling it.
    EXPECT_EQ(chamadas(id), QStringLiteral("0"));
    exec(QStringLiteral("DROP TRIGGER tg_recusa_cancelamento_teste ON talmo_nfe.nota_fiscal"));
    // The trigger has to be gone by now, since the resolve fills the same column. The selection
    // can be dereferenced because naNFe has ticked the note.
    naNFe(id, [&](TF_eDoc_Nativo& w) { w.resolverNFeFacade(*w.selecionarNFe()); });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(nota(id, "numero_protocolo_cancelamento"), fake.events(chave).value(0).nProt);
    // Still one event: the resolve settles the note with the protocol the fake already holds and
    // does not send another.
    EXPECT_EQ(eventos(), 1);
}

// ---- the cancelled DANFE

// An authorised note previews as its DANFE in the merged "Danfe…pdf"; once cancelled (normal emission) it is a
// pending note: previewed as its conference copy stamped "Documento", " ", "Cancelado" when its row asks for the
// stamp; without it the preview refuses the note and the print names it among the documents not printed.
TEST_F(CancelamentoNFeTest, ACancelledNotesDanfeIsStampedOrRefused)
{
    const int id = autorizada(9501);
    const QString chave = nota(id, "chave_acesso");
    const QString arquivo = QString::fromUtf8(tests::readFile(QDir(ambiente->pastaXml()).filePath(chave + "-nfe.xml")));
    // linhaNota leaves arquivo_nfe unfilled, so the authorised XML is put there for the preview.
    // Single quotes are doubled to keep the SQL literal whole.
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET arquivo_nfe = '%1' WHERE id_nota_fiscal = %2")
             .arg(QString(arquivo).replace(QLatin1Char('\''), QStringLiteral("''")))
             .arg(id));
    // Declared before the guard, so it is destroyed after it: the open command is reset while the
    // folder still exists.
    QTemporaryDir pasta;
    ab::abridorDeTeste(pasta.path());
    const auto limpa = qScopeGuard([] { sys::Desktop::setOpenCommand({}); });
    naNFe(id, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnPreview); });
    // The test's opener leaves the document opened by the preview as "aberto.pdf" in the folder,
    // and its text is read from there.
    const QString valida = ab::textoPdf(QDir(pasta.path()).filePath(QStringLiteral("aberto.pdf")));
    EXPECT_TRUE(valida.contains(QStringLiteral("DANFE"))) << valida.toStdString();
    EXPECT_FALSE(valida.contains(QStringLiteral("CANCELADA"))) << valida.toStdString();

    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
    });
    // Fatal, because the previews below mean something only for a note that is really cancelled.
    ASSERT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    ASSERT_FALSE(nota(id, "numero_protocolo_cancelamento").isEmpty());

    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET nfe_tarja_cancelada = 1 WHERE id_nota_fiscal = %1").arg(id));
    QStringList carimbada;
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        // The cancelled note comes up in the preview window, not through the open command. Its
        // texts are copied before close(), which ends the modal window and lets the click return.
        session->modal.once("TF_Preview", [&](ui::Form& f) {
            carimbada = static_cast<frame::TF_Preview&>(f).document().texts();
            f.close();
        });
        ui::testing::click(w.btnPreview);
    });
    EXPECT_TRUE(carimbada.contains(QStringLiteral("Cancelado"))) << carimbada.join('|').toStdString();
    EXPECT_FALSE(carimbada.contains(QStringLiteral("Conferência"))) << carimbada.join('|').toStdString();
    // The list is joined because contains on a QStringList wants a whole item, and the number may
    // be part of a longer text.
    EXPECT_TRUE(carimbada.join(QLatin1Char('\n')).contains(QStringLiteral("9501")));

    // Without the stamp the same note is refused, which shows that the column, not the situation
    // alone, decides.
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET nfe_tarja_cancelada = NULL WHERE id_nota_fiscal = %1").arg(id));
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
        ui::testing::click(w.btnPreview);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos 9501 não serão impressos pois não se encontram "
                                                         "Autorizados, Cancelados ou Denegados!"));
        ui::testing::click(w.btnImprime);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// ---- the checks

TEST_F(CancelamentoNFeTest, TheSelectionsChecksStopBeforeTheQuestion)
{
    // not authorised
    const int digitada = linhaNota(9501, QString(), QString(), "D");
    // Only the refusal is scripted, not the question, since the check must stop the press before
    // it.
    naNFe(digitada, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não é permitido o cancelamento da(s) nota(s) 9501 pois somente é "
                                                         "permitido o cancelamento de notas fiscais Autorizadas!"));
        ui::testing::click(w.btnCancela);
    });
    // a return occurrence holds its order
    const int devolvida = linhaNota(9502, QString(), QStringLiteral("150260000000001"), "A");
    // The occurrence points at the order, and linhaNota gave the order the same number as the
    // note's id.
    exec(QStringLiteral("INSERT INTO talmo_ven.boletim_ocorrencia_dev_item (sequencial, sequencial_boletim, sequencial_pedido)"
                        " VALUES (1, 1, %1)")
             .arg(devolvida));
    naNFe(devolvida, [&](TF_eDoc_Nativo& w) {
        // This message pads the number to eight digits, 9502 as 00009502, while the one above
        // shows it plain. Both are matched as text, the \r included.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Nota fiscal [00009502] \rcontem Ocorrencia de Devolução não podendo "
                                                         "ser cancelada!"));
        // The second box follows because the refused note was the only one ticked, and without it
        // the selection is empty.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Selecione uma nota para prosseguir!"));
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 0);
    EXPECT_EQ(nota(digitada, "situacao"), QStringLiteral("D"));
    EXPECT_EQ(nota(devolvida, "situacao"), QStringLiteral("A"));
}

// A company that prints its notes (UTILIZA_NFE 0): the package only, no event.
TEST_F(CancelamentoNFeTest, APrintedNoteIsCancelledByThePackageAlone)
{
    // Set before the window opens; SetUp puts it back to 1 for the next test.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET utiliza_nfe = 0 WHERE codigo_empresa = 1"));
    // The protocol is made up and the fake has no such note. That does not matter here, since no
    // event may be sent.
    const int id = linhaNota(9601, QString(), QStringLiteral("150260000000002"), "A");
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
        EXPECT_TRUE(linha(w, QStringLiteral("Resolver")).first.isEmpty()) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 0);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(chamadas(id), QStringLiteral("1"));
    EXPECT_EQ(saida(id), QStringLiteral("C"));
}

// A consumer note goes to the state's NFCe authoriser; a refusal leaves it and its coupon as they were (the
// consumer note is not put in processing).
TEST_F(CancelamentoNFeTest, AConsumerNotesEventGoesToTheNfceAuthoriserAndARefusalLeavesItsCoupon)
{
    // This note is built only for its key and never sent, so the fake does not know it and answers
    // the event with 217.
    Nota n;
    n.numero = 9701;
    const int id = linhaNota(9701, n.chave(), QStringLiteral("150260000000003"), "A", "65");
    // The coupon's id is fixed and SetUp does not clear the table, so a coupon left by an earlier
    // run is set back to 'A' instead of breaking the insert.
    exec(QStringLiteral("INSERT INTO talmo_pdv.cupom (id_cupom, codigo_empresa, sequencial_nota_saida, situacao, chave_acesso)"
                        " VALUES (98701, 1, %1, 'A', '%2') ON CONFLICT (id_cupom) DO UPDATE SET situacao = 'A'")
             .arg(id)
             .arg(n.chave()));
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QStringLiteral("217 - ")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Shows that model 65 in the row picks the authoriser, and that the 217 came from there.
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/MS-NFCe-2/NFeRecepcaoEvento4.asmx"));
    semCancelamento(id, "A");
    EXPECT_EQ(value(QStringLiteral("SELECT situacao FROM talmo_pdv.cupom WHERE id_cupom = 98701")), QStringLiteral("A"));
}

// A consumer note registered (a key the fake authorised, recorded as model 65): the coupon cancelled with the
// note, in the same transaction.
TEST_F(CancelamentoNFeTest, AConsumerNotesRegisteredEventCancelsItsCouponWithIt)
{
    // The note is authorised through the ordinary NFe path and only its row says 65, so the fake
    // has the key and can register the event.
    const int id = autorizada(9702, "65");
    exec(QStringLiteral("INSERT INTO talmo_pdv.cupom (id_cupom, codigo_empresa, sequencial_nota_saida, situacao, chave_acesso)"
                        " VALUES (98702, 1, %1, 'A', '%2') ON CONFLICT (id_cupom) DO UPDATE SET situacao = 'A'")
             .arg(id)
             .arg(nota(id, "chave_acesso")));
    naNFe(id, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QStringLiteral("135 - ")).second, verde) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/MS-NFCe-2/NFeRecepcaoEvento4.asmx"));
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C"));
    // One comparison for situation, reason and user: if any were NULL, the joined text would be
    // NULL and the check would fail.
    EXPECT_EQ(value(QStringLiteral("SELECT situacao || '|' || cancelamento_motivo || '|' || cancelamento_user FROM"
                                   " talmo_pdv.cupom WHERE id_cupom = 98702")),
              QStringLiteral("C|") + kJustificativa + QStringLiteral("|") + value(QStringLiteral("SELECT TRIM(SESSION_USER)")));
}

// ---- the voiding

TEST_F(CancelamentoNFeTest, TheWindowVoidsARangeThroughTheNfeComponent)
{
    // Gives the fake one used number, 9801, for the second range to run into. Its row is 98801,
    // the id passed to naNFe below.
    autorizada(9801);
    naNFe(98801, [&](TF_eDoc_Nativo& w) {
        const frame::TRetornoManager r =
            w.InutilizarNFe(QStringLiteral("2026"), QStringLiteral("11222333000181"), QStringLiteral("55"), QStringLiteral("1"),
                            QStringLiteral("9810"), QStringLiteral("9812"), QStringLiteral("Numeração pulada por falha do sistema"));
        // 9810 to 9812 holds no note, so the voiding is accepted with 102 and a protocol.
        EXPECT_EQ(r.codigoRetorno, QStringLiteral("102"));
        EXPECT_FALSE(r.protocolo.isEmpty());
        const frame::TRetornoManager recusada =
            w.InutilizarNFe(QStringLiteral("2026"), QStringLiteral("11222333000181"), QStringLiteral("55"), QStringLiteral("1"),
                            QStringLiteral("9800"), QStringLiteral("9805"), QStringLiteral("Numeração pulada por falha do sistema"));
        // 9800 to 9805 takes in the authorised 9801, so the whole range is refused with 241.
        EXPECT_EQ(recusada.codigoRetorno, QStringLiteral("241"));
    });
    // Both ranges reached the authority: the refusal is its answer, not a check made by the
    // window.
    EXPECT_EQ(fake.requests(QStringLiteral("NFeInutilizacao4")), 2);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

} // namespace cancelamento_nfe_test
