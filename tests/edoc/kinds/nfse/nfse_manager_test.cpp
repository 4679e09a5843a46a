// The service notes through the document server in both managers, on the demo notes 6501 (company 1, the
// standard layout) and 6502 (company 6, Birigui), against the fake document server on 127.0.0.1.
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfse/nfse_manager.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "edoc/dialogs/tf_edoc_seta_chave_nfse.h"
#include "platform/ui/edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/sys/desktop.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/status_entrada.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_nfse.h"
#include "tests/peers/fake_document_server_print.h"
#include "tests/support/lock_wait.h"
#include "tests/sys/test_files.h"
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <thread>

namespace {

using peers::FakeDocumentServer;
using peers::FakeNFSe;
using Resultado = FakeNFSe::Resultado;
using Script = FakeDocumentServer::Script;
namespace ab = edoctest::abastecimento;

// Colours the tests compare with `lineColor` of the progress log: green marks a note that went
// through, red one that failed or a send that broke off.
const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
// Shared by the fake's account and the `parametros` row that `servidor` writes, so both sides of
// the login hold the same text.
const char* const kSenha = "s3nh@-nfse";

// The parameter of the suite: `mensageiro` is stored in the company's settings and `janela` is the
// form name `naJanela` waits for. The two have to belong together, because the setting decides
// which window opens.
struct Estrada {
    const char* nome;
    const char* mensageiro; // 'M' the server window, 'N' the native one
    const char* janela;
};
// googletest finds this overload by argument-dependent lookup and prints the road's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const Estrada& e, std::ostream* os) { *os << e.nome; }

// Fixture for both roads. A test calls `servidor` first, then prepares the note in the database or
// on the fake, then drives a window through `naJanela`, and reads the outcome from the database
// with `nota` and from the fake with `pedidos`.
class NFSeManagerTest : public edoctest::DemoCTeTest, public ::testing::WithParamInterface<Estrada> {
protected:
    void SetUp() override
    {
        // The session is opened last, since the dialog handler below is hung on it.
        instalacao();
        abrirBanco(QStringLiteral("edoc_nfse"));
        edoc::installWindows();
        abrirSessao();
        // The slips of the authorised notes are made; this station has no printer to print them on.
        session->dialogs.onUnexpected = [this](const QString& problem) {
            // Matched on part of the message, so the one tolerated dialog may carry further
            // details; a dialog with other words that no test announced fails the test.
            if (problem.contains(QStringLiteral("O boleto não pôde ser impresso")))
                ++slipsSemImpressora;
            else
                ADD_FAILURE() << problem.toStdString();
        };
    }
    void TearDown() override
    {
        // The window session ends before the fake is destroyed, and the notes are put back while
        // the database is still open. Going back to 'D' without protocol or authorisation date
        // lets the next test send the same two notes again.
        fecharSessao();
        desfazerInstalacao();
        // A test may have dropped its fake, hence the check for null; the problems have to be read
        // before the reset, which discards them with the server.
        if (fake)
            EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
        fake.reset();
        exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'D', numero_protocolo = NULL, data_autorizacao = NULL"
                            " WHERE id_nota_fiscal IN (6501, 6502)"));
        fecharBanco();
    }
    // The fake as the account of the company (1 or 6), the company on the road of this test.
    void servidor(int empresa)
    {
        // The CNPJ and the city both follow the company: 6 gives the Birigui account, any other
        // number the Campo Grande one. The account's group, user, password and delimiter must
        // equal those in the update below.
        const QString cnpj = empresa == 6 ? QStringLiteral("11222333000696") : QStringLiteral("11222333000181");
        fake = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{cnpj, QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"), QString::fromLatin1(kSenha)},
            QStringLiteral("|"));
        fake->setCity(empresa == 6 ? QStringLiteral("BIRIGUI") : QStringLiteral("CAMPO GRANDE"));
        // Runs after the fake exists because the port is known only then. Calling `servidor` again
        // swaps in a new fake with an empty request log and stores its new port, so windows opened
        // afterwards talk to the new one.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = '%1', edoc_host = '127.0.0.1', edoc_porta = %2,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%3', edoc_delimitador = '|'"
                            " WHERE codigo_empresa = %4")
                 .arg(QLatin1String(GetParam().mensageiro))
                 .arg(fake->port())
                 .arg(QLatin1String(kSenha))
                 .arg(empresa));
    }
    // The manager's NFSe entry on the notes; look, then leave.
    void naJanela(int empresa, std::initializer_list<int> ids, const std::function<void(edoc::TF_eDoc_Base&)>& look)
    {
        // List 71 hands the note ids to the manager: it is emptied first so that notes of an
        // earlier call do not come along, and the same number goes to `gerenciarNFSe` below.
        frame::LimpaClausulaIn(71);
        for (int id : ids)
            frame::InsereClausulaIn(71, id);
        // Registered before the window is opened, because `gerenciarNFSe` returns only after the
        // modal form has closed. `look` is copied into the handler, and the cast by reference
        // throws if the form is of another class.
        session->modal.once(GetParam().janela, [look](ui::Form& f) {
            auto& w = dynamic_cast<edoc::TF_eDoc_Base&>(f);
            // The entry's status check has to finish before `look` acts, otherwise its lines could
            // mix with those the test provokes.
            edoctest::esperaStatusDaEntrada(w);
            look(w);
            // Leaves the modal loop so the call below can return. An ASSERT that fails inside
            // `look` returns from that lambda alone, so this line is still reached and the test
            // body goes on after the window.
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(empresa)->gerenciarNFSe(71);
    }
    static void envia(edoc::TF_eDoc_Base& w) { ui::testing::click(w.btnEnvia); }
    static void resolve(edoc::TF_eDoc_Base& w) { ui::testing::click(w.btnResolve); }
    static QString todas(edoc::TF_eDoc_Base& w) { return w.RichProgresso_->lines().join(u'\n'); }
    // Texts of the red lines in log order; a line's index in `lines()` is also its index for
    // `lineColor`.
    static QStringList vermelhas(edoc::TF_eDoc_Base& w)
    {
        QStringList out;
        for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
            if (w.RichProgresso_->lineColor(i) == vermelho)
                out << w.RichProgresso_->lines()[i];
        return out;
    }
    // Reads one column of the note as text straight from the database, so it shows what was stored
    // and not what the window displays. `coluna` is spliced into the SQL as a name, not quoted as
    // a value.
    QString nota(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %2").arg(QLatin1String(coluna)).arg(id));
    }
    // One entry per well-formed nfse request of this operation, in order of arrival, so the size
    // of the list counts the calls. A GET gives its target with the query string, another method
    // the value of its first field, and a request without fields an empty string that still
    // counts.
    QStringList pedidos(const char* operacao) const
    {
        QStringList out;
        for (const peers::ManagerRequest& r : fake->requests())
            if (r.problem.isEmpty() && r.kind == QLatin1String("nfse") && r.operation == QLatin1String(operacao))
                out << (r.method == QLatin1String("GET") ? r.target : r.fields.empty() ? QString() : r.fields.front().second);
        return out;
    }
    // A note the server holds already, authorised.
    void noServidor(const QString& id, const QString& nrps, const QString& cnpj = QStringLiteral("11222333000181"),
                    const QString& cidade = QStringLiteral("CAMPO GRANDE"))
    {
        // Put straight into the fake without a post, so it does not count in `taken`. It goes into
        // the current fake, hence after `servidor`; a later `servidor` call starts without it.
        FakeNFSe::Nota n;
        n.idintegracao = id;
        n.nrps = nrps;
        n.serie = QStringLiteral("1");
        n.cnpj = cnpj;
        n.cidade = cidade;
        n.situacao = QStringLiteral("AUTORIZADA");
        n.motivo = QStringLiteral("NFSe autorizada pela prefeitura");
        n.nprotocolo = QStringLiteral("2026PROT77");
        n.dtautorizacao = QStringLiteral("18/12/2026 10:00:00");
        // The day comes from the database and not from the station's clock, so the issue date
        // agrees with what SQL calls today. Both format strings must describe the same order of
        // day, month and year.
        n.emissao = QDate::fromString(value(QStringLiteral("SELECT to_char(current_date, 'DD/MM/YYYY')")),
                                      QStringLiteral("dd/MM/yyyy"));
        fake->nfse().addNota(n);
    }

    // Null until `servidor` is called; the helpers that read requests or add notes dereference it
    // without asking.
    std::unique_ptr<FakeDocumentServer> fake;
    int slipsSemImpressora = 0;
};

TEST_P(NFSeManagerTest, AStandardLayoutBatchIsPostedOnceAndItsAnswerStoredWithoutTheBiriguiKeyStep)
{
    servidor(1);
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        envia(w);
        // The first three lines are compared exactly and in order: batch opened, note added, batch
        // sent. What follows depends on the answer and is looked up by its text instead.
        const QStringList l = w.RichProgresso_->lines();
        EXPECT_EQ(l.mid(0, 3), (QStringList{QStringLiteral("Montando lote de envio NFSe..."),
                                            QStringLiteral("NFSe 6501 adicionada ao lote."),
                                            QStringLiteral("Enviando Lote...aguardando retorno...")}))
            << todas(w).toStdString();
        // `linha` yields the text and the colour of the matching line. The text is checked for
        // emptiness first, so a missing line is told apart from one in the wrong colour.
        const auto r = DemoCTeTest::linha(*w.RichProgresso_, QStringLiteral("NFS-e"));
        EXPECT_FALSE(r.first.isEmpty()) << todas(w).toStdString();
        EXPECT_EQ(r.second, verde) << r.first.toStdString();
    });
    EXPECT_EQ(nota(6501, "situacao"), QStringLiteral("A"));
    const auto n = fake->nfse().nota(QStringLiteral("6501"));
    ASSERT_TRUE(n);
    // Compared with the protocol the fake holds for the note, not with a constant, which proves
    // the stored value came from the reply.
    EXPECT_EQ(nota(6501, "numero_protocolo"), n->nprotocolo);
    // Two separate counts: `taken` says how often the server accepted the note, the list below how
    // many posts were made. Both must be one.
    EXPECT_EQ(fake->nfse().taken(QStringLiteral("6501")), 1);
    const QStringList enviados = pedidos("envia");
    ASSERT_EQ(enviados.size(), 1);
    // Only the head of the batch is fixed, down to INCLUIRRPS; the fields of the note follow it.
    // The `padrao` line belongs to this layout and is absent from the Birigui batch tested further
    // down.
    EXPECT_TRUE(enviados[0].startsWith(QStringLiteral("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=CAMPO GRANDE\r\nINCLUIRRPS\r\n")))
        << enviados[0].toStdString();
    EXPECT_TRUE(pedidos("resolve").isEmpty());
    // The invoicing's slips see the note authorised: its title has its slip.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 65011")),
              QStringLiteral("1"));
}

