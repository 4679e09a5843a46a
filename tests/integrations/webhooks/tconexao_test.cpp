// The webhook connection against the fake webhook service: what each answer gives the caller and leaves
// in the integration log, the resolve chain, and the credentials kept out of every text.
#include "integrations/registry/registro_integracoes.h"
#include "integrations/webhooks/tconexao.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "tests/peers/fake_webhook_service.h"
#include "tests/peers/http_peer.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/support/test_database.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace integrations;
using WebhookAnswer = peers::FakeWebhookService::Answer;

namespace {

// registrar() stores this name with a blank on each side, while the fake is given it bare, so the
// sender has to trim it for its requests to be accepted.
const QString kUsuarioWebhook = QStringLiteral("brevanto.teste");
// Contains a letter outside ASCII, so its base64 form depends on the encoding. The password test
// below builds that form from UTF-8.
const QString kSenhaWebhook = QStringLiteral("S3nh@-Çigilosa");
const QString kApi = QStringLiteral("BrevantoWebhooks");
// The same word is the resource's stored_procedure in registrar() and the last part of the path
// the fake listens on.
const QString kServico = QStringLiteral("reclassificacao");

// One log row with every column as text. In resolve, "1" marks a row still pending and "0" one
// that needs nothing more; resolvidoPor holds the id of the later row that settled it and is empty
// when there is none.
struct Linha {
    QString id, identificador, chave, situacao, envio, retorno, mensagem, resolve, resolvidoPor;
};

// Gives each test its own fake, an empty table of send records and the two registered APIs. The
// log is left as it is; tests that count rows use WebhookLog.
class Webhook : public integrationstest::DataBaseSuite {
protected:

    void SetUp() override
    {
        ajustes_.escrever();
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_registro_envio"));
        fake_ = std::make_unique<peers::FakeWebhookService>(kUsuarioWebhook, kSenhaWebhook);
        fake_->addPath(QStringLiteral("/reclassificacao"));
        // Three seconds, well past the one second the client waits, so a stalled answer always
        // ends as a timeout.
        fake_->setStall(std::chrono::milliseconds(3000));
        registrar(fake_->address() + u'/');
    }
    void TearDown() override { fake_.reset(); }

    // APIs other than 1 and 2 are deleted, so lookups by part of a name meet only known rows.
    // BrevantoWebhooks gets the given address and password, while OutraApi has no address at all.
    // Existing resources are left untouched, so their pointer and last message carry over from
    // earlier calls.
    static void registrar(const QString& url, const QString& senha = kSenhaWebhook)
    {
        // Updated in place: the log rows of the resources stay.
        tests::execSql(QStringLiteral("delete from talmo_mat.integracao_api where id_integracao_api not in (1, 2); "
                                      "insert into talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) "
                                      "values (1, 'BrevantoWebhooks', %1, ' %2 ', '%3'), (2, 'OutraApi', null, null, null) "
                                      "on conflict (id_integracao_api) do update set url = excluded.url, "
                                      "usuario = excluded.usuario, senha = excluded.senha; "
                                      "insert into talmo_mat.integracao_recurso "
                                      "(id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) "
                                      "values (10, 1, 'Reclassificacao', 'reclassificacao'), (20, 2, 'Outro', 'outro') "
                                      "on conflict do nothing")
                           .arg(url.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(url), kUsuarioWebhook, senha));
    }

    // Reads the ids first and then each column by itself. Rows come in id order, which the tests
    // rely on when they index the result.
    static std::vector<Linha> log()
    {
        std::vector<Linha> linhas;
        const QStringList ids = tests::queryColumn(
            QStringLiteral("select id_integracao_log from talmo_mat.integracao_log order by id_integracao_log"));
        for (const QString& id : ids) {
            // The column name goes into the SQL as it is, so only literals belong here.
            const auto v = [&](const char* coluna) {
                return tests::queryValue(QStringLiteral("select %1 from talmo_mat.integracao_log where id_integracao_log = %2")
                                             .arg(QLatin1String(coluna), id));
            };
            linhas.push_back({id, v("identificador"), v("chave"), v("situacao"), v("json_envio"), v("json_retorno"),
                              v("mensagem_retorno"), v("resolve_integracao"), v("id_resolve_integracao")});
        }
        return linhas;
    }

