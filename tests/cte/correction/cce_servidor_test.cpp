// The correction letter through the document server (the fake on 127.0.0.1): status query, the letter on
// cte/envia, the reply readers, registration, e-mail, a lost reply; the server's preview, print and resend.
#include "cte/correction/cce_module_state.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_impressao.h"
#include "edoc/api/document_server.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/desktop.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "tests/cte/correction/cce_fixture.h"
#include "tests/peers/fake_document_server.h"
#include "tests/sys/test_files.h"
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using Letters = cte::TF_CartaCorrecaoEletronicaCTe;
using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;
using Impressao = cte::TF_CartaCorrecaoEletronicaImpressao;
using Script = peers::FakeDocumentServer::Script;

// The trailing space is part of the dialog text. The constant is queued with an mrOk answer before
// each send that should end in registration.
const QString kSucesso = QStringLiteral("Carta de Correção enviada com sucesso! ");
const char* const kSenha = "s3nh@-do-servidor";
// Contains the digits 11222333000181 that conta() also uses and the CTe number 9400. It is stored
// in chave_acesso, held by the fake and used as the PDF's file name, so the tests depend on the
// same value in all three.
const char* const kChave = "50261211222333000181570010000094001000094009";

// The fake is built with this account, while SetUp writes the same group, user and password to
// talmo_nfe.parametros. Change both together, because the Cookie of the requests is compared with
// conta().cookie().
peers::ManagerAccount conta()
{
    return {QStringLiteral("11222333000181"), QStringLiteral("GRUPO1"), QStringLiteral("usuario.cce"),
            QString::fromLatin1(kSenha)};
}

// Gives each test its own fake server and temporary folders and points the parameters of company 1
// at them. Those parameters are database rows and the desktop commands are static, so both outlive
// the object and TearDown has to reset them.
class CceServidorTest : public CceTest {
protected:
    void SetUp() override
    {
        CceTest::SetUp();
        // Has to exist before the SQL below, which stores its port. The "|" must match
        // edoc_delimitador and the separators in the scripted replies.
        server = std::make_unique<peers::FakeDocumentServer>(conta(), QStringLiteral("|"));
        oldTmp = qgetenv("TMPDIR");
        // Sends the downloaded PDFs into this test's own folder; the preview test builds its
        // expected path from tmp.
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // Opening and printing run scripts that record their arguments in rec. The names "abre"
        // and "imprime" are the keys by which recordedArguments finds them again.
        sys::Desktop::setOpenCommand({tests::recordingScript(rec, QStringLiteral("abre"))});
        sys::Desktop::setPrintCommand({tests::recordingScript(rec, QStringLiteral("imprime"))});
        // Tag 1 is mapped to OBSERVACOES_GERAIS, so a registered letter shows up in
        // talmo_fis.cte.observacoes_gerais. Entity 111 gets two "FA" addresses and one "CO": a
        // letter must produce two e-mails, and a third would mean the type was ignored. Its old
        // addresses are deleted first, or they would change that count.
        exec(QStringLiteral("UPDATE talmo_fis.tag_cce_cte SET campo_cte = 'OBSERVACOES_GERAIS' WHERE id_tag_cce_cte = 1;"
                            "UPDATE talmo_nfe.parametros SET edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.cce', edoc_senha = '%2',"
                            " edoc_delimitador = '|' WHERE codigo_empresa = 1;"
                            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 111;"
                            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES"
                            " (111, 'FA', 'contas@remetente.example'), (111, 'FA', 'fiscal.cte@remetente.example'),"
                            " (111, 'CO', 'comercial@remetente.example')")
                 .arg(server->port())
                 .arg(QString::fromLatin1(kSenha)));
    }