// One possible answer of the server with the note's expected state afterwards; `descartada` says
// whether the note must have gone from the server as well.
struct CasoRetorno {
    const char* nome;
    Resultado resultado;
    const char* situacao;
    bool descartada;
};
void PrintTo(const CasoRetorno& c, std::ostream* os) { *os << c.nome; }

TEST_P(NFSeManagerTest, EachReplyLetterIsAppliedAndARejectedOrPendingNoteIsDiscardedAtTheServer)
{
    // Rejected and pending end alike: the note returns to 'D', the fake no longer holds it and one
    // "descarta" was sent. Authorised gives 'A', the note stays on the server and no "descarta" is
    // sent.
    const CasoRetorno casos[] = {{"rejeitada", Resultado::Rejeitada, "D", true},
                                 {"pendente", Resultado::Pendente, "D", true},
                                 {"autorizada", Resultado::Autorizada, "A", false}};
    for (const CasoRetorno& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new fake for each case, so the single "descarta" counted below cannot stem from the
        // case before.
        servidor(1);
        // The outcome is fixed per note id before the window opens, since the send inside it
        // already receives the answer.
        fake->nfse().setOutcome(QStringLiteral("6501"), c.resultado);
        naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) { envia(w); });
        EXPECT_EQ(nota(6501, "situacao"), QLatin1String(c.situacao));
        EXPECT_EQ(!fake->nfse().nota(QStringLiteral("6501")).has_value(), c.descartada);
        EXPECT_EQ(pedidos("descarta").size(), c.descartada ? 1 : 0);
        // The authorised case leaves the note at 'A'; resetting after each case keeps the rows of
        // the table independent of their order.
        exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = 6501"));
    }
}

