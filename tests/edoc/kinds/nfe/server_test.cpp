// The document-server manager's NFe batch, on copies of the demo sale 2001 (company 1), against the fake document
// server on 127.0.0.1.
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/integracoes_faturamento.h"
#include "edoc/api/install_windows.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/memo.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/status_entrada.h"
#include "tests/peers/fake_document_server.h"
#include "tests/support/lock_wait.h"
#include "tests/sys/test_files.h"
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

namespace nfe_servidor_test {

using peers::FakeDocumentServer;
using Outcome = FakeDocumentServer::Outcome;
using Script = FakeDocumentServer::Script;
using namespace std::chrono_literals;

// The colours the window gives to log lines. They are resolved through the same names as
// `ui::colorFromName` serves, so a test compares QColor values and holds no RGB numbers.
const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
// Shown by the cancellation cases that end in an error box. The test passes it to `cancela` as the
// box to answer; an unscripted box ends in `onUnexpected` and fails the test.
const QString kCaixaCancelamento = QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.");
// An "&", an "=" and accents: each reaches the server whole.
const QString kJustificativa = QStringLiteral("Destinatário errado & frete = pedágio incluído");
// Kept as a plain Latin-1 literal because it is used twice in `servidor`: as the fake's account
// and inside an SQL string. Both must agree for the login to work, and a single quote in it would
// break that UPDATE.
const char* const kSenha = "s3nh@-nfe";

// The demo sale is paid by card: its capture after a resolve answers "OK" here, as the checkout does when the
// order's integration does not enable the capture.
struct CheckoutDesligado : edoc::ICheckoutCartao {
    // Neither method writes to its second parameter, so the caller sees only the "OK" it returns
    // and whatever text it had put there itself.
    QString CapturarTransacao(const QString&, QString&) override { return QStringLiteral("OK"); }
    QString ConsultarPagamentoCheckoutOrderNumber(const QString&, QString&) override { return QStringLiteral("OK"); }
};

// Drives the real server window against a fake in the same process. A test copies notes, scripts
// the fake by access key or by operation, and opens the window through `naJanela`. It then
// compares three views: the note's row in the database, the document the fake holds, and the log
// with its colours. `log` and `cores` describe only the last window closed, while the fake's
// request list grows until `clearRequests` or a new fake.
class NFeServidorTest : public edoctest::DemoCTeTest {
protected:
    // The order matters: the database must be open before `servidor` runs its UPDATE, and the
    // session must exist before its dialog handler is set. The checkout factory is replaced before
    // any window opens, so that no send can reach another one.
    void SetUp() override
    {
        instalacao();
        abrirBanco(QStringLiteral("edoc_nfe_servidor"));
        edoc::criacaoCheckoutCartao() = [] { return std::make_unique<CheckoutDesligado>(); };
        edoc::installWindows();
        abrirSessao();
        // The slips of the authorised notes are made; this station has no printer to print them on.
        session->dialogs.onUnexpected = [](const QString& problem) {
            // Any dialog nobody scripted fails the test, apart from the one about the slip. The
            // match is by part of the text, so whatever surrounds that sentence in the message
            // does not matter.
            if (!problem.contains(QStringLiteral("O boleto não pôde ser impresso")))
                ADD_FAILURE() << problem.toStdString();
        };
        // A default fake, so that a test with no interest in the delimiter can start at once. A
        // test that needs another calls `servidor` again, which replaces this one.
        servidor(QStringLiteral("|"));
    }
    void TearDown() override
    {
        fecharSessao();
        desfazerInstalacao();
        // The fake is missing when SetUp stopped before reaching `servidor`. Its recorded problems
        // are requests it could not accept as well formed, so even a test that checks nothing
        // about the protocol fails on a malformed one.
        if (fake) {
            EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
        }
        fake.reset();
        edoc::criacaoCheckoutCartao() = {};
        fecharBanco();
    }
    // The fake as company 1's account, replying with this delimiter; company 1 on the server's road.
    void servidor(const QString& delimitador)
    {
        // The new fake is built before the old one is released, and its documents, scripts and
        // request counts start empty. A copy sent to the earlier fake is therefore unknown to this
        // one.
        fake = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{QStringLiteral("11222333000181"), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                                  QString::fromLatin1(kSenha)},
            delimitador);
        // The port is known only once the fake listens, so the row is written after it is built.
        // The single `arg` fills %1; the two-string `arg` then fills %2 and %3 in one pass, so a
        // percent sign in the password would not be taken for a marker.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%2', edoc_delimitador = '%3'"
                            " WHERE codigo_empresa = 1")
                 .arg(fake->port())
                 .arg(QLatin1String(kSenha), delimitador));
    }
    // A copy of the demo sale in typing: id 98100 + n, number 6100 + n.
    int copia(int n)
    {
        // With n = 1 the copy has id 98101 and number 6101. The tests here draw n from ranges that
        // do not overlap (30, 40-41, 50-51, 60-69 and so on), so a new test should pick a free
        // range. Log lines name the number and SQL uses the id.
        const int id = 98100 + n;
        exec(QStringLiteral("SELECT demonstracao.copiar_nfe(2001, %1, %2)").arg(id).arg(6100 + n));
        return id;
    }
    // Reads the row afresh on each call, so it shows what was stored and not what the window still
    // holds. `coluna` goes into the SQL text as it stands and must be a literal from the test.
    QString nota(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString chaveNFe(int id) { return nota(id, "chave_acesso"); }
    // Looks the note up at the fake by access key and returns the first field of that name. A
    // missing document and a missing field both give an empty string, so an equality between this
    // and a column also holds when both are empty; check for content first where that matters.
    QString doServidor(int id, const char* campo)
    {
        for (const auto& [nome, valor] : fake->document(QStringLiteral("nfe"), chaveNFe(id)))
            if (nome == QLatin1String(campo))
                return valor;
        return {};
    }
    // The server window on the first note's NFe tab, these notes in list 1 and Q_NFeSelecionada; what the log
    // holds after the look is kept.
    void naJanela(const QList<int>& ids, const std::function<void(edoc::TF_eDoc&)>& look)
    {
        // The handler has to be registered before the window is opened below, because
        // `gerenciarNFe` returns only after the window closes. It captures `ids` and `look` by
        // reference, which is sound only because it runs within this call.
        session->modal.once("TF_eDoc", [&](ui::Form& f) {
            auto& w = static_cast<edoc::TF_eDoc&>(f);
            // The window loads its entry status by itself; waiting for that keeps its own log
            // lines and queries from mixing with what `look` does.
            edoctest::esperaStatusDaEntrada(w);
            // List 1 is shared state outside the window and may hold the note the window was
            // opened on, so it is emptied first. The query reads the list when it opens, which is
            // why it is closed and opened again after the insert.
            frame::LimpaClausulaIn(1);
            QList<qint64> l(ids.begin(), ids.end());
            frame::InsereClausulaIn(1, l);
            w.Q_NFeSelecionada_->close();
            w.Q_NFeSelecionada_->open();
            look(w);
            // Copied while the window still exists, since the rich log goes with it. `cores` is
            // rebuilt from scratch, so lines of an earlier window never answer a search in
            // `linhaDoLog`.
            log = w.RichProgresso_->lines();
            cores.clear();
            for (int i = 0; i < log.size(); ++i)
                cores.emplace_back(log[i], w.RichProgresso_->lineColor(i));
            // Without this the modal loop would not end and the call below would never return.
            w.B_SairClick();
        });
        // Only the first id chooses the window's opening note; the others reach it through list 1.
        // The list must not be empty, as `first()` on an empty QList is undefined.
        edoc::criarGerenciadorEdoc(1)->gerenciarNFe(ids.first());
    }
    // The send of these notes as the command runs it.
    void envia(const QList<int>& ids)
    {
        // Calls the command's method directly, skipping the button and its questions, so a test
        // that sends needs no scripted dialog.
        naJanela(ids, [](edoc::TF_eDoc& w) { w.orquestrarEnvioNFe(*w.Q_NFeSelecionada_); });
    }
    // The notes sent and left in processing at the server, then resolved.
    void enviaEResolve(const QList<int>& ids)
    {
        // Both steps run in one window, so `cores` holds the lines of the send and of the resolve
        // together. The caller must have set the notes' outcome to processing, or the check on "P"
        // fails.
        naJanela(ids, [&](edoc::TF_eDoc& w) {
            w.orquestrarEnvioNFe(*w.Q_NFeSelecionada_);
            for (int id : ids)
                EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P")) << id;
            // From here the fake counts only what the resolve posts: a count of one "resolve" or
            // no "descarta" is not blurred by the send.
            fake->clearRequests();
            // The rows in the open query still carry the situation from before the send. Reopening
            // brings in "P", which the resolve works from.
            w.Q_NFeSelecionada_->close();
            w.Q_NFeSelecionada_->open();
            w.resolverNFeFacade(*w.Q_NFeSelecionada_);
        });
    }
    // Returns the first line holding the text. With no such line the colour is an invalid QColor,
    // equal to neither red nor green, so comparing `.second` checks in one go that the line exists
    // and has its colour.
    std::pair<QString, QColor> linhaDoLog(const QString& contem) const
    {
        for (const auto& [texto, cor] : cores)
            if (texto.contains(contem))
                return {texto, cor};
        return {};
    }
    // The accepted NFe requests of one operation, in the order the fake recorded them. A GET gives
    // its target with the query; a POST gives its first field's value, which for "envia" is the
    // whole batch text. A POST without fields still adds an empty entry, so the size counts every
    // accepted request.
    QStringList posts(const char* operacao) const
    {
        QStringList out;
        for (const peers::ManagerRequest& r : fake->requests())
            if (r.problem.isEmpty() && r.kind == QLatin1String("nfe") && r.operation == QLatin1String(operacao))
                out << (r.method == QLatin1String("GET") ? r.target : r.fields.empty() ? QString() : r.fields.front().second);
        return out;
    }
    std::string todas() const { return log.join(u'\n').toStdString(); }
    // Notes sent and authorised at the fake.
    QList<int> autorizadas(const QList<int>& ids)
    {
        // Leaves the notes at "A" and the request list empty, so a test counts only its own
        // requests afterwards. It also overwrites `log` with the send's lines until the next
        // window.
        envia(ids);
        for (int id : ids)
            EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A")) << id << todas();
        fake->clearRequests();
        return ids;
    }
    // "Cancela" by the button: the question, the dialog with the justification.
    // caixa: the box expected after the question, answered OK.
    void cancela(const QList<int>& ids, const QString& caixa = {}, const QString& justificativa = kJustificativa)
    {
        // Everything is scripted before the click, because the click runs the question, the
        // dialog, the request and any box before it returns. The question is answered first, then
        // `caixa`, in the order they appear.
        naJanela(ids, [&](edoc::TF_eDoc& w) {
            session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"));
            if (!caixa.isEmpty())
                session->dialogs.answer(ui::mrOk, caixa);
            // The text is captured by value for the nested dialog. Its OK button is pressed as a
            // user would, so the dialog's own checks on the justification apply too.
            session->modal.once("TF_eDocCancelamento", [justificativa](ui::Form& f) {
                auto& d = dynamic_cast<edoc::TF_eDocCancelamento&>(f);
                d.MemoJustificativaCancelamento->setText(justificativa);
                ui::testing::click(d.B_OK);
            });
            ui::testing::click(w.btnCancela);
        });
    }
    // Counts the rows recorded for this note when the database's cancellation procedure is called.
    // It separates a cancellation really committed through that procedure from a situation column
    // that merely reads "C".
    int chamadasCancelamento(int id)
    {
        return value(QStringLiteral("SELECT count(*) FROM pkg_nota_fiscal.chamada_cancelar_nfe WHERE id_nota_fiscal = %1")
                         .arg(id))
            .toInt();
    }

    std::unique_ptr<FakeDocumentServer> fake;
    QStringList log;
    std::vector<std::pair<QString, QColor>> cores;
};

