// The document-server manager's CTe cancellation event, its e-mail to the taker and its XML export, opened
// as the register's e&Doc press opens it for a company whose messenger is "M", on a demo database, against
// the fake document server on 127.0.0.1.
#include "edoc/api/install_windows.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/page_control.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/memo.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/peers/fake_document_server.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using edoc::TF_eDoc;
using peers::FakeDocumentServer;
using Outcome = FakeDocumentServer::Outcome;
using Script = FakeDocumentServer::Script;

// The two colours by which the log tells an accepted answer from a refused or unsettled one;
// nearly every test here checks a line's text together with its colour.
const QColor verdeCancelamentoServidor = ui::colorFromName(QStringLiteral("clGreen"));
const QColor vermelhoCancelamentoServidor = ui::colorFromName(QStringLiteral("clRed"));
const QString kCnpj = QStringLiteral("11222333000181");
const QString kSenhaCancelamento = QStringLiteral("s3nh@-manager-canc");
const QString kCte = QStringLiteral("cte");
// Holds "&" and "=", which separate fields in a form body, and an accent. If a value were posted
// without encoding, the server would read a shortened justification.
const QString kJustificativaServidor = QStringLiteral("Frete & pedágio = valor errado no documento");
// The box shown for every failed cancellation, whatever its cause; the cause itself is found in
// the log.
const QString kErro = QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.");

// Sets up a company that works through the document server and gives the tests what they share: an
// authorised CTe, the scripted answers of a cancellation, and filters over what the fake received.
class ServidorCancelamento : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        // The order matters: the database has to be open before its parameters are written, and
        // the fake has to be running, as its port goes into them. The session starts last and
        // finds the whole configuration in place.
        instalacao(2, 1);
        abrirBanco(QStringLiteral("edoc_servidor_cancelamento"));
        fake = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{kCnpj, QStringLiteral("GRUPO 1&A"), QStringLiteral("usuario.edoc"), kSenhaCancelamento},
            QStringLiteral("|"));
        // The expiry lies a year ahead of today's date, so the certificate does not expire as the
        // test ages.
        fake->setCertificateExpiry(QDateTime::currentDateTime().addDays(365), kCnpj);
        // The endorsement after the cancellation is not this test's: the insurer sends none.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO 1&A', edoc_usuario = 'usuario.edoc', edoc_senha = '%2',"
                            " edoc_delimitador = '|', versao_cte_modal = '4.00' WHERE codigo_empresa = 1;"
                            "UPDATE talmo_fis.seguradora SET utiliza_web_service = 0")
                 .arg(fake->port())
                 .arg(kSenhaCancelamento));
        edoc::installWindows();
        abrirSessao();
    }
    void TearDown() override
    {
        // The session goes first, while the server and the database that its windows use are still
        // there; the database is closed last.
        fecharSessao();
        desfazerInstalacao();
        fake.reset();
        fecharBanco();
    }
    // Fixes the window type and its name for the base's helper, so that the tests only pass the
    // ids and what to do with the window.
    void naJanela(std::initializer_list<int> ids, std::function<void(TF_eDoc&)> look)
    {
        DemoCTeTest::naJanela<TF_eDoc>(*session, "TF_eDoc", ids, std::move(look));
    }
    // A copy sent and authorised at the fake.
    int autorizado()
    {
        const int id = copia();
        // The outcome is tied to the key of the copy and has to be known to the fake before the
        // send is clicked.
        fake->setOutcome(kCte, chave(id), Outcome::authorised());
        naJanela({id}, [](TF_eDoc& w) { ui::testing::click(w.btnEnvia); });
        // An EXPECT, since GoogleTest allows ASSERT only in functions that return void; the id is
        // returned either way.
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A"));
        return id;
    }
    // Queues both steps of a cancellation, the question and the justification window, and returns.
    // It has to be called before btnCancela is clicked, as both open during that click. The text
    // is captured by value because the handler runs after this method has ended.
    void preparaCancela(const QString& justificativa = kJustificativaServidor)
    {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"));
        session->modal.once("TF_eDocCancelamento", [justificativa](ui::Form& f) {
            // A cast to a reference throws when the form is of another type, so the test fails
            // here instead of writing into the wrong window.
            auto& d = dynamic_cast<edoc::TF_eDocCancelamento&>(f);
            d.MemoJustificativaCancelamento->setText(justificativa);
            ui::testing::click(d.B_OK);
        });
    }
    static std::pair<QString, QColor> linha(TF_eDoc& w, const QString& contem)
    {
        return DemoCTeTest::linha(*w.RichProgresso_, contem);
    }
    static QString todas(TF_eDoc& w) { return w.RichProgresso_->lines().join(u'\n'); }
    // Keeps the CTe requests of one operation that the fake found no problem with. A malformed
    // request is therefore not counted, and a test that expects one fails.
    QList<peers::ManagerRequest> pedidos(const char* operacao) const
    {
        QList<peers::ManagerRequest> out;
        for (const peers::ManagerRequest& r : fake->requests())
            if (r.problem.isEmpty() && r.kind == kCte && r.operation == QLatin1String(operacao))
                out << r;
        return out;
    }
    // Reads a field of the document as the server holds it, so the row can be compared with the
    // server's own value. The first match wins; an absent name gives an empty string.
    QString noServidor(const QString& k, const char* nome) const
    {
        for (const auto& [n, v] : fake->document(kCte, k))
            if (n == QLatin1String(nome))
                return v;
        return {};
    }
    // What a cancellation that was not confirmed must leave: the row in "P", no longer authorised,
    // and no protocol, XML or clerk of a cancellation that may not have happened.
    void semCancelamentoGravado(int id)
    {
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("P"));
        EXPECT_TRUE(campo(id, "numero_protocolo_cancelamento").isEmpty());
        EXPECT_TRUE(campo(id, "xml_cancelamento").isEmpty());
        EXPECT_TRUE(campo(id, "usuario_cancelamento").isEmpty());
    }

    // Created in SetUp, because each test needs its own requests, scripts and port.
    std::unique_ptr<FakeDocumentServer> fake;
};

} // namespace