    void TearDown() override
    {
        // The trigger goes before the function, since PostgreSQL refuses to drop a function that a
        // trigger still uses. IF EXISTS covers the tests that create neither. The remaining
        // statements also undo the printer list, preferences and employee link set by the print
        // test.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_registro ON talmo_fis.cte_cce;"
                            "DROP FUNCTION IF EXISTS public.teste_recusa_registro();"
                            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 111;"
                            "DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 101;"
                            "UPDATE talmo_rh.funcionario SET id_entidade = NULL WHERE codigo_funcionario = 990001;"
                            "UPDATE talmo_nfe.parametros SET edoc_host = NULL, edoc_porta = NULL, edoc_grupo = NULL,"
                            " edoc_usuario = NULL, edoc_senha = NULL, edoc_delimitador = NULL, impressoras_edoc = NULL"
                            " WHERE codigo_empresa = 1"));
        // The commands are static and would otherwise go on naming scripts in rec, a folder
        // deleted along with the fixture.
        sys::Desktop::setOpenCommand({});
        sys::Desktop::setPrintCommand({});
        qputenv("TMPDIR", oldTmp);
        // Stopped only after the parameters no longer point at its port.
        server.reset();
        CceTest::TearDown();
    }

    // The CTe 9400, authorised here and held by the server in the situation given ("" : not held).
    void cte(const QString& situacao = QStringLiteral("AUTORIZADA"))
    {
        // The second member of each pair is an SQL expression, which is why the key carries its
        // own quotes and 111 does not. Entity 111 is the one whose addresses SetUp inserts.
        addAuthorisedCte(9400, {{QStringLiteral("chave_acesso"), QStringLiteral("'%1'").arg(QLatin1String(kChave))},
                                {QStringLiteral("remetente_id_entidade"), QStringLiteral("111")}});
        // A repeated call thus leaves the server with one document at most, in the latest
        // situation.
        server->clearDocuments();
        // A null QString counts as empty too, so the case table can pass QString() for a CTe the
        // server does not hold.
        if (!situacao.isEmpty())
            server->addDocument(QStringLiteral("cte"), {{"chave", QLatin1String(kChave)},
                                                       {"nprotenvio", "150260000009400"},
                                                       {"situacao", situacao},
                                                       {"motivo", "Motivo da Sefaz"}});
    }

    // The letter's "&OK" through the document server.
    Envio envia(int idCarta = 0, const QString& valor = QStringLiteral("ENTREGA AGENDADA"))
    {
        // With idCarta 0 a new letter is written; the id of a stored letter sends that one again,
        // as the lost-reply test does.
        return enviaCarta(9400, idCarta, valor, QStringLiteral("M"));
    }

    // The column text is pasted into the SELECT unquoted, so callers may pass whole expressions:
    // "sequencial_evento || ' ' || (numero_protocolo IS NULL)" yields "0 true" for an unregistered
    // letter. A NULL operand makes the whole || result NULL, hence the IS NULL tests and coalesce
    // in the callers.
    QString carta(double id, const char* coluna)
    {
        // Ids travel as double in these tests; the cast makes them print as plain integers in the
        // SQL.
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte_cce WHERE id_cte_cce = %2")
                         .arg(QLatin1String(coluna))
                         .arg(qint64(id)));
    }

    // Filters by operation alone, whatever the document type, and returns copies, so the result
    // stays usable after clearRequests().
    std::vector<peers::ManagerRequest> pedidos(const QString& operacao)
    {
        std::vector<peers::ManagerRequest> out;
        for (const auto& r : server->requests())
            if (r.operation == operacao)
                out.push_back(r);
        return out;
    }

    // The register on a letter of the CTe; `dentro` acts in it (its tool bar).
    void noRegistro(double idCarta, const std::function<void(Letters&)>& dentro)
    {
        auto w = letters(QStringLiteral("M"));
        // Queued before gerenciarCCE, which shows the register modally: the handler runs inside
        // that call, and closing the window lets it return.
        session->modal.once<Letters>([&](Letters& l) {
            // The tool bar acts on the current row, so the letter is located first. EXPECT rather
            // than ASSERT, because an ASSERT would return from the lambda before l.close() and
            // leave the modal window open.
            EXPECT_TRUE(l.MainTable->locate(QStringLiteral("ID_CTE_CCE"), idCarta));
            dentro(l);
            l.close();
        });
        short qtde = 0;
        w->gerenciarCCE(9400, qtde);
    }