TEST_P(NFSeManagerTest, ANoteTheServerHoldsAlreadyIsReadByItsRpsAndSeriesWithoutTheKeyDialog)
{
    servidor(1);
    noServidor(QStringLiteral("6501"), QStringLiteral("6501"));
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) { envia(w); });
    EXPECT_EQ(nota(6501, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(nota(6501, "numero_protocolo"), QStringLiteral("2026PROT77"));
    // The send button was pressed, yet nothing was taken: the stored protocol is the one
    // `noServidor` planted, so the note was read and not sent again.
    EXPECT_EQ(fake->nfse().taken(QStringLiteral("6501")), 0);
    const QStringList consultas = pedidos("consulta");
    ASSERT_FALSE(consultas.isEmpty());
    // The filter as it stands in the query string, with "+" for the blanks. CNPJ, RPS and series
    // are the three values `noServidor` gave the note.
    EXPECT_TRUE(consultas.first().contains(QStringLiteral("Filtro=cnpj=11222333000181+and+nrps=6501+and+serie=1")))
        << consultas.first().toStdString();
}

TEST_P(NFSeManagerTest, ABiriguiNoteAsksTheKeyForItsOwnNoteThenIsResolvedByItsHandle)
{
    servidor(6);
    QString numeroNoDialogo;
    naJanela(6, {6502}, [&](edoc::TF_eDoc_Base& w) {
        // The key dialog opens while `envia` is still running, so its handler is registered inside
        // the outer window's handler and before the click. It notes the number shown and closes
        // the dialog without typing a key.
        session->modal.once("TF_eDocSetaChaveNFSe", [&](ui::Form& f) {
            numeroNoDialogo = static_cast<edoc::TF_eDocSetaChaveNFSe&>(f).edNFSe->text();
            f.close();
        });
        envia(w);
    });
    EXPECT_EQ(numeroNoDialogo, QStringLiteral("6502"));
    const QStringList enviados = pedidos("envia");
    ASSERT_EQ(enviados.size(), 1);
    // The same head as the standard layout but without the `padrao` line.
    EXPECT_TRUE(enviados[0].startsWith(QStringLiteral("formato=tx2\r\nnomecidade=BIRIGUI\r\nINCLUIRRPS\r\n")))
        << enviados[0].toStdString();
    // The handle is the first field of the resolve request, which is what `pedidos` returns for a
    // post. Exactly one resolve is expected, and after it the note is authorised.
    EXPECT_EQ(pedidos("resolve"), QStringList{QStringLiteral("BiriguiSP")});
    EXPECT_EQ(nota(6502, "situacao"), QStringLiteral("A"));
}

TEST_P(NFSeManagerTest, ANoteAnotherStationTookMeanwhileIsLeftOutAndNothingIsPosted)
{
    servidor(1);
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("edoc_nfse"));
    // A second connection to the same demo database plays the other station; its uncommitted
    // update holds the row lock on the note.
    db::Connection outra(banco);
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        // Done with the window already open, so the window has loaded the note as 'D' before the
        // other station takes it.
        outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 6501"));
        // `envia` blocks this thread on the row lock, so the commit must come from another one. It
        // waits until a session is really blocked before committing, which makes the send meet the
        // lock every time and then find the note at 'P'.
        std::thread libera([&] {
            tests::esperaUmaSessaoBloqueada(banco);
            outra.execScript(QStringLiteral("COMMIT"));
        });
        envia(w);
        // Joined before the lambda ends: the thread uses locals by reference, and destroying a
        // thread that is still joinable terminates the program.
        libera.join();
        EXPECT_TRUE(todas(w).contains(QStringLiteral("NFSe 6501 não entrou no lote"))) << todas(w).toStdString();
    });
    EXPECT_EQ(nota(6501, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(pedidos("envia").isEmpty());
}

TEST_P(NFSeManagerTest, ALostSendReplyLeavesTheNoteInProcessingAndTheResolveFindsItWithoutASecondPost)
{
    servidor(1);
    // The connection is dropped in place of the reply. The count of one in `taken` at the end
    // shows that the server had accepted the note all the same.
    fake->script(QStringLiteral("nfse"), QStringLiteral("envia"), Script::drop());
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        envia(w);
        const QStringList l = w.RichProgresso_->lines();
        ASSERT_FALSE(l.isEmpty());
        EXPECT_EQ(w.RichProgresso_->lineColor(int(l.size()) - 1), vermelho) << todas(w).toStdString();
    });
    // Without a reply the program cannot know whether the batch arrived, so the note stays at 'P'
    // instead of returning to 'D', where it could be sent twice.
    EXPECT_EQ(nota(6501, "situacao"), QStringLiteral("P"));
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        resolve(w);
        EXPECT_TRUE(todas(w).contains(QStringLiteral("Consultando primeira tentativa..."))) << todas(w).toStdString();
    });
    EXPECT_EQ(nota(6501, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(fake->nfse().taken(QStringLiteral("6501")), 1);
    // Both windows talked to the same fake, so this count covers the whole test: the resolve only
    // asked, it did not post.
    EXPECT_EQ(pedidos("envia").size(), 1);
}

TEST_P(NFSeManagerTest, ABatchTheServerNeverTookGoesBackToTypingAndIsSentOnceWhenTheServerIsBack)
{
    servidor(1);
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        // Destroyed after the window has opened, so the entry check still found a server and only
        // the send meets the closed port.
        fake.reset(); // nothing listens at the company's address now
        envia(w);
        const QStringList l = w.RichProgresso_->lines();
        ASSERT_FALSE(l.isEmpty());
        EXPECT_TRUE(l.last().contains(QStringLiteral("conexão recusada"))) << todas(w).toStdString();
        EXPECT_EQ(w.RichProgresso_->lineColor(int(l.size()) - 1), vermelho);
    });
    // A refused connection proves that nothing was delivered, so the note may go back to 'D'. That
    // is the difference from the lost reply, which leaves it at 'P'.
    EXPECT_EQ(nota(6501, "situacao"), QStringLiteral("D"));
    // Starts a new server and stores its port in the settings; the second window reads them afresh
    // and its send succeeds.
    servidor(1);
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) { envia(w); });
    EXPECT_EQ(nota(6501, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(fake->nfse().taken(QStringLiteral("6501")), 1);
}

TEST_P(NFSeManagerTest, TheResolveFindsANoteByItsIdThenByItsRpsAndOtherwiseSendsItBackToTyping)
{
    struct Caso {
        const char* nome;
        bool noServidor;
        const char* idNoServidor; // the integration id the server keeps (none for an RPS it got another way)
        const char* situacao;
        // The rows follow the order of the search. With id "6501" the first lookup finds the note;
        // with an empty id but RPS 6501 it takes the second attempt; with no note on the server
        // the last line appears and the note returns to 'D'.
        const char* linha;
    } casos[] = {{"porIntegracao", true, "6501", "A", "Resolvendo NFSe..."},
                 {"porRps", true, "", "A", "Consultando segunda tentativa......"},
                 {"nenhum", false, "", "D", "  NFSe não localizada, envie-a novamente..."}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servidor(1);
        if (c.noServidor)
            noServidor(QLatin1String(c.idNoServidor), QStringLiteral("6501"));
        // The resolve concerns notes in processing, so 'P' is set by hand before the window loads
        // the note; no send takes place in this test.
        exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 6501"));
        naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
            resolve(w);
            // Decoded as UTF-8 because the expected lines contain accented letters, which a
            // Latin-1 reading would break up into wrong characters.
            EXPECT_TRUE(todas(w).contains(QString::fromUtf8(c.linha))) << todas(w).toStdString();
        });
        EXPECT_EQ(nota(6501, "situacao"), QLatin1String(c.situacao));
    }
}