TEST_F(ServidorCancelamento, AnAcceptedEventCancelsWithTheServersDateAndEventXml)
{
    const int id = autorizado();
    const QString k = chave(id);
    QString justificativa;
    naJanela({id}, [&](TF_eDoc& w) {
        preparaCancela();
        ui::testing::click(w.btnCancela);
        // Taken from the window while it is open; the posted field and the stored column are later
        // compared with this text and not with the constant typed in.
        justificativa = w.cancelamento().justificativa;
        EXPECT_EQ(w.cancelamento().ultimaMensagem, QStringLiteral("Evento registrado e vinculado a CT-e"));
        // The status query of the pass after it clears the log: the event's green line stays.
        EXPECT_EQ(linha(w, QStringLiteral("Evento registrado e vinculado a CT-e")).second, verdeCancelamentoServidor) << todas(w).toStdString();
    });
    // An ASSERT, as the next line takes the first element of the list.
    ASSERT_EQ(pedidos("cancela").size(), 1);
    const peers::ManagerRequest r = pedidos("cancela").first();
    // Every value reaches the server whole: the "&" and "=" of the justification and of the group too.
    EXPECT_EQ(r.field(QStringLiteral("ChaveNota")), k);
    EXPECT_EQ(r.field(QStringLiteral("Justificativa")), justificativa);
    // Makes sure that the two special characters are still in the text; without them the
    // comparison of the posted field would prove nothing about the encoding.
    EXPECT_TRUE(justificativa.contains(QStringLiteral("& pedágio =")));
    EXPECT_EQ(r.field(QStringLiteral("Grupo")), QStringLiteral("GRUPO 1&A"));
    EXPECT_EQ(r.field(QStringLiteral("CNPJ")), kCnpj);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(campo(id, "numero_protocolo_cancelamento"), noServidor(k, "nprotcanc"));
    EXPECT_EQ(campo(id, "justificativa_cancelamento"), justificativa);
    EXPECT_FALSE(campo(id, "usuario_cancelamento").isEmpty());
    // to_char writes the date in the form the server uses, day first and with seconds, so the
    // texts can be compared. The stored date must be the server's and not the database's current
    // time.
    EXPECT_EQ(value(QStringLiteral("SELECT to_char(data_cancelamento, 'DD/MM/YYYY HH24:MI:SS') FROM talmo_fis.cte"
                                   " WHERE id_cte = %1")
                        .arg(id)),
              noServidor(k, "dtcancelamento"));
    EXPECT_TRUE(campo(id, "xml_cancelamento").startsWith(QStringLiteral("<procEventoCTe")));

    // Cancelled twice: "Cancela" refuses a CTe that is not authorised, before any request.
    naJanela({id}, [&](TF_eDoc& w) {
        // Only the start of the notice and the CTe's number are given. No question or
        // justification is scripted, because the refusal has to come before both.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) %1 pois")
                                              .arg(campo(id, "numero_documento")));
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(pedidos("cancela").size(), 1);
}

TEST_F(ServidorCancelamento, ARefusedEventRollsBackAndTheCteStaysInProcessing)
{
    const int id = autorizado();
    // The scripted reply uses the "|" set as the company's delimiter: the code 631 first, then the
    // text that the log must show.
    fake->script(kCte, QStringLiteral("cancela"), Script::reply(QStringLiteral("|631|Rejeição: Duplicidade de evento")));
    naJanela({id}, [&](TF_eDoc& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, kErro);
        ui::testing::click(w.btnCancela);
        // the authority holds an event: only "Resolver" settles it, as on the native road
        EXPECT_FALSE(linha(w, QStringLiteral("utilize o botão Resolver")).first.isEmpty()) << todas(w).toStdString();
        // Two red lines are needed: the authority's reason and the advice to resolve. The event
        // may already exist there, so the row cannot simply go back to authorised.
        EXPECT_EQ(linha(w, QStringLiteral("Rejeição: Duplicidade de evento")).second, vermelhoCancelamentoServidor) << todas(w).toStdString();
    });
    semCancelamentoGravado(id);
}