public: // the tables' arrangements reach them
    std::unique_ptr<peers::FakeDocumentServer> server;
    // tmp receives the PDFs and rec the scripts' recordings; both folders are deleted with the
    // fixture.
    QTemporaryDir tmp, rec;
    QByteArray oldTmp;
};

// The status query comes before the post. Each case gives it a situation other than AUTORIZADA and
// checks the last red line, that nothing was posted and that the correction did not reach the CTe.
TEST_F(CceServidorTest, TheStatusWordDecidesAndOnlyAnAuthorisedCteGetsItsLetterPosted)
{
    // "Motivo da Sefaz" is the reason cte() gives the fake. ENVIADA puts it after a fixed
    // sentence, another word shows it alone, and a CTe that is not held has no reason to show.
    const struct {
        const char* caso;
        QString situacao;
        QString mensagem;
    } casos[] = {
        {"sent, not authorised", QStringLiteral("ENVIADA"),
         QStringLiteral("O CTe está com a situação ENVIADA e não AUTORIZADO! Regularize a situação do CTe. Motivo da Sefaz")},
        {"not at the server", QString(), QStringLiteral("CTe não localizado na Sefaz. Por favor verifique! ")},
        {"another word", QStringLiteral("CANCELADA"), QStringLiteral("Motivo da Sefaz")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Compares addresses, so it is false for the first element only: the first case uses the
        // state left by SetUp and each later one starts after restart().
        if (&c != casos)
            restart();
        cte(c.situacao);
        server->clearRequests();
        const Envio r = envia();
        EXPECT_TRUE(r.aberto);
        ASSERT_FALSE(r.linhas.isEmpty());
        EXPECT_EQ(r.linhas.last().toStdString(), c.mensagem.toStdString());
        EXPECT_EQ(r.cores.last(), QColor(Qt::red));
        EXPECT_EQ(server->count(QStringLiteral("cte"), QStringLiteral("envia")), 0);
        // The letter itself is stored even when it is not posted: event number 0 and no protocol,
        // which reads "0 true".
        EXPECT_EQ(carta(r.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL)"), QStringLiteral("0 true"));
        // The "-" stands for NULL, so an empty text written by mistake would not pass as an
        // untouched field.
        EXPECT_EQ(value(QStringLiteral("SELECT coalesce(observacoes_gerais, '-') FROM talmo_fis.cte WHERE id_cte = 9400")),
                  QStringLiteral("-"));
    }
}

// Follows one successful letter from the post to the e-mails, comparing the stored row with what
// the fake kept.
TEST_F(CceServidorTest, ARegisteredLetterIsStoredByTheDatabaseClockAndMailedTwiceEncoded)
{
    cte();
    session->dialogs.answer(ui::mrOk, kSucesso);
    // Both ends of the comparison come from the database clock, so a different clock on the test
    // machine does not matter. Both are cut to whole seconds, which keeps registro >= antes true
    // within the same second.
    const QDateTime antes = QDateTime::fromString(value(QStringLiteral("SELECT to_char(localtimestamp, 'YYYY-MM-DD\"T\"HH24:MI:SS')")),
                                                  Qt::ISODate);
    const Envio r = envia();
    EXPECT_FALSE(r.aberto) << r.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(server->problems().isEmpty()) << server->problems().join(QLatin1Char('\n')).toStdString();

    const auto cartas = server->cartas(QLatin1String(kChave));
    ASSERT_EQ(cartas.size(), 1u);
    EXPECT_EQ(cartas[0].sequencia, 1);
    EXPECT_EQ(carta(r.carta, "sequencial_evento"), QStringLiteral("1"));
    // The protocol is taken from the fake's own record, so the row must hold what the server
    // answered.
    EXPECT_EQ(carta(r.carta, "numero_protocolo"), cartas[0].protocolo);
    // The xml column stays NULL or empty after registration; what is kept is the posted text, in
    // tx2.
    EXPECT_EQ(carta(r.carta, "coalesce(xml, '')"), QString());
    EXPECT_EQ(carta(r.carta, "tx2"), cartas[0].texto);
    EXPECT_TRUE(cartas[0].texto.startsWith(QStringLiteral("formato=tx2\r\ndocumento=CCE\r\nINCLUIR\r\nchavenota=")));
    const QDateTime registro = QDateTime::fromString(
        carta(r.carta, "to_char(data_registro_evento, 'YYYY-MM-DD\"T\"HH24:MI:SS')"), Qt::ISODate);
    EXPECT_GE(registro, antes);
    EXPECT_LE(registro, antes.addSecs(30));
    EXPECT_EQ(value(QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 9400")),
              QStringLiteral("ENTREGA AGENDADA"));
    // the server's detail and the rest of its reply in green
    const qsizetype detalhe = r.linhas.indexOf(QStringLiteral("Evento registrado e vinculado a CT-e"));
    // An ASSERT, because the index is used as a subscript next and indexOf returns -1 when the
    // line is absent.
    ASSERT_GE(detalhe, 0) << r.linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.cores[int(detalhe)], QColor(Qt::darkGreen));

    // one e-mail per "FA" address; each value encoded, then the whole text again
    const auto emails = pedidos(QStringLiteral("email"));
    ASSERT_EQ(emails.size(), 2u);
    // Worked example: "Envio de CTe" becomes "Envio+de+CTe" in the first pass and
    // "Envio%2Bde%2BCTe" in the second; "ç" goes from %C3%A7 to %25C3%25A7. Names, "=" and line
    // ends pass through the second pass only, giving %3D and %0D%0A. Both passes leave "@" as it
    // is.
    EXPECT_EQ(emails[0].body,
              "DOCUMENTO%3DCCE%0D%0AEmailDestinatario%3Dcontas@remetente.example%0D%0AChaveNota%3D" + QByteArray(kChave)
                  + "%0D%0AEmailCCo%3D%0D%0AEmailCC%3D%0D%0AAssunto%3DEnvio%2Bde%2BCTe%0D%0ATexto%3DSegue%2Bem%2Banexo"
                    "%2Bo%2BXML%2Bda%2BCarta%2Bde%2BCorre%25C3%25A7%25C3%25A3o%2BEletr%25C3%25B4nica%0D%0AAnexaPDF%3D2"
                    "%0D%0A");
    EXPECT_EQ(emails[1].field(QStringLiteral("EmailDestinatario")), QStringLiteral("fiscal.cte@remetente.example"));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("    > XML enviado para fiscal.cte@remetente.example")));
    EXPECT_FALSE(carta(r.carta, "data_ultimo_email").isEmpty());

    // the cookie on every request; the password in no line
    for (const auto& p : server->requests())
        EXPECT_EQ(p.header(QStringLiteral("Cookie")), conta().cookie()) << p.target.toStdString();
    for (const QString& l : r.linhas)
        EXPECT_FALSE(l.contains(QLatin1String(kSenha))) << l.toStdString();
}