TEST_F(NFeServidorTest, EachNoteOfTheBatchTakesItsOutcomeWhateverTheDelimiter)
{
    // The offset keeps the second round on new copies: n is 1 to 4 with "|" and 11 to 14 with ";".
    // Reusing the first four would meet notes that are no longer in typing.
    int base = 0;
    for (const QString& delimitador : {QStringLiteral("|"), QStringLiteral(";")}) {
        SCOPED_TRACE(delimitador.toStdString());
        servidor(delimitador);
        const int autorizada = copia(base + 1), rejeitada = copia(base + 2), denegada = copia(base + 3),
                  processando = copia(base + 4);
        base += 10;
        // Outcomes are bound to the access key and must be set before the send. The first note
        // gets none and takes the fake's default, which authorises it.
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(rejeitada), Outcome::rejected());
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(denegada), Outcome::denied());
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(processando), Outcome::processing());
        const QList<int> ids{autorizada, rejeitada, denegada, processando};
        envia(ids);

        EXPECT_EQ(nota(autorizada, "situacao"), QStringLiteral("A")) << todas();
        // The protocol is compared with what the fake generated, not with a constant, so a
        // delimiter split at the wrong place shows up as another field's value.
        EXPECT_EQ(nota(autorizada, "numero_protocolo"), doServidor(autorizada, "nprotenvio"));
        // Checked on its own because the next line would also hold if both sides were empty.
        EXPECT_FALSE(doServidor(autorizada, "xmldestinatario").isEmpty());
        EXPECT_EQ(nota(autorizada, "arquivo_nfe"), doServidor(autorizada, "xmldestinatario"));
        // rejected: discarded at the server first, back to typing in normal emission
        EXPECT_EQ(nota(rejeitada, "situacao"), QStringLiteral("D"));
        EXPECT_EQ(nota(rejeitada, "forma_emissao"), QStringLiteral("1"));
        EXPECT_TRUE(fake->document(QStringLiteral("nfe"), chaveNFe(rejeitada)).empty());
        // One discard for the whole batch: the rejected note only. The denied and the processing
        // ones must stay at the server.
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("descarta")), 1);
        EXPECT_EQ(nota(denegada, "situacao"), QStringLiteral("G"));
        EXPECT_EQ(nota(processando, "situacao"), QStringLiteral("P"));

        const QStringList enviados = posts("envia");
        // Four notes, one post. The assertion is fatal because the lines below index the first
        // element.
        ASSERT_EQ(enviados.size(), 1);
        // The first line of the batch text names its number. "NumLote=" has eight characters, so
        // `mid(8)` leaves the number itself; for "NumLote=57" that is "57".
        const QString lote = enviados[0].section(QStringLiteral("\r\n"), 0, 0);
        ASSERT_TRUE(lote.startsWith(QStringLiteral("NumLote="))) << enviados[0].left(200).toStdString();
        EXPECT_TRUE(enviados[0].startsWith(lote + QStringLiteral("\r\nFormato=tx2\r\nINCLUIR\r\n")));
        for (int id : ids)
            EXPECT_EQ(fake->taken(QStringLiteral("nfe"), chaveNFe(id)), 1) << id;
        const QStringList consultas = posts("consulta");
        ASSERT_FALSE(consultas.isEmpty());
        // The consultation must ask by batch and not note by note. Comparing the end of the target
        // ties it to the number just posted.
        EXPECT_TRUE(consultas.first().endsWith(QStringLiteral("&Visao=TspdNFe&Filtro=lote=") + lote.mid(8)))
            << consultas.first().toStdString();
        // The trailing "&" shows that the XML is the last field asked for, so no field follows it
        // in a reply line.
        EXPECT_TRUE(consultas.first().contains(QStringLiteral(",nprotcanc,xmldestinatario&")));
    }
}