    // Only the head, without dados, which the fake accepts as a complete document. The operacao is
    // always insert, even when a test sends it with the letter D or U.
    static sys::json::Value documento(const QString& id)
    {
        return TConexao::RetornaHeadJson(QStringLiteral("Reclassificacao"), QStringLiteral("insert"), id);
    }

    // RequestJson's result, or the text of the failure it raised (prefixed "raised: ").
    static QString enviar(const QString& id, const QString& operacao = QStringLiteral("I"), int* status = nullptr,
                          const QString& retorno = QStringLiteral("N"))
    {
        TConexao conexao;
        // A value no HTTP answer has: when it comes back unchanged, the call ended without setting
        // a status.
        int codigo = -1;
        QString resultado;
        try {
            // The letter fills both operation arguments, so in these tests the HTTP method and the
            // log label change together.
            resultado = conexao.RequestJson(kApi, operacao, kServico, id, documento(id), codigo, operacao, retorno);
        } catch (const FalhaIntegracao& e) {
            resultado = QStringLiteral("raised: ") + e.mensagem();
        }
        if (status)
            *status = codigo;
        return resultado;
    }

    integrationstest::AjustesInstalacao ajustes_;
    std::unique_ptr<peers::FakeWebhookService> fake_;
};


// Starts each test with an empty log, so row counts and positions such as linhas[0] are exact.
class WebhookLog : public Webhook {
protected:
    void SetUp() override
    {
        Webhook::SetUp();
        tests::execSql(QStringLiteral("delete from talmo_mat.integracao_log"));
    }
};

} // namespace

// One call per kind of answer, checking together the result, the status, the number of requests
// and the rows left in the log.
TEST_F(WebhookLog, EachAnswerGivesItsResultAndItsLogRows)
{
    const QString erro404 = QStringLiteral("Integração Pendente (Cliente)");
    struct Caso {
        WebhookAnswer answer;
        QString resultado;          // exact, or the start of a raised text
        int status;                 // AStatusCode after the call (-1: as given)
        QStringList situacoes;      // the call's rows
        QStringList pendentes;      // resolve_integracao of each
    };
    // The position gives the document's id, counted from 1, and the checks after the loop look up
    // ERRO as "2" and NoStatus as "6". Add new cases at the end, or change those keys as well.
    const std::vector<Caso> casos{
        {WebhookAnswer::Ok, QStringLiteral("OK"), 200, {QStringLiteral("Integração Concluida")}, {QStringLiteral("0")}},
        {WebhookAnswer::Erro, QStringLiteral("raised: Documento recusado: 2"), 200,
         {QStringLiteral("Integração Concluida"), erro404}, {QStringLiteral("0"), QStringLiteral("1")}},
        {WebhookAnswer::Forbidden, MontarJsonErro(QStringLiteral("403 : Permissão negada")), 403, {erro404}, {QStringLiteral("1")}},
        {WebhookAnswer::ForbiddenText, QStringLiteral("Usuário sem acesso ao recurso"), 403, {erro404}, {QStringLiteral("1")}},
        {WebhookAnswer::ServerError, QStringLiteral("HTTP 500 (erro interno do servidor)"), 500,
         {QStringLiteral("Integração Pendente (Servidor)")}, {QStringLiteral("1")}},
        {WebhookAnswer::NoStatus, QStringLiteral("raised: Atenção Json fora do padrão esperado pelo Brevanto ERP!"), 200, {erro404},
         {QStringLiteral("1")}},
        {WebhookAnswer::Drop, QStringLiteral("raised: "), -1, {erro404}, {QStringLiteral("1")}},
    };
    int chave = 0;
    for (const Caso& c : casos) {
        const QString id = QString::number(++chave);
        fake_->setAnswers(QStringLiteral("/reclassificacao"), id, {c.answer});
        int status = 0;
        const QString resultado = enviar(id, QStringLiteral("I"), &status);
        // Raised texts are compared by their start only. For Drop that is just the prefix, so any
        // failure message is accepted there.
        if (c.resultado.startsWith(QStringLiteral("raised: ")))
            EXPECT_TRUE(resultado.startsWith(c.resultado)) << id.toStdString() << ": " << resultado.toStdString();
        else
            EXPECT_EQ(resultado, c.resultado) << id.toStdString();
        // For Drop this is enviar's own -1: the connection broke before any status arrived.
        EXPECT_EQ(status, c.status) << id.toStdString();
        // Exactly one request, so a failed call is not repeated on its own.
        EXPECT_EQ(fake_->callCount(QStringLiteral("/reclassificacao"), id), 1);
        QStringList situacoes, pendentes;
        // The log is not emptied between cases, so the rows are picked by document.
        for (const Linha& l : log())
            if (l.chave == id) {
                situacoes << l.situacao;
                pendentes << l.resolve;
                EXPECT_EQ(l.identificador, QStringLiteral("INCLUSÃO"));
                // Even failed calls keep the full document that was sent.
                EXPECT_EQ(l.envio, QString::fromUtf8(sys::json::write(documento(id))));
            }
        EXPECT_EQ(situacoes, c.situacoes) << id.toStdString();
        EXPECT_EQ(pendentes, c.pendentes) << id.toStdString();
    }
    // The "ERRO" answer: its first row keeps the answer, the second the error document.
    std::vector<Linha> erro;
    for (const Linha& l : log())
        if (l.chave == QLatin1String("2"))
            erro.push_back(l);
    // ASSERT stops the test here, since the next lines index both rows.
    ASSERT_EQ(erro.size(), 2u);
    EXPECT_EQ(erro[0].retorno, QStringLiteral(R"({"status":"ERRO","message":"Documento recusado: 2"})"));
    EXPECT_EQ(erro[1].retorno, MontarJsonErro(QStringLiteral("Documento recusado: 2")));
    // The answer without status is kept as the call's answer, the failure as its message.
    for (const Linha& l : log())
        if (l.chave == QLatin1String("6")) {
            EXPECT_EQ(l.retorno, QStringLiteral(R"({"message":"recebido"})"));
            EXPECT_TRUE(l.mensagem.startsWith(QStringLiteral("Atenção Json fora do padrão")));
        }
}