TEST_P(NFSeManagerTest, TheMailGoesOncePerBillingAddressAndARecipientWithoutOneGetsTheRedLine)
{
    servidor(1);
    noServidor(QStringLiteral("6501"), QStringLiteral("6501"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 6501"));
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        // An authorised note comes unticked: the clerk ticks it.
        frame::LimpaClausulaIn(1);
        // Stands for the tick in the grid: the id goes into list 1, and closing and reopening the
        // query makes it run again with that selection.
        frame::InsereClausulaIn(1, 6501);
        w.Q_NFeSelecionada_->close();
        w.Q_NFeSelecionada_->open();
        db::Query& selecao = *w.Q_NFeSelecionada_;
        // The manager is built on the open window and called directly; its messages still go to
        // that window's progress log, where the checks find them.
        edoc::NFSeManager nfse(w);
        nfse.gerenciaEnvioemailsNFSe(selecao);
        EXPECT_EQ(DemoCTeTest::linha(*w.RichProgresso_, QStringLiteral("Email enviado com sucesso! Nota: 6501 ! Destinatário "
                                                                       ":FRIGORIFICO BOA CARNE S/A"))
                      .second,
                  verde)
            << todas(w).toStdString();
        // Removes both billing addresses ('FA') of the recipient, so the second call has nowhere
        // to send to. The log is cleared so that its line cannot be confused with the first run's.
        exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 2 AND tipo_mail = 'FA'"));
        w.RichProgresso_->clear();
        nfse.gerenciaEnvioemailsNFSe(selecao);
        EXPECT_EQ(DemoCTeTest::linha(*w.RichProgresso_,
                                     QStringLiteral("Não existe email cadastrado para destinatário: FRIGORIFICO BOA CARNE S/A, nota :6501"))
                      .second,
                  vermelho)
            << todas(w).toStdString();
    });
    const auto emails = fake->nfse().emails();
    // Both mails come from the first call, one for each billing address; the second call added
    // none.
    ASSERT_EQ(emails.size(), 2u);
    EXPECT_EQ(emails[0].para, QStringLiteral("faturamento@boacarne.com.br"));
    EXPECT_EQ(emails[1].para, QStringLiteral("fiscal@boacarne.com.br"));
    EXPECT_EQ(emails[0].assunto, QStringLiteral("Envio de Nota de Serviço Eletronica - 6501"));
    // Puts back the two addresses deleted above, because the demo data serves the other road's run
    // too.
    exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
                        " (2, 'FA', 'fiscal@boacarne.com.br'), (2, 'FA', 'faturamento@boacarne.com.br')"));
}