TEST_F(NFeServidorTest, WithTheServersNumberingOnNothingIsSentAndNoNoteChanges)
{
    const int id = copia(30);
    // The check is on the server's setting, so the note itself is fit to be sent. The refusal must
    // come before the post, which leaves the note in typing ("D") and not in processing.
    fake->setAutomaticNumbering(QStringLiteral("nfe"), QStringLiteral("1"));
    envia({id});
    const auto l = linhaDoLog(QStringLiteral("automática ativa no ManagerEdoc."));
    EXPECT_EQ(l.second, vermelho) << todas();
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Atenção! Operação não permitida!"))) << todas();
    EXPECT_TRUE(posts("envia").isEmpty());
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("D"));
}

// Lines of another key are skipped; a note the consultation does not name stays in processing with its red line.
TEST_F(NFeServidorTest, ALineOfAnotherKeyIsSkippedAndAnUnansweredNoteStaysInProcessing)
{
    const int respondida = copia(40), calada = copia(41);
    // As long as a real access key, 44 digits, but belonging to no note here, so a parser cannot
    // drop the line for its length alone.
    const QString estranha = QString(44, u'7');
    // The first line says authorised for the foreign key, the second says denied for the first
    // note. If replies were matched by position, note 6140 would end as "A"; matched by key it is
    // "G". Note 6141 appears in neither line.
    fake->script(QStringLiteral("nfe"), QStringLiteral("consulta"),
                 Script::reply(QStringLiteral("1|%1|100|Autorizado o uso da NF-e|AUTORIZADA|0||||9|1||\r\n"
                                              "2|%2|301|Uso Denegado|DENEGADA|0||||6140|1||")
                                   .arg(estranha, chaveNFe(respondida))));
    envia({respondida, calada});
    EXPECT_EQ(nota(respondida, "situacao"), QStringLiteral("G")) << todas();
    EXPECT_EQ(nota(calada, "situacao"), QStringLiteral("P"));
    const auto l = linhaDoLog(QStringLiteral("NFe 6141 sem resposta do servidor"));
    EXPECT_EQ(l.second, vermelho) << todas();
    // An unanswered note must not cause a second post: the server may already have it.
    EXPECT_EQ(posts("envia").size(), 1);
}

// Another station took one note while this one sent: it is left out, the other note goes alone.
TEST_F(NFeServidorTest, ANoteAnotherConnectionTookIsLeftOut)
{
    const int tomada = copia(50), livre = copia(51);
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("edoc_nfe_servidor"));
    db::Connection outra(banco);
    // The transaction is left open, so the row stays locked and the new situation is invisible to
    // others. The send therefore stops when it reaches this row.
    outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1").arg(tomada));
    // The commit needs a thread of its own, as this one is blocked inside `envia`. It waits until
    // a session is seen waiting on a lock, so the note is taken in the middle of the send and not
    // before it.
    std::thread libera([&] {
        tests::esperaUmaSessaoBloqueada(banco);
        outra.execScript(QStringLiteral("COMMIT"));
    });
    envia({tomada, livre});
    // Joined before the checks: `outra` is used by that thread, and a joinable thread destroyed at
    // the end of the test would terminate the program.
    libera.join();
    EXPECT_EQ(linhaDoLog(QStringLiteral("NFe 6150 não entrou no lote")).second, vermelho) << todas();
    EXPECT_EQ(fake->taken(QStringLiteral("nfe"), chaveNFe(tomada)), 0);
    EXPECT_EQ(fake->taken(QStringLiteral("nfe"), chaveNFe(livre)), 1);
    EXPECT_EQ(nota(tomada, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(nota(livre, "situacao"), QStringLiteral("A"));
}

// One way of losing the reply to a send. The cases differ in whether the batch took effect at the
// server before the reply was lost.
struct CasoPerda {
    const char* nome;
    Script script;
    const char* situacao; // what the consultation after the lost reply leaves
};

TEST_F(NFeServidorTest, ALostSendReplyIsNeverPostedAgainTheConsultationIsApplied)
{
    // In the first four the fake has registered the batch, so the consultation finds both notes
    // authorised. A bare HTML reply has no effect behind it, so nothing is found and the notes
    // remain at "P". The sender sees a failure in all five and cannot tell them apart without
    // asking.
    const CasoPerda casos[] = {{"queda", Script::drop(), "A"},
                               {"demora", Script::stallFor(5s), "A"},
                               {"html", Script::afterEffect(Script::html()), "A"},
                               {"truncada", Script::truncated(), "A"},
                               {"html sem efeito", Script::html(), "P"}};
    // Five cases of two notes use n = 60 to 69.
    int n = 60;
    for (const CasoPerda& c : casos) {
        SCOPED_TRACE(c.nome);
        fake->clearRequests();
        const int a = copia(n++), b = copia(n++);
        fake->script(QStringLiteral("nfe"), QStringLiteral("envia"), c.script);
        envia({a, b});
        // The count is per case, since the list is cleared at the top of the loop. A resend after
        // a lost reply would make it 2 and could register the notes twice.
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("envia")), 1);
        for (int id : {a, b})
            EXPECT_EQ(nota(id, "situacao"), QLatin1String(c.situacao)) << id << todas();
        // Only the case without effect leaves notes unanswered, and the log must say so besides
        // reporting the failed send.
        if (QLatin1String(c.situacao) == QLatin1String("P")) {
            EXPECT_EQ(linhaDoLog(QStringLiteral(" sem resposta do servidor no lote ")).second, vermelho) << todas();
        }
        // the send ends with the failure in red
        EXPECT_EQ(cores.empty() ? QColor() : cores.back().second, vermelho) << todas();
    }
}