// Two accepted documents that differ only in the last argument: with N the result is cut down to
// the status "OK", with S the answer's JSON comes back whole.
TEST_F(WebhookLog, MensagemIsReadAsMessageAndAnswersComeWholeWithoutN)
{
    EXPECT_EQ(enviar(QStringLiteral("31")), QStringLiteral("OK"));
    EXPECT_EQ(enviar(QStringLiteral("32"), QStringLiteral("I"), nullptr, QStringLiteral("S")),
              QStringLiteral(R"({"status":"OK","message":"Documento recebido"})"));
}

// The URL was registered with a final slash and the service name has none, so a plain join is
// correct only if exactly one slash remains between them.
TEST_F(WebhookLog, DeleteSendsTheBodyUnderItsLabelAndOneSlashBeforeThePath)
{
    EXPECT_EQ(enviar(QStringLiteral("41"), QStringLiteral("D")), QStringLiteral("OK"));
    const auto pedidos = fake_->requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].method, QStringLiteral("DELETE"));
    EXPECT_EQ(pedidos[0].path, QStringLiteral("/reclassificacao")); // the URL's final "/" dropped
    // Compared byte by byte. A DELETE carries the same body as an insertion, and documento() still
    // writes insert in it.
    EXPECT_EQ(pedidos[0].body, sys::json::write(documento(QStringLiteral("41"))));
    EXPECT_TRUE(pedidos[0].contentType.startsWith(QStringLiteral("application/json")));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].identificador, QStringLiteral("EXCLUSÃO"));
}