struct CasoPerdaCancelamento {
    const char* nome;
    Script script;
};
// GoogleTest prints a parameter without a printer as raw bytes; this shows the name of the case
// instead.
void PrintTo(const CasoPerdaCancelamento& c, std::ostream* os) { *os << c.nome; }

class PerdaCancelamento : public ServidorCancelamento, public ::testing::WithParamInterface<CasoPerdaCancelamento> { };

// The cancellation takes effect at the server, but its answer never arrives whole. Posting again
// is ruled out, so the row waits in "P" until a resolve asks for the state.
TEST_P(PerdaCancelamento, ALostAnswerIsNeverPostedAgainAndTheResolveAppliesTheCancellation)
{
    const int id = autorizado();
    const QString k = chave(id);
    // afterEffect lets the server carry out the cancellation first and spoils only the answer. The
    // check for "CANCELADA" below confirms it.
    fake->script(kCte, QStringLiteral("cancela"), Script::afterEffect(GetParam().script));
    naJanela({id}, [&](TF_eDoc& w) {
        preparaCancela();
        session->dialogs.answer(ui::mrOk, kErro);
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelhoCancelamentoServidor) << todas(w).toStdString();
    });
    EXPECT_EQ(fake->count(kCte, QStringLiteral("cancela")), 1);
    semCancelamentoGravado(id);
    EXPECT_EQ(noServidor(k, "situacao"), QStringLiteral("CANCELADA"));
    naJanela({id}, [&](TF_eDoc& w) {
        ui::testing::click(w.btnResolve);
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("C")) << todas(w).toStdString();
    });
    // Still one: the resolve found the cancellation by asking and did not post it again.
    EXPECT_EQ(fake->count(kCte, QStringLiteral("cancela")), 1);
    // The resolve's database cancellation takes the database's time (seconds after the registration), compared
    // as instants: the stand-in writes its registration on this program's clock and zone, the database on its own.
    const qint64 registro =
        QDateTime::fromString(noServidor(k, "dtcancelamento"), QStringLiteral("dd/MM/yyyy HH:mm:ss")).toSecsSinceEpoch();
    // The two times come from different clocks, so a gap below 60 seconds is accepted: 5 seconds
    // apart gives "t", a wrong time zone would be at least many minutes off and give "f".
    EXPECT_EQ(value(QStringLiteral("SELECT abs(extract(epoch from data_cancelamento::timestamptz) - %1) < 60"
                                   " FROM talmo_fis.cte WHERE id_cte = %2")
                        .arg(registro)
                        .arg(id)),
              QStringLiteral("t"));
    // 110111 is the CT-e event type for a cancellation, so the XML of the event was recovered
    // although its first answer was lost.
    EXPECT_TRUE(campo(id, "xml_cancelamento").contains(QStringLiteral("110111")));
}