// A null `antes` leaves the column as the copy made it. `depois` is read only when `doServidor` is
// false, which is why the first case can leave it null.
struct CasoXml {
    const char* nome;
    std::optional<Script> xml; // nfe/xml's reply: none, the server's stored one
    const char* antes;         // arquivo_nfe before the send
    bool doServidor;           // arquivo_nfe after: the server's XML, else this
    const char* depois;
};

TEST_F(NFeServidorTest, AnAuthorisationWithoutXmlFetchesItAndAnErrorWritesBlanksOnlyIntoAnEmptyColumn)
{
    // The three cases cover a successful fetch, an error with nothing stored, and an error over a
    // stored XML. In the second the column gets two blanks; in the third the stored text must
    // survive unchanged.
    const CasoXml casos[] = {{"buscado", std::nullopt, nullptr, true, nullptr},
                             {"erro, coluna vazia", Script::exception(QStringLiteral("EspdManXmlException"), QStringLiteral("indisponível")),
                              nullptr, false, "  "},
                             {"erro, coluna gravada", Script::exception(QStringLiteral("EspdManXmlException"), QStringLiteral("indisponível")),
                              "<nfeProc>guardado</nfeProc>", false, "<nfeProc>guardado</nfeProc>"}};
    int n = 80;
    for (const CasoXml& c : casos) {
        SCOPED_TRACE(c.nome);
        fake->clearRequests();
        const int id = copia(n++);
        if (c.antes)
            exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET arquivo_nfe = '%1' WHERE id_nota_fiscal = %2")
                     .arg(QLatin1String(c.antes))
                     .arg(id));
        // An authorised line whose last field, the XML, is empty, so the window has to fetch it
        // separately. The number is `6100 + n - 1` because `copia(n++)` has already moved n on:
        // for the first case n is now 81 and the note's number is 6180.
        fake->script(QStringLiteral("nfe"), QStringLiteral("consulta"),
                     Script::reply(QStringLiteral("150260000099|%1|100|Autorizado o uso da NF-e|AUTORIZADA|0||"
                                                  "|01/12/2026 10:00:00|%2|1||")
                                       .arg(chaveNFe(id))
                                       .arg(6100 + n - 1)));
        // Without a script the fake answers with the XML it stored itself when it authorised the
        // note during the send.
        if (c.xml)
            fake->script(QStringLiteral("nfe"), QStringLiteral("xml"), *c.xml);
        envia({id});
        EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A")) << todas();
        // This protocol exists only in the scripted line, so finding it in the row proves the
        // consultation's answer was applied.
        EXPECT_EQ(nota(id, "numero_protocolo"), QStringLiteral("150260000099"));
        const QStringList xml = posts("xml");
        ASSERT_EQ(xml.size(), 1) << todas();
        EXPECT_TRUE(xml[0].endsWith(QStringLiteral("nfe/xml?ChaveNota=") + chaveNFe(id))) << xml[0].toStdString();
        EXPECT_EQ(nota(id, "arquivo_nfe"), c.doServidor ? doServidor(id, "xmldestinatario") : QLatin1String(c.depois));
    }
}

// `descartada` stands for two things at once: that a discard was posted and that the server no
// longer holds the document. `linhaVermelha` asks for any red line with text, whatever it says.
struct CasoResolve {
    const char* nome;
    std::optional<Script> resolve; // the resolve's reply: none, the server's own
    const char* situacao;
    bool descartada;
    bool linhaVermelha;
};

TEST_F(NFeServidorTest, TheResolveDiscardsOnlyOnTheServersRefusalAndAppliesAFreshConsultationAfterALostReply)
{
    // Three exceptions send the note back to "D", but only EspdManNFeException also discards it at
    // the server. The missing handle and the expired certificate leave the document there. With
    // the dropped reply the resolve did take effect, so the consultation finds the note
    // authorised, though the failure still shows in red.
    const CasoResolve casos[] = {
        {"autorizada", std::nullopt, "A", false, false},
        {"recusada", Script::exception(QStringLiteral("EspdManNFeException"), QStringLiteral("Rejeição: falha no schema")), "D",
         true, true},
        {"sem handle", Script::exception(QStringLiteral("EspdManNFeHandleNotFoundException"), QStringLiteral("handle ausente")),
         "D", false, true},
        {"certificado", Script::exception(QStringLiteral("ECertificado"), QStringLiteral("Certificado vencido em 01/12/2026")),
         "D", false, true},
        {"queda", Script::drop(), "A", false, true},
    };
    int n = 90;
    for (const CasoResolve& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = copia(n++);
        // Two outcomes: processing for the send, which `enviaEResolve` requires, and authorised
        // once the resolve has run.
        fake->setOutcome(QStringLiteral("nfe"), chaveNFe(id), Outcome::processing(), Outcome::authorised());
        if (c.resolve)
            fake->script(QStringLiteral("nfe"), QStringLiteral("resolve"), *c.resolve);
        enviaEResolve({id});
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("resolve")), 1);
        EXPECT_EQ(nota(id, "situacao"), QLatin1String(c.situacao)) << todas();
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("descarta")), c.descartada ? 1 : 0);
        EXPECT_EQ(fake->document(QStringLiteral("nfe"), chaveNFe(id)).empty(), c.descartada);
        if (QLatin1String(c.situacao) == QLatin1String("A")) {
            EXPECT_EQ(nota(id, "numero_protocolo"), doServidor(id, "nprotenvio"));
            EXPECT_EQ(nota(id, "arquivo_nfe"), doServidor(id, "xmldestinatario"));
        }
        // Blank lines are passed over, as their colour says nothing about a failure.
        bool vermelha = false;
        for (const auto& [texto, cor] : cores)
            vermelha = vermelha || (cor == vermelho && !texto.isEmpty());
        EXPECT_EQ(vermelha, c.linhaVermelha) << todas();
        fake->clearRequests();
    }
}