TEST_P(NFSeManagerTest, TheExportWritesTheServersUtf8BytesUnderTheNotesNumber)
{
    servidor(1);
    noServidor(QStringLiteral("6501"), QStringLiteral("6501"));
    const QString pasta = tmp.filePath(QStringLiteral("xml"));
    QDir().mkpath(pasta);
    // The folder and the note number form the file name, here "6501.xml".
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) { edoc::NFSeManager(w).exportarXMLNota(QString(), pasta, 6501); });
    QFile f(pasta + QStringLiteral("/6501.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Compared as raw bytes, so a conversion of the text on its way to disk would show up.
    EXPECT_EQ(bytes, fake->nfse().xml(fake->nfse().nota(QStringLiteral("6501"))->handle));
    // The two escapes are "ç" in UTF-8; in Latin-1 it would be a single byte. The second escape
    // ends before the "o" because that is not a hexadecimal digit.
    EXPECT_TRUE(bytes.contains("Servi\xc3\xa7o de transporte"));
    const QStringList pedido = pedidos("exportaxml");
    ASSERT_EQ(pedido.size(), 1);
}

TEST_P(NFSeManagerTest, AnAddressThatIsNotHttpIsNotFetched)
{
    servidor(1);
    fake->script(QStringLiteral("nfse"), QStringLiteral("exportaxml"), Script::reply(QStringLiteral("file:///etc/passwd")));
    const QString pasta = tmp.filePath(QStringLiteral("xml2"));
    QDir().mkpath(pasta);
    // The answer is queued beforehand, since the message box appears in the middle of the export.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao exportar XML!"));
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        // Caught inside the handler, so the exception does not unwind through the modal window and
        // the window can still be closed.
        EXPECT_THROW(edoc::NFSeManager(w).exportarXMLNota(QString(), pasta, 6501), std::runtime_error);
    });
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/6501.xml")));
}