// Four ways to lose the answer: the connection drops, the reply is cut short, a page of HTML comes
// instead, or the server stalls for three seconds. No name function is given, so the tests are
// numbered from 0 and the printer above tells them apart.
INSTANTIATE_TEST_SUITE_P(Perdas, PerdaCancelamento,
                         ::testing::Values(CasoPerdaCancelamento{"queda", Script::drop()}, CasoPerdaCancelamento{"truncada", Script::truncated()},
                                           CasoPerdaCancelamento{"html", Script::html()},
                                           CasoPerdaCancelamento{"parada", Script::stallFor(std::chrono::milliseconds(3000))}));

TEST_F(ServidorCancelamento, AFailingConsultationAfterTheEventCommitsNothing)
{
    const int id = autorizado();
    naJanela({id}, [&](TF_eDoc& w) {
        // Scripted only once the CTe is authorised and the window is open, so that the failing
        // query is the one that follows the event and not one of the send.
        fake->script(kCte, QStringLiteral("consulta"), Script::exception(QStringLiteral("EConsulta"), QStringLiteral("Base indisponível")));
        preparaCancela();
        session->dialogs.answer(ui::mrOk, kErro);
        ui::testing::click(w.btnCancela);
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelhoCancelamentoServidor) << todas(w).toStdString();
    });
    // The event itself was accepted, but the query after it failed. Nothing of the cancellation is
    // kept on the row, which waits for the resolve just as after a lost answer.
    semCancelamentoGravado(id);
}

TEST_F(ServidorCancelamento, TheTakerGetsOneMessagePerAddressAndARefusedOneDoesNotStopTheNext)
{
    const int id = autorizado();
    // The demo taker of the copied CTe has two billing addresses; a third one the server refuses.
    const QString tomador = value(QStringLiteral(
        "SELECT CASE tomador_papel WHEN 0 THEN remetente_id_entidade WHEN 1 THEN expedidor_id_entidade"
        " WHEN 2 THEN recebedor_id_entidade WHEN 3 THEN destinatario_id_entidade ELSE tomador_id_entidade END"
        " FROM talmo_fis.cte WHERE id_cte = %1").arg(id));
    // The added address has no "@", so the server refuses it; with the type "FA" it counts as a
    // billing address like the other two.
    exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, email, tipo_mail) VALUES (%1, 'aaa-sem-arroba', 'FA')")
             .arg(tomador));
    naJanela({id}, [&](TF_eDoc& w) {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da CTe?"));
        ui::testing::click(w.btnReenvia);
        // Both lines come from one click: the red one for the refused address and a green one for
        // an accepted address, so a refusal does not end the loop over the addresses.
        EXPECT_EQ(linha(w, QStringLiteral("Destinatário inválido: aaa-sem-arroba")).second, vermelhoCancelamentoServidor) << todas(w).toStdString();
        EXPECT_EQ(linha(w, QStringLiteral("! CTe: ") + campo(id, "numero_documento") + QStringLiteral(" ! Destinatário :")).second,
                  verdeCancelamentoServidor);
    });
    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE email = 'aaa-sem-arroba'"));
    QStringList para;
    for (const peers::ManagerRequest& r : pedidos("email")) {
        const QString texto = QUrl::fromPercentEncoding(r.body);
        EXPECT_TRUE(texto.contains(QStringLiteral("ChaveNota=") + chave(id))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("AnexaPDF=1")));
        para << QUrl::fromPercentEncoding(r.field(QStringLiteral("EmailDestinatario")).toUtf8());
    }
    // Two valid addresses and the refused one make three posts, each with a single recipient. One
    // message for all of them would give 1.
    EXPECT_EQ(para.size(), 3) << para.join(u',').toStdString();
}