// With no method there is no request and so no answer, and the missing status and message are
// reported as a format failure. Each letter still leaves a log row under its own label.
TEST_F(WebhookLog, LettersWithoutAMethodSendNothingAndFailTheFormatCheck)
{
    for (const QString& letra : {QStringLiteral("G"), QStringLiteral("P")}) {
        const QString resultado = enviar(QStringLiteral("51"), letra);
        EXPECT_TRUE(resultado.startsWith(QStringLiteral("raised: Atenção Json fora do padrão"))) << resultado.toStdString();
    }
    EXPECT_TRUE(fake_->requests().empty());
    const auto linhas = log();
    // Both calls use document 51, so the rows are told apart by their order: G first, then P.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].identificador, QStringLiteral("CONSULTA"));
    EXPECT_EQ(linhas[1].identificador, QStringLiteral("PATCH"));
    EXPECT_EQ(linhas[0].situacao, QStringLiteral("Integração Pendente (Cliente)"));
    EXPECT_EQ(linhas[0].retorno, MontarJsonErro(QStringLiteral("Atenção Json fora do padrão esperado pelo Brevanto ERP! "
                                                               "Campos esperados: status e message, por favor verifique!")));
}

// Here the error comes back as a JSON document and not as an exception, unlike the failures that
// happen once a request is attempted.
TEST_F(WebhookLog, NoAddressAnswersTheErrorDocumentAndSendsAndLogsNothing)
{
    registrar(QString());
    EXPECT_EQ(enviar(QStringLiteral("61")), MontarJsonErro(QStringLiteral("URL API não informado.")));
    TConexao conexao;
    // An arbitrary value that must come back untouched, since no HTTP exchange took place.
    int status = 7;
    EXPECT_EQ(conexao.RequestJson(QStringLiteral("Webhooks"), QStringLiteral("I"), kServico, QStringLiteral("62"),
                                  documento(QStringLiteral("62")), status, QStringLiteral("I"), QStringLiteral("N")),
              MontarJsonErro(QStringLiteral("URL API não informado."))); // the API is read by its whole name
    EXPECT_EQ(status, 7);
    EXPECT_TRUE(fake_->requests().empty());
    EXPECT_TRUE(log().empty());
}

TEST_F(WebhookLog, RefusedConnectionIsLoggedAsTheServerOffline)
{
    // Points the API to a port where nobody listens. The fake keeps running but is not reached.
    registrar(QStringLiteral("http://127.0.0.1:%1/").arg(peers::closedPort()));
    const QString resultado = enviar(QStringLiteral("71"));
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("raised: "))) << resultado.toStdString();
    EXPECT_TRUE(resultado.contains(QStringLiteral("recusada"))) << resultado.toStdString();
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    // A refused connection has a situation of its own, apart from the "Cliente" one that a dropped
    // or stalled connection gets. The row is pending all the same.
    EXPECT_EQ(linhas[0].situacao, QStringLiteral("Conexão Recusada (Servidor não está online)"));
    EXPECT_EQ(linhas[0].resolve, QStringLiteral("1"));
    // The resource's last message tells this case too: "Não Houve Integração", where an HTTP 500
    // leaves "Integração com pendências".
    EXPECT_EQ(tests::queryValue(QStringLiteral("select ultima_mensagem from talmo_mat.integracao_recurso "
                                               "where id_integracao_recurso = 10")),
              QStringLiteral("Não Houve Integração"));
}

// The client gives up after 1 s, the fake stalls for 3 s and the limit checked is 2.5 s. Passing
// therefore means that the call ended by its own timeout and did not wait for the fake.
TEST_F(WebhookLog, StalledServerTimesOutWithinTheSettingAndTheCallIsPending)
{
    fake_->setAnswers(QStringLiteral("/reclassificacao"), QStringLiteral("81"), {WebhookAnswer::Stall});
    QElapsedTimer relogio;
    relogio.start();
    const QString resultado = enviar(QStringLiteral("81"));
    EXPECT_LT(relogio.elapsed(), 2500);
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("raised: "))) << resultado.toStdString();
    EXPECT_TRUE(resultado.contains(QStringLiteral("tempo de resposta esgotado após 1 s"))) << resultado.toStdString();
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, QStringLiteral("Integração Pendente (Cliente)"));
    // The timeout text is also kept in the row as the call's answer, although the server sent
    // none.
    EXPECT_TRUE(linhas[0].retorno.contains(QStringLiteral("tempo de resposta esgotado")));
}