// "Imprime" on the NFSe tab: the server prints each authorised note (city, RPS, series, key; this window names
// no server printer); a refusal is the note's red line and the closing words name it.
TEST_P(NFSeManagerTest, ThePrintAsksTheServerToPrintTheNoteAndARefusalIsItsRedLine)
{
    servidor(1);
    // Attaches the printing side to the current fake, so it has to come after `servidor`.
    peers::FakeImpressao impressao(*fake);
    noServidor(QStringLiteral("6501"), QStringLiteral("6501"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A', chave_acesso = 'NFSE6501CAMPOGRANDE' WHERE id_nota_fiscal = 6501"));
    QStringList linhas;
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Documentos impressos na impressora padrão!"));
        ui::testing::click(w.btnImprime);
        // Scripted after the first click, so the first print succeeds and the second one is
        // refused.
        fake->script(QStringLiteral("nfse"), QStringLiteral("imprime"),
                     Script::exception(QStringLiteral("EImpressora"), QStringLiteral("Impressora fora de linha")));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos 6501 não foram gerados: veja o Progresso!"));
        // Cleared so that `vermelhas` below collects only the lines of the refused print; they are
        // copied out because the window is gone after this block.
        w.RichProgresso_->clear();
        ui::testing::click(w.btnImprime);
        linhas = vermelhas(w);
    });
    // Zero pending answers means both announced dialogs really appeared.
    EXPECT_EQ(session->dialogs.pending(), 0);
    const auto trabalhos = impressao.trabalhos();
    // Two prints were asked for, but the refused one left no job.
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].chave, QStringLiteral("NFSE6501CAMPOGRANDE"));
    EXPECT_EQ(trabalhos[0].impressora, QString());
    EXPECT_EQ(trabalhos[0].quantidade, 1);
    const QStringList impressoes = pedidos("imprime");
    ASSERT_FALSE(impressoes.isEmpty());
    // The target of the first request, in query form: the blank of the city becomes "+", the
    // printer is empty and one copy is asked for.
    EXPECT_TRUE(impressoes[0].contains(QStringLiteral("NomeCidade=CAMPO+GRANDE&NumRPS=6501&SerieRPS=1&ChaveNota=NFSE6501CAMPOGRANDE"
                                                      "&Impressora=&ModoImpressao=Impressora&quantidade=1&Url=0")))
        << impressoes[0].toStdString();
    ASSERT_EQ(linhas.size(), 1) << linhas.join(u'|').toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("NFS-e 6501 não impressa: ")) && linhas[0].contains(QStringLiteral("Impressora fora de linha")))
        << linhas[0].toStdString();
}