// Each role of the taker (0 sender, 1 dispatcher, 2 receiver, 3 addressee, 4 the other taker) names the
// entity whose billing addresses get the message, and the green line names that party.
TEST_F(ServidorCancelamento, TheEmailGoesToTheBillingAddressOfTheTakersRole)
{
    const int id = autorizado();
    partesComEndereco(id, 0);
    // An address of another type for the party of role 4. It must never be used, neither next to
    // the billing address nor in its place.
    exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
                        " (97104, 'XX', 'outro-tipo@cliente.example') ON CONFLICT DO NOTHING"));
    // Indexed by the role number, so the order has to follow the values 0 to 4 of tomador_papel.
    const QStringList nomes{QStringLiteral("REMETENTE"), QStringLiteral("EXPEDIDOR"), QStringLiteral("RECEBEDOR"),
                            QStringLiteral("DESTINATARIO"), QStringLiteral("TOMADOR")};
    for (int papel = 0; papel <= 4; ++papel) {
        SCOPED_TRACE(papel);
        exec(QStringLiteral("UPDATE talmo_fis.cte SET tomador_papel = %1 WHERE id_cte = %2").arg(papel).arg(id));
        // The requests of earlier roles stay in the fake's list, so each round looks only at what
        // it added; the single new one is the last.
        const qsizetype antes = pedidos("email").size();
        naJanela({id}, [&](TF_eDoc& w) {
            session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da CTe?"));
            ui::testing::click(w.btnReenvia);
            EXPECT_EQ(linha(w, QStringLiteral(" ! Destinatário :") + nomes[papel]).second, verdeCancelamentoServidor) << todas(w).toStdString();
        });
        const QList<peers::ManagerRequest> enviados = pedidos("email");
        ASSERT_EQ(enviados.size(), antes + 1);
        // Each line's value is form-encoded inside the encoded text ("+" a blank).
        const auto valor = [&r = enviados.back()](const char* nome) {
            // The "+" becomes a blank before the percent signs are decoded: "a%2Bb+c" turns into
            // "a%2Bb c" and then "a+b c". In the other order a real plus sign would be lost as a
            // blank.
            return QUrl::fromPercentEncoding(r.field(QLatin1String(nome)).replace(u'+', u' ').toUtf8());
        };
        // The address carries the number of the role, p0 to p4, so a message sent to the wrong
        // party is noticed at once.
        EXPECT_EQ(valor("EmailDestinatario"), QStringLiteral("p%1@cliente.example").arg(papel));
        EXPECT_EQ(valor("ChaveNota"), chave(id));
        EXPECT_EQ(valor("Assunto"),
                  QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + campo(id, "numero_documento"));
        EXPECT_EQ(valor("AnexaPDF"), QStringLiteral("1"));
    }
    // A party without a billing address: the red notice, nothing posted.
    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 97104 AND tipo_mail = 'FA'"));
    // The loop left the CTe with role 4, whose party now has only the address of type "XX". The
    // count taken here must not change.
    const qsizetype antes = pedidos("email").size();
    naJanela({id}, [&](TF_eDoc& w) {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da CTe?"));
        ui::testing::click(w.btnReenvia);
        EXPECT_EQ(linha(w, QStringLiteral("Não existe email cadastrado para destinatário: TOMADOR, cte :")
                               + campo(id, "numero_documento"))
                      .second,
                  vermelhoCancelamentoServidor)
            << todas(w).toStdString();
    });
    // The address of the other type is not used as a way out: without a billing address nothing is
    // posted.
    EXPECT_EQ(pedidos("email").size(), antes);
    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade BETWEEN 97100 AND 97104"));
}