// An EPEC answer leaves the note in processing: it is discarded at the server and sent once more alone, under a new
// batch number with "ignorarmodo=true"; that answer is applied without a further resend.
TEST_F(NFeServidorTest, AnEpecNoteIsDiscardedAndResentOnceUnderANewBatch)
{
    const int id = copia(100);
    const QString chave = chaveNFe(id);
    // The same outcome answers both sends, so the second reply mentions EPEC as well. That is what
    // would start an endless resend if the answer were handled like the first.
    fake->setOutcome(QStringLiteral("nfe"), chave,
                     Outcome{Outcome::Kind::Processing, QStringLiteral("105"),
                             QStringLiteral("Lote em processamento com EPEC registrado")});
    envia({id});
    const QStringList enviados = posts("envia");
    // Exactly two posts: the normal one and the single resend. The lines below index both, hence
    // the fatal assertion.
    ASSERT_EQ(enviados.size(), 2) << todas();
    EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("descarta")), 1);
    // The discard comes between the sends; the fake then takes the same key a second time.
    EXPECT_EQ(fake->taken(QStringLiteral("nfe"), chave), 2);
    const QString primeiro = enviados[0].section(QStringLiteral("\r\n"), 0, 0);
    const QString segundo = enviados[1].section(QStringLiteral("\r\n"), 0, 0);
    ASSERT_TRUE(segundo.startsWith(QStringLiteral("NumLote="))) << enviados[1].left(100).toStdString();
    EXPECT_NE(primeiro, segundo);
    EXPECT_FALSE(enviados[0].contains(QStringLiteral("ignorarmodo=true")));
    EXPECT_TRUE(enviados[1].endsWith(QStringLiteral("\r\nignorarmodo=true"))) << enviados[1].right(80).toStdString();
    EXPECT_EQ(doServidor(id, "ignorarmodo"), QStringLiteral("true"));
    // The document at the server belongs to the second batch, so a consultation by the first
    // number would no longer find the note.
    EXPECT_EQ(doServidor(id, "lote"), segundo.mid(8));
    // the resend's consultation asks for its own batch
    bool consultouSegundo = false;
    // Any consultation naming the second batch will do, as the first batch has its own
    // consultations in the same list.
    for (const QString& c : posts("consulta"))
        consultouSegundo = consultouSegundo || c.endsWith(QStringLiteral("&Filtro=lote=") + segundo.mid(8));
    EXPECT_TRUE(consultouSegundo);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P")) << todas();
}

// The window's situation and the server's are separate fields because they may differ: a note can
// stay at "P" here while the server never cancelled it.
struct CasoCancelamento {
    const char* nome;
    std::optional<Script> cancela; // the reply to nfe/cancela: none, the server's own
    const char* situacao;          // the note afterwards
    bool cancelada;                // at the server afterwards
    bool resolver;                 // the red line pointing to "Resolver"
    bool caixa;                    // the error box
    const char* verde;             // the last green line (the server's message), or none
};

TEST_F(NFeServidorTest, ACancellationIsCommittedOnlyWhenTheServerSaysCancelledAndNeverPostedTwice)
{
    // A clear refusal keeps "P" without a box, and a server exception returns the note to "A" with
    // one. Where the reply is lost but the cancellation took effect, the consultation settles it
    // as "C". Bare HTML has no effect behind it, so the note waits at "P" with the box and the
    // pointer to "Resolver".
    const CasoCancelamento casos[] = {
        {"aceito", std::nullopt, "C", true, false, false, "Evento registrado e vinculado a NF-e"},
        {"recusado", Script::reply(QStringLiteral("|217|Rejeição: NF-e não consta na base de dados da SEFAZ")), "P", false,
         false, false, "Rejeição: NF-e não consta na base de dados da SEFAZ"},
        {"exceção", Script::exception(QStringLiteral("EspdManCancelaException"), QStringLiteral("Grupo bloqueado")), "A",
         false, false, true, nullptr},
        {"queda", Script::drop(), "C", true, false, false, nullptr},
        {"html sem efeito", Script::html(), "P", false, true, true, nullptr},
        {"html depois", Script::afterEffect(Script::html()), "C", true, false, false, nullptr},
        {"truncada", Script::truncated(), "C", true, false, false, nullptr},
        {"demora", Script::stallFor(std::chrono::milliseconds(3000)), "C", true, false, false, nullptr},
    };
    int n = 110;
    for (const CasoCancelamento& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = copia(n++);
        autorizadas({id});
        if (c.cancela)
            fake->script(QStringLiteral("nfe"), QStringLiteral("cancela"), *c.cancela);
        cancela({id}, c.caixa ? kCaixaCancelamento : QString());
        // One post in all eight cases, even when the reply never came: the outcome is learnt by
        // consultation.
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("cancela")), 1);
        EXPECT_EQ(nota(id, "situacao"), QLatin1String(c.situacao)) << todas();
        EXPECT_EQ(doServidor(id, "situacao") == QLatin1String("CANCELADA"), c.cancelada);
        // The database's cancellation procedure runs exactly once for a note that ends at "C" and
        // not at all for the others.
        EXPECT_EQ(chamadasCancelamento(id), QLatin1String(c.situacao) == QLatin1String("C") ? 1 : 0);
        // Compared as a bool in both directions: when `c.resolver` is false the line must be
        // absent, which gives an invalid colour and so false.
        EXPECT_EQ(linhaDoLog(QStringLiteral("utilize o botão Resolver")).second == vermelho, c.resolver) << todas();
        if (c.verde) {
            EXPECT_EQ(linhaDoLog(QString::fromUtf8(c.verde)).second, verde) << todas();
        }
        if (QLatin1String(c.situacao) == QLatin1String("C")) {
            EXPECT_EQ(nota(id, "numero_protocolo_cancelamento"), doServidor(id, "nprotcanc"));
            // Formatted like the server's text, so the date is compared to the second without
            // parsing either side.
            EXPECT_EQ(value(QStringLiteral("SELECT to_char(data_cancelamento, 'DD/MM/YYYY HH24:MI:SS') FROM"
                                           " talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %1")
                                .arg(id)),
                      doServidor(id, "dtcancelamento"));
            // the server's event, cut after its end (the consultation's frame left out)
            const QString xml = nota(id, "xml_cancelamento");
            EXPECT_TRUE(xml.startsWith(QStringLiteral("<procCancNFe"))) << xml.left(60).toStdString();
            EXPECT_TRUE(xml.endsWith(QStringLiteral("</procCancNFe>"))) << xml.right(60).toStdString();
            EXPECT_EQ(xml, doServidor(id, "xmlcancdestinatario"));
            EXPECT_EQ(nota(id, "justificativa_cancelamento"), kJustificativa);
        } else {
            // Unless the note is cancelled, no trace of the attempt may remain in these columns.
            EXPECT_TRUE(nota(id, "numero_protocolo_cancelamento").isEmpty());
            EXPECT_TRUE(nota(id, "xml_cancelamento").isEmpty());
        }
        if (c.cancelada) {
            EXPECT_EQ(doServidor(id, "justificativacancelamento"), kJustificativa);
        }
        fake->clearRequests();
    }
    // the request as posted: the key, the justification decoded whole, the account
    const int id = copia(n++);
    autorizadas({id});
    cancela({id});
    // Gathers whole requests, because `posts` keeps only a request's first field and several are
    // checked here.
    const QList<peers::ManagerRequest> pedidos = [&] {
        QList<peers::ManagerRequest> out;
        for (const peers::ManagerRequest& r : fake->requests())
            if (r.problem.isEmpty() && r.kind == QLatin1String("nfe") && r.operation == QLatin1String("cancela"))
                out << r;
        return out;
    }();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].field(QStringLiteral("ChaveNota")), chaveNFe(id));
    EXPECT_EQ(pedidos[0].field(QStringLiteral("Justificativa")), kJustificativa);
    EXPECT_EQ(pedidos[0].field(QStringLiteral("CNPJ")), QStringLiteral("11222333000181"));
    EXPECT_EQ(pedidos[0].field(QStringLiteral("Grupo")), QStringLiteral("GRUPO1"));
    // a cancelled note is refused before any request
    fake->clearRequests();
    // The note is at "C" from the cancellation above. Only the refusal box is scripted, so a
    // question or a justification dialog appearing here would be unexpected.
    naJanela({id}, [&](edoc::TF_eDoc& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não é permitido o cancelamento da(s) nota(s) "));
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("cancela")), 0);
}