// "Preview" on the NFSe tab: the address the server answers is fetched into the note's PDF, merged into
// "Danfe…pdf" and opened; an answer that is no address of the server, or a file that is no PDF, is the note's red
// line and nothing is opened.
TEST_P(NFSeManagerTest, ThePreviewFetchesTheNotesPdfFromTheServerAndRefusesAnythingElse)
{
    servidor(1);
    peers::FakeImpressao impressao(*fake);
    noServidor(QStringLiteral("6501"), QStringLiteral("6501"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A', chave_acesso = 'NFSE6501CAMPOGRANDE' WHERE id_nota_fiscal = 6501"));
    ab::abridorDeTeste(tmp.path());
    // The open command is global to the process, so it is cleared on the way out, even when an
    // ASSERT ends the test early.
    const auto limpa = qScopeGuard([] { sys::Desktop::setOpenCommand({}); });
    naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) { ui::testing::click(w.btnPreview); });
    EXPECT_EQ(impressao.pdfs(QStringLiteral("nfse")), 1);
    // The test opener leaves its trace in the temporary folder: "abertos" records what was opened,
    // and "aberto.pdf" holds the content, whose text must carry the note's key.
    EXPECT_TRUE(tests::readFile(tmp.filePath(QStringLiteral("abertos"))).contains("/Danfe"));
    EXPECT_TRUE(ab::textoPdf(tmp.filePath(QStringLiteral("aberto.pdf"))).contains(QStringLiteral("NFSE NFSE6501CAMPOGRANDE")));
    // Removed after the good preview, so that its absence in the cases below proves nothing was
    // opened.
    QFile::remove(tmp.filePath(QStringLiteral("abertos")));

    struct Caso {
        const char* nome;
        std::function<Script()> resposta;
        const char* causa;
    };
    // Four ways to get no usable PDF: plain text, an http address on another host, an address with
    // another scheme, and an exception from the server. `causa` is the part of the red line that
    // tells the reasons apart.
    const Caso casos[] = {
        {"texto", [] { return Script::reply(QStringLiteral("PDF gerado com sucesso")); }, "não respondeu o endereço de um PDF"},
        {"outro host", [] { return Script::reply(QStringLiteral("http://192.0.2.10/arquivos/nfse.pdf")); }, "não é do servidor"},
        {"esquema", [] { return Script::reply(QStringLiteral("file:///etc/passwd")); }, "não respondeu o endereço de um PDF"},
        {"erro", [] { return Script::exception(QStringLiteral("EImpressao"), QStringLiteral("PDF indisponível")); }, "PDF indisponível"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList linhas;
        // The same fake serves all cases; each one scripts its own reply just before its window
        // opens.
        fake->script(QStringLiteral("nfse"), QStringLiteral("imprime"), c.resposta());
        naJanela(1, {6501}, [&](edoc::TF_eDoc_Base& w) {
                session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos 6501 não foram gerados: veja o Progresso!"));
            w.RichProgresso_->clear();
            ui::testing::click(w.btnPreview);
            linhas = vermelhas(w);
        });
        EXPECT_EQ(session->dialogs.pending(), 0);
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("NFS-e 6501 não impressa: ")) && linhas[0].contains(QString::fromUtf8(c.causa)))
            << linhas[0].toStdString();
        EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("abertos"))));
    }
}

// Runs each test once per road, with the window name matching the messenger letter. The lambda
// turns `nome` into the test's suffix, such as "/servidor"; googletest requires these to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Estradas, NFSeManagerTest,
                         ::testing::Values(Estrada{"servidor", "M", "TF_eDoc"}, Estrada{"nativa", "N", "TF_eDoc_Nativo"}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