// Takes three paths on which credentials could leak into a text: a server that echoes them, a
// refused login and a failed connection. Then it searches the log that all three left behind.
TEST_F(WebhookLog, NoPasswordInAnyResultErrorOrLogRow)
{
    // The fake echoes the credentials in its error text; a wrong password makes it answer 401.
    fake_->setAnswers(QStringLiteral("/reclassificacao"), QStringLiteral("91"), {WebhookAnswer::EchoCredentials});
    const QString eco = enviar(QStringLiteral("91"));
    EXPECT_FALSE(eco.contains(kSenhaWebhook)) << eco.toStdString();
    EXPECT_TRUE(eco.contains(QStringLiteral("***"))) << eco.toStdString();
    // The form the credentials take in an HTTP Basic header. It gives the password away just as
    // well, so it is searched for too.
    const QByteArray base64 = (kUsuarioWebhook + u':' + kSenhaWebhook).toUtf8().toBase64();
    EXPECT_FALSE(eco.contains(QString::fromLatin1(base64)));

    // From here the stored password differs from the fake's. The 401 body comes back as the result
    // and is not raised.
    registrar(fake_->address(), QStringLiteral("senha-errada-1"));
    const QString recusado = enviar(QStringLiteral("92"));
    EXPECT_EQ(recusado, QStringLiteral(R"({"status":"Erro","message":"Credenciais inválidas"})"));
    // registrar() without a password puts the real one back, so the connection error is produced
    // while the true secret is in use.
    registrar(QStringLiteral("http://127.0.0.1:%1/").arg(peers::closedPort()));
    EXPECT_FALSE(enviar(QStringLiteral("93")).contains(kSenhaWebhook));

    // concat skips NULL columns, whereas || would turn the whole text into NULL and hide the row
    // from the search. strpos looks for the literal text, so no character of the password acts as
    // a wildcard.
    EXPECT_EQ(tests::queryValue(QStringLiteral(
                  "select count(*) from talmo_mat.integracao_log l "
                  "where strpos(concat(l.json_envio, l.json_retorno, l.mensagem_retorno, l.identificador, l.situacao), '%1') > 0 "
                  "or strpos(concat(l.json_envio, l.json_retorno, l.mensagem_retorno), '%2') > 0")
                                    .arg(kSenhaWebhook, QString::fromLatin1(base64))),
              QStringLiteral("0"));
    // Three rows, one per call, show that the zero above was not counted over an empty log.
    EXPECT_EQ(log().size(), 3u);
}

// Each new call for the same document and label takes over the earlier pending row, even when the
// new call fails as well. A chain results that ends in the last call.
TEST_F(WebhookLog, LaterCallsResolveTheEarlierPendingOnesOfTheDocument)
{
    // The answers are used up in order: two calls fail with HTTP 500 and the third is accepted.
    fake_->setAnswers(QStringLiteral("/reclassificacao"), QStringLiteral("100"),
                      {WebhookAnswer::ServerError, WebhookAnswer::ServerError, WebhookAnswer::Ok});
    // Joins the pointer and the last message with a bar, so that one comparison covers both.
    const auto ponteiro = [] {
        return tests::queryValue(QStringLiteral("select ponteiro_integracao || '|' || ultima_mensagem "
                                                "from talmo_mat.integracao_recurso where id_integracao_recurso = 10"));
    };
    EXPECT_EQ(enviar(QStringLiteral("100")), QStringLiteral("HTTP 500 (erro interno do servidor)"));
    // The first call resolved nothing: the pointer moved.
    const QString primeiro = ponteiro();
    // Before the bar there must be a date that lerPonteiro can read, after it the message.
    EXPECT_TRUE(lerPonteiro(primeiro.section(u'|', 0, 0)).isValid()) << primeiro.toStdString();
    EXPECT_EQ(primeiro.section(u'|', 1), QStringLiteral("Integração com pendências"));
    // Recognizable values that no call would write, so any later change to the pointer or the
    // message shows.
    tests::execSql(QStringLiteral("update talmo_mat.integracao_recurso set ponteiro_integracao = '01/01/2000 00:00:00', "
                                  "ultima_mensagem = 'antes' where id_integracao_recurso = 10"));
    EXPECT_EQ(enviar(QStringLiteral("100")), QStringLiteral("HTTP 500 (erro interno do servidor)"));
    EXPECT_EQ(enviar(QStringLiteral("100")), QStringLiteral("OK"));
    // Both later calls resolved a row: the pointer stayed.
    EXPECT_EQ(ponteiro(), QStringLiteral("01/01/2000 00:00:00|antes"));

    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 3u);
    // Row 1 is settled by row 2, and row 2, itself a failure, by row 3. Row 3 was accepted and has
    // nothing to be settled, so its resolvidoPor stays empty.
    EXPECT_EQ(linhas[0].resolve, QStringLiteral("0"));
    EXPECT_EQ(linhas[0].resolvidoPor, linhas[1].id);
    EXPECT_EQ(linhas[1].resolve, QStringLiteral("0"));
    EXPECT_EQ(linhas[1].resolvidoPor, linhas[2].id);
    EXPECT_EQ(linhas[2].resolve, QStringLiteral("0"));
    EXPECT_EQ(linhas[2].resolvidoPor, QString());
    EXPECT_EQ(linhas[2].situacao, QStringLiteral("Integração Concluida"));

    // Another document and another label are not resolved by it.
    fake_->setAnswers(QStringLiteral("/reclassificacao"), QStringLiteral("101"), {WebhookAnswer::ServerError});
    enviar(QStringLiteral("101"));
    enviar(QStringLiteral("101"), QStringLiteral("U"));
    enviar(QStringLiteral("102"));
    const auto depois = log();
    ASSERT_EQ(depois.size(), 6u);
    // Index 3 is the first row of document 101. Neither the U call for the same document nor the
    // call for document 102 may settle it.
    EXPECT_EQ(depois[3].resolve, QStringLiteral("1"));
}