// A note a cancellation left in processing (its reply lost after the server cancelled it) is settled by "Resolver":
// the server's cancellation is applied with its XML, nothing posted again.
TEST_F(NFeServidorTest, TheResolveAppliesTheCancellationALostReplyLeftInProcessing)
{
    const int id = copia(130);
    autorizadas({id});
    // Two failures in a row: the server cancels the note but the reply is dropped, and the
    // consultation that should settle it fails too. Only then is the note left at "P" while the
    // server already says cancelled.
    fake->script(QStringLiteral("nfe"), QStringLiteral("cancela"), Script::afterEffect(Script::drop()));
    fake->script(QStringLiteral("nfe"), QStringLiteral("consulta"),
                 Script::exception(QStringLiteral("EConsulta"), QStringLiteral("Base indisponível")));
    cancela({id}, kCaixaCancelamento);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P")) << todas();
    EXPECT_EQ(linhaDoLog(QStringLiteral("utilize o botão Resolver")).second, vermelho) << todas();
    EXPECT_EQ(doServidor(id, "situacao"), QStringLiteral("CANCELADA"));
    // The database must not record a cancellation it has no confirmation for.
    EXPECT_EQ(chamadasCancelamento(id), 0);
    // This time the consultation answers, so the scripted failure must have been used up by the
    // cancellation above.
    naJanela({id}, [&](edoc::TF_eDoc& w) { w.resolverNFeFacade(*w.Q_NFeSelecionada_); });
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("C")) << todas();
    EXPECT_EQ(nota(id, "numero_protocolo_cancelamento"), doServidor(id, "nprotcanc"));
    EXPECT_EQ(nota(id, "xml_cancelamento"), doServidor(id, "xmlcancdestinatario"));
    EXPECT_EQ(chamadasCancelamento(id), 1);
    // The requests were last cleared in `autorizadas`, so this covers both windows: one cancel
    // posted in total, and no resolve, since the consultation alone gave the answer.
    EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("cancela")), 1);
    EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("resolve")), 0);
}

// Two stations cancel one note: the second waits on the first's row, finds it no longer authorised, and posts nothing.
TEST_F(NFeServidorTest, ANoteAnotherStationTakesForCancellationMeanwhileIsRefusedNothingPosted)
{
    const int id = copia(140);
    autorizadas({id});
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("edoc_nfe_servidor"));
    db::Connection outra(banco);
    // Left uncommitted to hold the row's lock while the window, which still reads "A", starts its
    // own cancellation.
    outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = %1"
                                    " AND situacao = 'A'")
                         .arg(id));
    // Commits only once the cancellation is waiting on the lock. Committed any earlier, the window
    // would already load the note at "P" and the refusal would come from another check.
    std::thread libera([&] {
        tests::esperaUmaSessaoBloqueada(banco);
        outra.execScript(QStringLiteral("COMMIT"));
    });
    cancela({id}, QStringLiteral("Somente é permitido cancelar uma NFe na situação \"Autorizada\""));
    libera.join();
    EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("cancela")), 0);
    EXPECT_EQ(chamadasCancelamento(id), 0);
    EXPECT_EQ(nota(id, "situacao"), QStringLiteral("P"));
    // The server is untouched, and the "P" in the row is the other station's.
    EXPECT_EQ(doServidor(id, "situacao"), QStringLiteral("AUTORIZADA"));
}