// Each case scripts one reply of the fake and compares the end of the log. Whatever the kind of
// failure, the letter must be left as if it had never been posted.
TEST_F(CceServidorTest, RefusalsAndErrorRepliesAreWrittenInRedAndNothingIsRegistered)
{
    // roteiro prepares the fake and fim holds the expected tail of the log. A reply without
    // delimiter is shown whole; a refusal shows only its fourth field. In both, an empty line
    // follows.
    const struct {
        const char* caso;
        std::function<void(peers::FakeDocumentServer&)> roteiro;
        QStringList fim; // the last lines
    } casos[] = {
        {"reply without delimiter",
         [](peers::FakeDocumentServer& s) { s.script(QStringLiteral("cte"), QStringLiteral("envia"), Script::reply(QStringLiteral("FALHA SEM CAMPOS"))); },
         {QStringLiteral("FALHA SEM CAMPOS"), QString()}},
        {"a refusal",
         [](peers::FakeDocumentServer& s) {
             s.script(QStringLiteral("cte"), QStringLiteral("envia"),
                      Script::reply(QStringLiteral("REJEITADA|681|REJEITADA|Rejeição: Informação não pode ser alterada")));
         },
         {QStringLiteral("Rejeição: Informação não pode ser alterada"), QString()}},
        {"a refusal whose protocol holds 631 (cancelled meanwhile)",
         [](peers::FakeDocumentServer& s) {
             // The code here is 218, but the protocol 135260000631204 happens to contain 631. A
             // search for 631 in the whole reply would misread this refusal, which has to end like
             // the one above.
             s.script(QStringLiteral("cte"), QStringLiteral("envia"),
                      Script::reply(QStringLiteral("REJEITADA|218|REJEITADA|Rejeição: CTe já está cancelado na base de dados"
                                                   " da SEFAZ [nProt:135260000631204][dhCanc:2026-12-17T08:00:00-03:00]")));
         },
         {QStringLiteral("Rejeição: CTe já está cancelado na base de dados da SEFAZ [nProt:135260000631204]"
                         "[dhCanc:2026-12-17T08:00:00-03:00]"),
          QString()}},
        {"an exception on the send",
         [](peers::FakeDocumentServer& s) {
             // On the send, the exception's message follows the heading "Problemas ao enviar
             // CCe!"; its class name, ETx2, is not in the expected lines.
             s.script(QStringLiteral("cte"), QStringLiteral("envia"), Script::exception(QStringLiteral("ETx2"), QStringLiteral("Campo inválido")));
         },
         {QStringLiteral("Problemas ao enviar CCe!"), QStringLiteral("Campo inválido")}},
        {"an exception on the status",
         [](peers::FakeDocumentServer& s) {
             // Fails before the letter is posted, so the heading is the general transmission one.
             s.script(QStringLiteral("cte"), QStringLiteral("consulta"),
                      Script::exception(QStringLiteral("EConsulta"), QStringLiteral("Banco do servidor indisponível")));
         },
         {QStringLiteral("Ocorreu um erro durante a transmissão da CCe."), QStringLiteral("Banco do servidor indisponível")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        cte();
        c.roteiro(*server);
        const Envio r = envia();
        EXPECT_TRUE(r.aberto);
        ASSERT_GE(r.linhas.size(), c.fim.size());
        // Only the tail is compared: with seven lines and a fim of two, mid(5) is checked. The
        // ASSERT above keeps that start from going negative.
        EXPECT_EQ(r.linhas.mid(r.linhas.size() - c.fim.size()), c.fim) << r.linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.cores.last(), QColor(Qt::red));
        // Number 0, no protocol and no tx2. This is what separates a refusal from a lost reply,
        // which keeps number 1 and the text.
        EXPECT_EQ(carta(r.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL) || ' ' || (tx2 IS NULL)"),
                  QStringLiteral("0 true true"));
        EXPECT_TRUE(pedidos(QStringLiteral("email")).empty());
        EXPECT_TRUE(server->cartas(QLatin1String(kChave)).empty());
        // No post when the status query fails and one in the other cases; a second would mean the
        // letter was retried unasked.
        EXPECT_LE(pedidos(QStringLiteral("envia")).size(), 1u);
    }
}

// The server has the letter but the local row lacks its protocol, reached in two ways. The row
// must keep enough to post exactly the same text again, so that no second event arises.
TEST_F(CceServidorTest, ALostReplyLeavesTheLetterPendingAndTheIdenticalRepostRegistersIt)
{
    const struct {
        const char* caso;
        std::function<void(CceServidorTest&)> perda;
    } casos[] = {
        {"reply dropped",
         [](CceServidorTest& t) { t.server->script(QStringLiteral("cte"), QStringLiteral("envia"), Script::drop()); }},
        {"registration refused here",
         [](CceServidorTest&) {
             // Here the reply does arrive and it is the database that refuses to store the
             // registration; the pending state must be the same as after a dropped reply.
             recusarRegistroDaCarta();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        cte();
        c.perda(*this);
        const Envio primeiro = envia();
        EXPECT_TRUE(primeiro.aberto);
        ASSERT_EQ(server->cartas(QLatin1String(kChave)).size(), 1u); // the server took it
        // Copied now, since the repost is later compared with it character by character.
        const QString enviado = server->cartas(QLatin1String(kChave)).at(0).texto;
        // pending: its number and text kept, no protocol, the correction undone
        EXPECT_EQ(carta(primeiro.carta, "sequencial_evento || ' ' || (numero_protocolo IS NULL)"), QStringLiteral("1 true"));
        EXPECT_EQ(carta(primeiro.carta, "tx2"), enviado);
        EXPECT_EQ(value(QStringLiteral("SELECT coalesce(observacoes_gerais, '-') FROM talmo_fis.cte WHERE id_cte = 9400")),
                  QStringLiteral("-"));
        // Lets the registration through on the second attempt. After a dropped reply there is no
        // trigger and IF EXISTS makes this do nothing.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_registro ON talmo_fis.cte_cce"));

        // the next "&OK" posts the same text and gets its registration
        session->dialogs.answer(ui::mrOk, kSucesso);
        const Envio segundo = envia(int(primeiro.carta));
        EXPECT_FALSE(segundo.itensAbertos);
        EXPECT_FALSE(segundo.aberto) << segundo.linhas.join(QLatin1Char('\n')).toStdString();
        const auto envios = pedidos(QStringLiteral("envia"));
        // Counts both attempts, as the requests are not cleared between them.
        ASSERT_EQ(envios.size(), 2u);
        EXPECT_EQ(envios[1].field(QStringLiteral("arquivo")), enviado);
        // Still one letter at the server: the identical text was matched to the first and not
        // taken as a second event.
        EXPECT_EQ(server->cartas(QLatin1String(kChave)).size(), 1u);
        EXPECT_EQ(carta(primeiro.carta, "sequencial_evento || ' ' || numero_protocolo"),
                  QStringLiteral("1 ") + server->cartas(QLatin1String(kChave)).at(0).protocolo);
        EXPECT_EQ(value(QStringLiteral("SELECT observacoes_gerais FROM talmo_fis.cte WHERE id_cte = 9400")),
                  QStringLiteral("ENTREGA AGENDADA"));
        // and the CTe's next letter takes the next number
        session->dialogs.answer(ui::mrOk, kSucesso);
        // The repost reused number 1, so the next letter gets 2; a 3 would mean the repost had
        // used up a number.
        const Envio terceiro = envia(0, QStringLiteral("OUTRA OBSERVACAO"));
        EXPECT_EQ(carta(terceiro.carta, "sequencial_evento"), QStringLiteral("2"));
    }
}

// Registers a letter, then takes it through three outputs: opened here, printed by the server, and
// printed here from the server's PDF.
TEST_F(CceServidorTest, PreviewAndPrintsGoThroughTheServersPdfAndPrinters)
{
    cte();
    session->dialogs.answer(ui::mrOk, kSucesso);
    const double id = envia().carta;
    // The blank entry and the trailing ";" must not become printers: the list is HP LaserJet at 0
    // and Epson L3150 at 1. Employee 990001 is linked to entity 101, whose preference selects
    // server printing on the Epson.
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET impressoras_edoc = 'HP LaserJet;   ;Epson L3150;'"
                        " WHERE codigo_empresa = 1;"
                        "UPDATE talmo_rh.funcionario SET id_entidade = 101 WHERE codigo_funcionario = 990001;"
                        "INSERT INTO talmo.usuario_preferencias (id_entidade, utiliza_impressao_edoc, impressora)"
                        " VALUES (101, 1, 'Epson L3150')"));
    // The expected file lies in a folder named after the user id, under the TMPDIR set in SetUp,
    // with the access key as its name.
    const QString pdf = tmp.filePath(QStringLiteral("cte-%1/").arg(getuid())) + QLatin1String(kChave) + QStringLiteral(".pdf");
    const QString impresso = QStringLiteral("Documento impresso na impressora padrão!");

    // preview: downloaded to the temporary folder and opened
    noRegistro(id, [&](Letters& l) { l.B_Filtro->click(); });
    EXPECT_EQ(tests::recordedArguments(rec, QStringLiteral("abre"), 5000), QStringList{pdf});
    EXPECT_TRUE(tests::readFile(pdf).startsWith("%PDF"));

    // a server printer: the first entry goes by name as well
    session->dialogs.answer(ui::mrOk, impresso).answer(ui::mrOk, impresso);
    noRegistro(id, [&](Letters& l) {
        session->modal.once<Impressao>([&](Impressao& p) {
            // Index 1 shows that the preferred printer was selected and that the blank entry was
            // skipped.
            EXPECT_EQ(p.ComboBoxImpressoras->itemIndex(), 1);
            p.B_Imprime->click();
            p.ComboBoxImpressoras->setItemIndex(0);
            p.B_Imprime->click();
            p.close();
        });
        l.B_Pesquisa_Principal->click();
    });
    // The extra parentheses are needed: without them the macro would split its arguments at the
    // comma inside the braces.
    EXPECT_EQ(server->impressoesCCe(), (QStringList{QStringLiteral("Epson L3150"), QStringLiteral("HP LaserJet")}));
    const auto imprime = pedidos(QStringLiteral("imprime"));
    // Stops the test here if nothing was printed, since back() on an empty vector is undefined.
    ASSERT_FALSE(imprime.empty());
    EXPECT_TRUE(imprime.back().target.contains(QLatin1String("&Impressora=HP+LaserJet&ModoImpressao=Impressora")))
        << imprime.back().target.toStdString();

    // unticked: the server's PDF printed here
    QFile::remove(pdf);
    session->dialogs.answer(ui::mrOk, impresso);
    noRegistro(id, [&](Letters& l) {
        session->modal.once<Impressao>([&](Impressao& p) {
            p.CheckUtilizaImpressaoEdoc->setChecked(false);
            p.B_Imprime->click();
            p.close();
        });
        l.B_Pesquisa_Principal->click();
    });
    EXPECT_EQ(tests::recordedArguments(rec, QStringLiteral("imprime"), 5000), QStringList{pdf});
    EXPECT_TRUE(tests::readFile(pdf).startsWith("%PDF"));
    // Still the two earlier prints: the local one did not go through a server printer as well.
    EXPECT_EQ(server->impressoesCCe().size(), 2);
}

TEST_F(CceServidorTest, ResendAsksMailsAndReportsAndARegisteredLetterOnly)
{
    cte();
    session->dialogs.answer(ui::mrOk, kSucesso);
    const double id = envia().carta;
    // Has number 0, so it sorts before the registered letter and takes row 0 in the grid.
    addLetter(41, 9400, 0); // stored, never registered
    const QString pergunta = QStringLiteral("Deseja reenviar XML da Carta de Correção Eletrônica ?");
    // Drops the traffic of the registration, including its two e-mails, so the checks below see
    // only the resends.
    server->clearRequests();

    // the unregistered letter: refused, nothing sent
    session->dialogs.answer(ui::mrYes, pergunta).answer(ui::mrOk);
    // Marks where the new dialogs start: the question is at antes and the error at antes + 1. The
    // ASSERT on the size protects those at() calls.
    const std::size_t antes = session->dialogs.shown().size();
    noRegistro(41, [&](Letters& l) { l.B_Print->click(); });
    ASSERT_EQ(session->dialogs.shown().size(), antes + 2);
    EXPECT_EQ(session->dialogs.shown().at(antes).caption, QStringLiteral("Atenção"));
    EXPECT_EQ(session->dialogs.shown().at(antes + 1).text,
              QStringLiteral("Problemas ao reenviar e-mail!\rA Carta de Correção Eletrônica não está registrada na Sefaz: "
                             "não há XML para enviar."));
    EXPECT_TRUE(server->requests().empty());

    // No: nothing; Yes: sent, the dialog names the last address, the row stamped again
    session->dialogs.answer(ui::mrNo, pergunta);
    noRegistro(id, [&](Letters& l) { l.B_Print->click(); });
    EXPECT_TRUE(server->requests().empty());
    // The registration had already stamped the row; clearing it makes the change from red to black
    // depend on this resend.
    exec(QStringLiteral("UPDATE talmo_fis.cte_cce SET data_ultimo_email = NULL, usuario_ultimo_email = NULL"));
    session->dialogs.answer(ui::mrYes, pergunta)
        .answer(ui::mrOk, QStringLiteral("XML da Carta de Correção Eletrônica enviado com sucesso para o Destinatário do "
                                         "CTe!\rEnviada para: fiscal.cte@remetente.example"));
    noRegistro(id, [&](Letters& l) {
        ui::GridView* g = l.cxGridCCeDBTableView1;
        ui::GridColumn* email = g->columnByField(QStringLiteral("EMAIL"));
        // the letter (second row, after the one numbered 0) seen from the other row: red, then black
        g->setFocusedRow(0);
        EXPECT_EQ(g->cellStyle(1, email).textColor, QColor(Qt::red));
        // The button works on the focused row; left on row 0 it would try to resend letter 41.
        g->setFocusedRow(1);
        l.B_Print->click();
        EXPECT_EQ(l.MainTable->fieldByName(QStringLiteral("ID_CTE_CCE")).asFloat(), id);
    });
    // Opens the register anew, so the black colour has to come from the stored stamp and not from
    // the previous window's state.
    noRegistro(id, [&](Letters& l) {
        ui::GridView* g = l.cxGridCCeDBTableView1;
        ASSERT_EQ(g->rowCount(), 2);
        EXPECT_EQ(g->rowValue(1, QStringLiteral("ID_CTE_CCE")).toDouble(), id);
        g->setFocusedRow(0);
        EXPECT_EQ(g->cellStyle(1, g->columnByField(QStringLiteral("EMAIL"))).textColor, QColor(Qt::black));
    });
    // Both come from the single Yes, one per "FA" address; the dialog names only the last of them.
    EXPECT_EQ(pedidos(QStringLiteral("email")).size(), 2u);
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_cce WHERE id_cte_cce = 41"));

    // a failure: the error dialog, the row not stamped
    exec(QStringLiteral("UPDATE talmo_fis.cte_cce SET data_ultimo_email = NULL, usuario_ultimo_email = NULL;"
                        "DELETE FROM talmo_ven.entidade_email WHERE tipo_mail = 'FA'"));
    session->dialogs.answer(ui::mrYes, pergunta)
        .answer(ui::mrOk, QStringLiteral("Problemas ao reenviar e-mail!\rNão Existe Emails Cadastrados para o Destinatário."));
    noRegistro(id, [&](Letters& l) { l.B_Print->click(); });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_cce WHERE data_ultimo_email IS NOT NULL")),
              QStringLiteral("0"));
}

} // namespace