// Settling the earlier row and inserting the new one must succeed or fail together. Otherwise a
// refused insert would leave the old row marked as settled by a row that does not exist.
TEST_F(WebhookLog, AnInsertRefusedLeavesNoRowResolved)
{
    // The pending row goes in before the trigger exists, or it would be refused itself. The
    // trigger's condition limits the refusal to document 110.
    tests::execSql(QStringLiteral(
        "insert into talmo_mat.integracao_log (id_integracao_log, id_integracao_recurso, identificador, chave, situacao, "
        "resolve_integracao) values (nextval('talmo_mat.sq_integracao_log'), 10, 'INCLUSÃO', '110', 'x', 1); "
        "create function talmo_mat.recusa_log_teste() returns trigger language plpgsql as "
        "$$ begin raise exception 'log recusado'; end $$; "
        "create trigger tg_recusa_log_teste before insert on talmo_mat.integracao_log for each row "
        "when (new.chave = '110') execute function talmo_mat.recusa_log_teste()"));
    try {
        enviar(QStringLiteral("110"));
        // Records the failure without leaving the test, so the trigger is still dropped below.
        ADD_FAILURE() << "the refused insert was not raised";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("log recusado")));
    }
    // The trigger and its function would outlive the test and make the next run's create fail. The
    // trigger goes first because it depends on the function.
    tests::execSql(QStringLiteral("drop trigger tg_recusa_log_teste on talmo_mat.integracao_log; "
                                  "drop function talmo_mat.recusa_log_teste()"));
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    // Still pending and with no resolver, exactly as it was inserted.
    EXPECT_EQ(linhas[0].resolve, QStringLiteral("1"));
    EXPECT_EQ(linhas[0].resolvidoPor, QString());
}