// "Reenvia Email" mails an authorised and a cancelled note to each billing address of the recipient; a recipient
// without one gets the red line and nothing is posted.
TEST_F(NFeServidorTest, TheEmailGoesToEachBillingAddressOfAnAuthorisedOrCancelledNote)
{
    const int autorizada = copia(150), cancelada = copia(151);
    autorizadas({autorizada, cancelada});
    cancela({cancelada});
    ASSERT_EQ(nota(cancelada, "situacao"), QStringLiteral("C")) << todas();
    QString entidade;
    naJanela({autorizada}, [&](edoc::TF_eDoc& w) {
        // Taken from the window's own query, so the addresses below go to the very recipient the
        // window will look up.
        entidade = w.Q_NFeSelecionada_->fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asString();
    });
    ASSERT_FALSE(entidade.isEmpty());
    // Two addresses of type "FA" and one of type "XX". The third must receive nothing, so a query
    // that ignores the type would give three mails a note instead of two.
    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = %1;"
                        "INSERT INTO talmo_ven.entidade_email (id_entidade, email, tipo_mail) VALUES"
                        " (%1, 'fiscal@cliente.example', 'FA'), (%1, 'compras@cliente.example', 'FA'),"
                        " (%1, 'outro@cliente.example', 'XX')")
             .arg(entidade));
    // the notes' tab mails its current note: one pass each, the log of the last kept
    const auto reenvia = [&](const QList<int>& ids) {
        // Clears the fake's list first, so each call returns only its own mails.
        fake->clearRequests();
        for (int id : ids)
            naJanela({id}, [&](edoc::TF_eDoc& w) {
                session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"));
                ui::testing::click(w.btnReenvia);
            });
        QStringList enviados;
        for (const peers::ManagerRequest& r : fake->requests()) {
            if (!r.problem.isEmpty() || r.kind != QLatin1String("nfe") || r.operation != QLatin1String("email"))
                continue;
            // each line's value form-encoded inside the encoded text
            const auto valor = [&r](const char* nome) {
                // Plus signs become spaces before the percent decoding. The other way round, a
                // literal plus sent as "%2B" would be decoded first and then lost as a space.
                return QUrl::fromPercentEncoding(QString(r.field(QLatin1String(nome))).replace(u'+', u' ').toUtf8());
            };
            EXPECT_EQ(valor("AnexaPDF"), QStringLiteral("1"));
            EXPECT_TRUE(valor("Assunto").startsWith(QStringLiteral("NOTA FISCAL ELETRÔNICA : "))) << valor("Assunto").toStdString();
            EXPECT_EQ(valor("Texto"), QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"));
            enviados << valor("ChaveNota") + u'>' + valor("EmailDestinatario");
        }
        // Sorted on both sides, so the order in which the addresses are read is not part of the
        // test.
        enviados.sort();
        return enviados;
    };
    // Two notes times two billing addresses: four pairs of key and address.
    QStringList esperados;
    for (int id : {autorizada, cancelada})
        for (const char* e : {"compras@cliente.example", "fiscal@cliente.example"})
            esperados << chaveNFe(id) + u'>' + QLatin1String(e);
    esperados.sort();
    EXPECT_EQ(reenvia({autorizada, cancelada}), esperados) << todas();
    const QString numero = nota(cancelada, "numero_documento");
    // `log` holds the last window only, which was the cancelled note's, so that is the number
    // looked for.
    EXPECT_EQ(linhaDoLog(QStringLiteral("! Nota: ") + numero + QStringLiteral(" ! Destinatário :")).second, verde) << todas();

    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = %1").arg(entidade));
    // With no address left the same click must post nothing; the red line is then the only sign
    // for the user.
    EXPECT_TRUE(reenvia({autorizada}).isEmpty());
    const auto l = linhaDoLog(QStringLiteral("Não  existe email cadastrado para destinatário: "));
    EXPECT_EQ(l.second, vermelho) << todas();
    EXPECT_TRUE(l.first.endsWith(QStringLiteral(", nota :") + nota(autorizada, "numero_documento"))) << todas();
}

TEST_F(NFeServidorTest, TheExportWritesEachNotesServerXmlByItsKey)
{
    const QList<int> ids = autorizadas({copia(160), copia(161)});
    // Removed with its files at the end of the test.
    QTemporaryDir pasta;
    // the notes' tab exports its current note
    for (int id : ids)
        naJanela({id}, [&](edoc::TF_eDoc& w) { w.gerenciaExportacao(pasta.path()); });
    const QStringList pedidos = posts("xml");
    // `autorizadas` cleared the list, so these are the export's own requests, one for each note.
    ASSERT_EQ(pedidos.size(), 2) << todas();
    for (int i = 0; i < 2; ++i) {
        const int id = ids[i];
        QFile f(pasta.filePath(chaveNFe(id) + QStringLiteral(".xml")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        // The file must match the server's XML character for character, as its name is the access
        // key others will find it by.
        EXPECT_EQ(QString::fromUtf8(f.readAll()), doServidor(id, "xmldestinatario"));
        EXPECT_TRUE(pedidos.contains(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + chaveNFe(id)))
            << pedidos.join(u' ').toStdString();
    }
}

// After a send the trip goes to its monitoring for the company's layout "T" or "A" on this window (the native
// window: "T" only); the demo shipment is not pending, so the pass names it and sends nothing.
TEST_F(NFeServidorTest, AfterASendTheTripMonitoringRunsForLayoutTOrA)
{
    // `integra` says whether the monitoring's opening line must appear in the log.
    const struct {
        const char* layout;
        bool integra;
    } casos[] = {{"T", true}, {"A", true}, {"S", false}};
    int n = 170;
    // A status other than pending lets the pass start and name the trip without sending anything,
    // so no peer for the monitoring is needed.
    exec(QStringLiteral("UPDATE talmo_ven.romaneio SET status_monitoramento = 'X' WHERE sequencial_romaneio = 2001"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.layout);
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET utiliza_monitoramento_viagem = 1, layout_integracao = '%1'"
                            " WHERE codigo_empresa = 1")
                 .arg(QLatin1String(c.layout)));
        const int id = copia(n++);
        naJanela({id}, [](edoc::TF_eDoc& w) {
            // List 14 carries the trips as list 1 carries the notes. It is filled inside the
            // window, after the opening, so nothing done while opening can change it.
            frame::LimpaClausulaIn(14);
            frame::InsereClausulaIn(14, QList<qint64>{2001});
            w.orquestrarEnvioNFe(*w.Q_NFeSelecionada_);
        });
        EXPECT_EQ(nota(id, "situacao"), QStringLiteral("A")) << todas();
        // The send must succeed for all three layouts; only the presence of the line differs. For
        // "S" the search gives an empty text.
        EXPECT_EQ(!linhaDoLog(QStringLiteral("Iniciando Integração")).first.isEmpty(), c.integra) << todas();
    }
    // This test has only non-fatal checks, so the reset is reached even when one fails. List 14
    // outlives the window and is emptied as well.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET utiliza_monitoramento_viagem = 0 WHERE codigo_empresa = 1"));
    frame::LimpaClausulaIn(14);
}