TEST_F(ServidorCancelamento, TheExportWritesEachCteByItsKeyAndAnExceptionStopsIt)
{
    // Two CTe, so that the files are shown to be told apart by key and one export cannot overwrite
    // the other.
    const int a = autorizado(), b = autorizado();
    QTemporaryDir pasta;
    naJanela({a, b}, [&](TF_eDoc& w) { w.gerenciaExportacao(pasta.path()); });
    for (const int id : {a, b}) {
        QFile f(pasta.filePath(chave(id) + QStringLiteral(".xml")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        // Each file must hold the server's XML unchanged; a file under the right name with the
        // other CTe's content would fail here.
        EXPECT_EQ(QString::fromUtf8(f.readAll()), noServidor(chave(id), "xml"));
    }
    int exportados = 0;
    for (const peers::ManagerRequest& r : pedidos("xml")) {
        if (!r.target.contains(QStringLiteral("Grupo=")))
            continue; // the send's own
        ++exportados;
        // The group's "&" would end the parameter if it were put into the address unencoded, and
        // the server would read only "GRUPO 1".
        EXPECT_EQ(r.param(QStringLiteral("Grupo")), QStringLiteral("GRUPO 1&A")) << r.target.toStdString();
        EXPECT_EQ(r.param(QStringLiteral("CNPJ")), kCnpj);
    }
    EXPECT_EQ(exportados, 2);
    // A CTe the server does not hold: its EXCEPTION in a box, the buttons enabled.
    const int fora = copia();
    // The row is set to authorised by hand, so it may be exported although the server has never
    // received its key.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A' WHERE id_cte = %1").arg(fora));
    naJanela({fora}, [&](TF_eDoc& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao exportar XML!"));
        // The box is shown first and the exception then goes on to the caller. The buttons must be
        // enabled all the same, or the window could not be used after a failed export.
        EXPECT_THROW(w.gerenciaExportacao(pasta.path()), std::runtime_error);
        EXPECT_TRUE(w.btnExporta->enabled());
    });
    // The failed download leaves no file behind, not even an empty one that could be taken for an
    // export.
    EXPECT_FALSE(QFile::exists(pasta.filePath(chave(fora) + QStringLiteral(".xml"))));
}

// On the trip tab the export writes the trip's ticked CTe the same way.
TEST_F(ServidorCancelamento, TheTripTabExportsItsCteByKey)
{
    const int a = autorizado(), b = autorizado();
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, emitente_id_entidade)"
                        " SELECT 97960, 1, emitente_id_entidade FROM talmo_fis.cte WHERE id_cte = %1;"
                        "UPDATE talmo_fis.cte SET id_cte_viagem_pedido = NULL WHERE id_cte IN (%1, %2);"
                        "INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES"
                        " (97961, 97960, %1), (97962, 97960, %2)")
             .arg(a)
             .arg(b));
    QTemporaryDir pasta;
    // The trip's id goes into clause 14, emptied first, and not into clause 15 as for a list of
    // CTe; the CTe are then reached through the trip's own lines.
    frame::LimpaClausulaIn(14);
    frame::InsereClausulaIn(14, 97960);
    // Starts as false, so the test also fails when the window never opened and its handler did not
    // run.
    bool naViagem = false;
    session->modal.once("TF_eDoc", [&](ui::Form& f) {
        auto& w = static_cast<TF_eDoc&>(f);
        // Read as the window opens: gerenciarViagem itself has to bring up the trip tab, as the
        // export depends on the tab shown.
        naViagem = w.PageControl1->activePage() == w.TabSheetViagem;
        w.b_SelecionarTodosClick();
        w.gerenciaExportacao(pasta.path());
        w.B_SairClick();
    });
    edoc::criarGerenciadorEdoc(1)->gerenciarViagem();
    EXPECT_TRUE(naViagem);
    for (const int id : {a, b}) {
        QFile f(pasta.filePath(chave(id) + QStringLiteral(".xml")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_EQ(QString::fromUtf8(f.readAll()), noServidor(chave(id), "xml"));
    }
    // The lines of the trip are deleted before the trip they refer to.
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_viagem_pedido WHERE id_cte_viagem = 97960;"
                        "DELETE FROM talmo_fis.cte_viagem WHERE id_cte_viagem = 97960"));
}