// The log row must be written outside the caller's transaction. The request has already gone out,
// and a rollback in the caller cannot call it back.
TEST_F(WebhookLog, TheCallersRollbackKeepsTheLogRow)
{
    database_->startTransaction();
    EXPECT_EQ(enviar(QStringLiteral("120")), QStringLiteral("OK"));
    database_->rollback();
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(WebhookLog, AnotherStationsPendingRowIsResolvedOnceItCommits)
{
    // Another station is writing a pending row of the same document and holds the resource: this call's
    // log waits for it and resolves its row.
    db::Connection outra(tests::conninfo());
    // The transaction stays open, so its row cannot be seen by others yet, and the for update lock
    // keeps the resource's row held until the commit.
    outra.execScript(QStringLiteral(
        "begin; select 1 from talmo_mat.integracao_recurso where id_integracao_recurso = 10 for update; "
        "insert into talmo_mat.integracao_log (id_integracao_log, id_integracao_recurso, identificador, chave, situacao, "
        "resolve_integracao) values (nextval('talmo_mat.sq_integracao_log'), 10, 'INCLUSÃO', '130', 'x', 1)"));
    // Commits after 400 ms from another thread, because enviar() blocks this one while it waits
    // for the lock. The main thread does not touch outra until the join.
    std::thread estacao([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.execScript(QStringLiteral("commit"));
    });
    fake_->setAnswers(QStringLiteral("/reclassificacao"), QStringLiteral("130"), {WebhookAnswer::ServerError});
    const QString resultado = enviar(QStringLiteral("130"));
    estacao.join();
    EXPECT_EQ(resultado, QStringLiteral("HTTP 500 (erro interno do servidor)"));
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 2u);
    // The other station took its id from the sequence first, so its row comes first. It is settled
    // by this call's row, which stays pending because its own answer was an HTTP 500.
    EXPECT_EQ(linhas[0].resolve, QStringLiteral("0"));
    EXPECT_EQ(linhas[0].resolvidoPor, linhas[1].id);
    EXPECT_EQ(linhas[1].resolve, QStringLiteral("1"));
}

TEST_F(Webhook, ResourceTestsAndNames)
{
    TConexao conexao;
    // The API is found by part of its name and the resource by its whole name, both without regard
    // to case.
    EXPECT_TRUE(conexao.RecursoHabilitado(QStringLiteral("Webhooks"), QStringLiteral("RECLASSIFICACAO")));
    EXPECT_TRUE(conexao.RecursoHabilitado(QStringLiteral("brevantowebhooks"), QStringLiteral("reclassificacao")));
    // A percent sign is taken as a plain character. As a wildcard it would match any API.
    EXPECT_FALSE(conexao.RecursoHabilitado(QStringLiteral("%"), QStringLiteral("Reclassificacao")));
    EXPECT_FALSE(conexao.RecursoHabilitado(QStringLiteral("Brevanto_Webhooks"), QStringLiteral("Reclassificacao")));
    EXPECT_FALSE(conexao.RecursoHabilitado(QStringLiteral("OutraApi"), QStringLiteral("Outro"))); // no address
    EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("Webhooks"), QStringLiteral("Reclassificacao")), kServico);
    // A resource that is not registered gives back the name that was asked for, so callers always
    // have something to use.
    EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("Webhooks"), QStringLiteral("Estoque")), QStringLiteral("Estoque"));
    // Returns the name as it is registered, not as the caller spelled it.
    EXPECT_EQ(conexao.RetornaNomeRecurso(QStringLiteral("Webhooks"), QStringLiteral("RECLASSIFICACAO")),
              QStringLiteral("Reclassificacao"));
    EXPECT_EQ(conexao.RetornaNomeRecurso(QStringLiteral("Webhooks"), QStringLiteral("estoque")), QStringLiteral("estoque"));
    EXPECT_EQ(TConexao::RetornaOperacao(QStringLiteral("D")), QStringLiteral("delete"));
    // The id keeps its text as a number: 12.50 is written with its final zero and without quotes.
    EXPECT_EQ(sys::json::write(TConexao::RetornaHeadJson(QStringLiteral("Reclassificacao"), QStringLiteral("insert"),
                                                          QStringLiteral("12.50"))),
              QByteArray(R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":12.50})"));
    // Digits followed by a letter are refused as a whole; the leading 12 is not taken by itself.
    EXPECT_THROW(TConexao::RetornaHeadJson(QStringLiteral("R"), QStringLiteral("insert"), QStringLiteral("12a")),
                 std::invalid_argument);
}

TEST_F(Webhook, TheConnectionRunsWithTheApplicationRole)
{
    TConexao conexao;
    db::Connection& c = conexao.Conexao().connection();
    // current_user is the role in effect, which SET ROLE changes, while session_user would show
    // the login role.
    EXPECT_EQ(c.exec(QStringLiteral("select current_user::text")).value(0, 0).toString(), QStringLiteral("talmo_user"));
}