// Supplier Pay around this window's send on the shipment tab: a failing pre-authorisation stops the send before any
// post; a failing invoicing puts that note back in processing and the next note is invoiced.
TEST_F(NFeServidorTest, SupplierPayAroundTheSendOnTheShipmentTab)
{
    // Builds the row's present values as a ready SET clause. `%L` quotes each value and writes
    // NULL for a null, so the text can go back unchanged into the UPDATE at the end.
    const QString cartao = value(QStringLiteral("SELECT format('status = %L, valor = %L, vigencia_autorizacao = %L', status, valor,"
                                                " vigencia_autorizacao) FROM talmo_ven.historico_transacao_cartao"
                                                " WHERE sequencial_pedido = 2001 LIMIT 1"));
    // Puts client 2 under the "SUPPLIER PAY" analysis, with a card authorisation valid for five
    // more days. The procedure is replaced by one that always raises, so the send meets a failing
    // pre-authorisation whatever the data says.
    exec(QStringLiteral("DELETE FROM pkg_supplier_pay.chamada;"
                        "UPDATE talmo_fin.cliente SET forma_analise_credito = 2 WHERE id_entidade = 2;"
                        "DELETE FROM talmo_fin.tipo_analise_credito;"
                        "INSERT INTO talmo_fin.tipo_analise_credito VALUES (2, 'SUPPLIER PAY', 0);"
                        "UPDATE talmo_ven.historico_transacao_cartao SET status = 7, valor = 15250.00,"
                        " vigencia_autorizacao = localtimestamp(0) + interval '5 days' WHERE sequencial_pedido = 2001;"
                        "CREATE OR REPLACE PROCEDURE pkg_supplier_pay.revalidarpreautorizacao(p_id_nota_fiscal numeric)"
                        " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Pré-autorização do cliente vencida'; END $$"));
    const auto enviaRomaneio = [this](const QList<int>& ids) {
        naJanela(ids, [](edoc::TF_eDoc& w) {
            // The tab's visibility selects the shipment path in the send, so it is switched on
            // just for the call and put back before the window closes.
            w.TabSheetRomaneio_->setTabVisible(true);
            w.orquestrarEnvioNFe(*w.Q_NFeSelecionada_);
            w.TabSheetRomaneio_->setTabVisible(false);
        });
    };
    const int parada = copia(180);
    enviaRomaneio({parada});
    EXPECT_EQ(linhaDoLog(QStringLiteral("Pré-autorização do cliente vencida")).second, vermelho) << todas();
    // Nothing posted and still "D": the pre-authorisation runs before the notes are marked as in
    // processing or sent.
    EXPECT_TRUE(posts("envia").isEmpty());
    EXPECT_EQ(nota(parada, "situacao"), QStringLiteral("D"));

    // Running the package file again restores the procedure replaced above; otherwise the second
    // half would stop at the pre-authorisation too.
    exec(QString::fromUtf8(tests::readFile(QStringLiteral(CTE_SOURCE_DIR "/database/packages/523_pkg_supplier_pay.sql"))));
    const int recusada = copia(181);
    const int seguinte = copia(182);
    // Raises for one note only and records the others. With `copia(181)` the marker becomes 98281,
    // so note 98282 goes through and leaves a row.
    exec(QStringLiteral("DELETE FROM pkg_supplier_pay.chamada;"
                        "CREATE OR REPLACE PROCEDURE pkg_supplier_pay.enviarfaturamento(p_id_nota_fiscal numeric)"
                        " LANGUAGE plpgsql AS $$ BEGIN IF p_id_nota_fiscal = %1 THEN RAISE EXCEPTION 'Faturamento recusado'; END IF;"
                        " INSERT INTO pkg_supplier_pay.chamada (procedimento, id_nota_fiscal) VALUES ('enviarfaturamento',"
                        " p_id_nota_fiscal); END $$")
             .arg(recusada));
    fake->clearRequests();
    enviaRomaneio({recusada, seguinte});
    // Both notes travel in one batch and are answered together; the failure belongs to the
    // invoicing that follows.
    EXPECT_EQ(posts("envia").size(), 1) << todas();
    EXPECT_EQ(linhaDoLog(QStringLiteral("Faturamento recusado")).second, vermelho) << todas();
    EXPECT_EQ(nota(recusada, "situacao"), QStringLiteral("P")) << todas();
    EXPECT_EQ(nota(seguinte, "situacao"), QStringLiteral("A")) << todas();
    // The refused note raises before the INSERT, so only the next one's call can be on record.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(procedimento || ' ' || id_nota_fiscal, ',') FROM pkg_supplier_pay.chamada"
                                   " WHERE procedimento = 'enviarfaturamento'")),
              QStringLiteral("enviarfaturamento %1").arg(seguinte));

    exec(QStringLiteral("UPDATE talmo_fin.cliente SET forma_analise_credito = NULL WHERE id_entidade = 2;"
                        "DELETE FROM talmo_fin.tipo_analise_credito; DELETE FROM pkg_supplier_pay.chamada"));
    // Empty when the order had no card row to save; the UPDATE would then have an empty SET clause
    // and fail.
    if (!cartao.isEmpty())
        exec(QStringLiteral("UPDATE talmo_ven.historico_transacao_cartao SET %1 WHERE sequencial_pedido = 2001").arg(cartao));
    // Procedures stay in the database after the test, so the package is loaded once more to remove
    // the replaced invoicing.
    exec(QString::fromUtf8(tests::readFile(QStringLiteral(CTE_SOURCE_DIR "/database/packages/523_pkg_supplier_pay.sql"))));
}

// The individual emitter's series on this window's send: 919 and 970 refused before any post, 920 and 969 sent; a
// company emitter's series never checked.
TEST_F(NFeServidorTest, AnIndividualEmitterSendsOnlySeries920To969)
{
    // `coalesce` turns a null into an empty string, and NULLIF at the end turns it back, so a
    // company without a type is restored to null and not to ''.
    const QString tipo = value(QStringLiteral("SELECT coalesce(tipo_pessoa, '') FROM talmo_fis.empresa WHERE codigo_empresa = 1"));
    // The limits from both sides: 919 and 970 just outside, 920 and 969 just inside. The "J" rows
    // repeat the two outside values to show that the range binds only an individual emitter.
    const struct {
        const char* tipo;
        int serie;
        bool enviada;
    } casos[] = {{"F", 919, false}, {"F", 920, true}, {"F", 969, true}, {"F", 970, false}, {"J", 919, true}, {"J", 970, true}};
    int n = 190;
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.tipo)).arg(c.serie).toStdString());
        const int id = copia(n++);
        // Set after the copy and before the window opens, so both the emitter's type and the
        // note's series are already in place when the send reads them.
        exec(QStringLiteral("UPDATE talmo_fis.empresa SET tipo_pessoa = '%1' WHERE codigo_empresa = 1;"
                            "UPDATE talmo_nfe.nota_fiscal SET serie = '%2' WHERE id_nota_fiscal = %3")
                 .arg(QLatin1String(c.tipo))
                 .arg(c.serie)
                 .arg(id));
        fake->clearRequests();
        envia({id});
        const QString recusa = QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de "
                                              "emitente utilize série entre 920 e 969")
                                   .arg(c.serie);
        EXPECT_EQ(posts("envia").size(), c.enviada ? 1 : 0) << todas();
        // A refused note stays in typing, so it can be corrected and sent again.
        EXPECT_EQ(nota(id, "situacao"), c.enviada ? QStringLiteral("A") : QStringLiteral("D")) << todas();
        if (c.enviada)
            EXPECT_TRUE(linhaDoLog(recusa).first.isEmpty()) << todas();
        else
            EXPECT_EQ(linhaDoLog(recusa).second, vermelho) << todas();
    }
    // Company 1 is shared by the tests on this database; left as "F", later sends of other series
    // would be refused.
    exec(QStringLiteral("UPDATE talmo_fis.empresa SET tipo_pessoa = NULLIF('%1', '') WHERE codigo_empresa = 1").arg(tipo));
}

} // namespace nfe_servidor_test
