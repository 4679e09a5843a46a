// The reclassification webhook over the demo's four documents and the fake webhook service: the body each
// type sends, when nothing is sent, what the answers give back and leave in the log.
#include "integrations/registry/registro_integracoes.h"
#include "integrations/webhooks/reclassificacao.h"
#include "integrations/webhooks/tconexao.h"
#include "platform/db/database.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_webhook_service.h"
#include <QFile>
#include <gtest/gtest.h>

namespace reclassificacaotest {

using namespace integrations;
using WebhookAnswer = peers::FakeWebhookService::Answer;

// Credentials given to the fake's constructor and written by registrar() into the API's row. The
// two sides have to agree, so both take them from here.
const QString kUsuario = QStringLiteral("brevanto.reclass");
const QString kSenha = QStringLiteral("Senh@-Reclass");
// Holds the leading slash, as the fake registers and reports paths. RequestJson takes the service
// name without it, hence the mid(1) where it is called directly.
const QString kCaminho = QStringLiteral("/reclassificacao");

// The demo documents are loaded once for the suite and stay in the database between tests. The
// fake, the API's registration, the log and the send records are renewed for each test, so a test
// that adds documents must use ids of its own.
class Reclassificacao : public integrationstest::DataBaseSuite {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base class's one of the same name, so the base setup runs
        // only because it is called here.
        DataBaseSuite::SetUpTestSuite();
        // the demo's documents, as the demo database holds them (its dates not moved)
        integrationstest::carregarDemo("410_integracao_reclassificacao.sql",
                                       QStringLiteral("SELECT count(*) FROM talmo_pcp.tabela_pcp WHERE id_tabela_pcp = 4101"));
    }
    void SetUp() override
    {
        // The send records are emptied along with the rest: one left as "enviado, sem resposta"
        // would make the next post of that document start with a GET and upset the request counts.
        ajustes_.escrever();
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_registro_envio"));
        fake_ = std::make_unique<peers::FakeWebhookService>(kUsuario, kSenha);
        fake_->addPath(kCaminho);
        // Must outlast the client's wait for an answer. With a shorter stall, WebhookAnswer::Stall
        // would reach the client as a late but ordinary answer.
        fake_->setStall(std::chrono::milliseconds(3000));
        // Needs the fake already running, since its address goes into the URL. The final slash is
        // deliberate input: the request must still arrive at kCaminho with a single slash.
        registrar(fake_->address() + u'/');
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_log"));
    }
    void TearDown() override { fake_.reset(); }

    // Replaces the API under the fixed id 4101, so it can be called again within a test. A null
    // url is stored as SQL NULL, while an empty one would be stored as an empty string. With
    // recurso false the API is left without its resource.
    static void registrar(const QString& url, bool recurso = true)
    {
        // The log and the resource go before the API, so no row is left pointing to a deleted one.
        // The whole log is emptied, not just this resource's rows.
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_log;"
                                      "DELETE FROM talmo_mat.integracao_recurso WHERE id_integracao_api = 4101;"
                                      "DELETE FROM talmo_mat.integracao_api WHERE id_integracao_api = 4101;"
                                      "INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
                                      " VALUES (4101, 'BrevantoWebhooks', %1, '%2', '%3')")
                           .arg(url.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + url + QLatin1Char('\''), kUsuario, kSenha));
        if (recurso)
            tests::execSql(QStringLiteral("INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,"
                                          " nome_recurso, stored_procedure) VALUES (4101, 4101, 'Reclassificacao', 'reclassificacao')"));
    }
    // A new module for each call, so whatever one post passes on to the next goes through the
    // database or the fake, not through the object.
    static QString post(const QString& id, const QString& tipo, const QString& operacao = QStringLiteral("I"))
    {
        TReclassificacao modulo;
        return modulo.Post_Reclassificacao(id, operacao, tipo, QStringLiteral("N"));
    }
    // The column name is pasted into the SQL, so pass only literals. Ordering by id gives the rows
    // in the order their ids were taken, which lets tests compare whole lists.
    static QStringList log(const char* coluna)
    {
        return tests::queryColumn(QStringLiteral("SELECT %1 FROM talmo_mat.integracao_log ORDER BY id_integracao_log").arg(QLatin1String(coluna)));
    }
    // The last request's body, or an empty array when nothing was sent, so a comparison fails
    // instead of reading the back of an empty list.
    QByteArray corpo() const
    {
        const auto pedidos = fake_->requests();
        return pedidos.empty() ? QByteArray() : pedidos.back().body;
    }

    integrationstest::AjustesInstalacao ajustes_;
    std::unique_ptr<peers::FakeWebhookService> fake_;
};

// The expected body is put together as text rather than with the JSON writer, so the tests compare
// member order, spacing and number format byte by byte: 22.850 and 4.000 must keep their final
// zeros. The id goes in without quotes, as a number.
QByteArray documento(const char* id, const char* dados)
{
    return QByteArray(R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":)") + id + R"(,"dados":)" + dados + "}";
}

TEST_F(Reclassificacao, EachTypeSendsItsDocumentGroupedWithoutTheItemsKeepingTheirCode)
{
    // The id serves twice: as the argument of the post and as id_integracao in the expected body.
    struct Caso {
        const char* tipo;
        const char* id;
        const char* dados;
    };
    // Adjacent raw strings join with nothing between them, so each dados is one unbroken line of
    // JSON. In the OP case, product 4101 becomes 4102 within warehouse 7, and the three batches
    // give one item with quantity 3 and weight 22.850.
    const std::vector<Caso> casos{
        // three batches of the hindquarters summed; the carcass item keeping its code left out
        {"OP", "4101",
         R"({"codigo_empresa":1,"data":"2026-11-02 07:30:00","documento":"OP4101","itens":[)"
         R"({"codigo_produto_origem":"4101","codigo_almoxarifado_origem":7,"id_endereco_origem":" ","codigo_produto_destino":"4102","codigo_almoxarifado_destino":7,"id_endereco_destino":" ","quantidade":3,"peso":22.850}]})"},
        // the box's children by warehouse; a zero quantity counts 1, maminha does not count quantities, the
        // kit counts its composition; the weights exactly as stored
        {"NF", "4102",
         R"({"codigo_empresa":1,"data":"2026-11-03 08:00:00","documento":"NE4102","itens":[)"
         R"({"codigo_produto_origem":"4103","codigo_almoxarifado_origem":3,"id_endereco_origem":" ","codigo_produto_destino":"4104","codigo_almoxarifado_destino":3,"id_endereco_destino":" ","quantidade":4.000,"peso":12.345},)"
         R"({"codigo_produto_origem":"4103","codigo_almoxarifado_origem":4,"id_endereco_origem":" ","codigo_produto_destino":"4104","codigo_almoxarifado_destino":4,"id_endereco_destino":" ","quantidade":1,"peso":1234567.891},)"
         R"({"codigo_produto_origem":"4103","codigo_almoxarifado_origem":3,"id_endereco_origem":" ","codigo_produto_destino":"4105","codigo_almoxarifado_destino":3,"id_endereco_destino":" ","quantidade":1,"peso":8.000},)"
         R"({"codigo_produto_origem":"4103","codigo_almoxarifado_origem":3,"id_endereco_origem":" ","codigo_produto_destino":"4106","codigo_almoxarifado_destino":3,"id_endereco_destino":" ","quantidade":3.500,"peso":2.500}]})"},
        // two orders: the head is the earlier order; the items are both orders' boxes, the box of the
        // reclassified ribs left out
        {"FAT", "4151",
         R"({"codigo_empresa":1,"data":"2026-11-04 09:00:00","documento":"ROM4151","itens":[)"
         R"({"codigo_produto_origem":"4108","codigo_almoxarifado_origem":5,"id_endereco_origem":" ","codigo_produto_destino":"4107","codigo_almoxarifado_destino":5,"id_endereco_destino":" ","quantidade":3,"peso":50.000}]})"},
        // the chuck's three weighings moved out; the shoulder's entry and the weighing without a secondary
        // quantity left out
        {"EP", "4105",
         R"({"codigo_empresa":1,"data":"2026-11-06 06:15:00","documento":"EP4105","itens":[)"
         R"({"codigo_produto_origem":"4110","codigo_almoxarifado_origem":9,"id_endereco_origem":" ","codigo_produto_destino":"4109","codigo_almoxarifado_destino":9,"id_endereco_destino":" ","quantidade":3,"peso":19.000}]})"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // Without this the size check below would count the earlier types' requests too.
        fake_->clearRequests();
        EXPECT_EQ(post(QString::fromLatin1(c.id), QString::fromLatin1(c.tipo)), QStringLiteral("OK"));
        // ASSERT, not EXPECT: the next lines index the first request and must not run on an empty
        // list.
        ASSERT_EQ(fake_->requests().size(), 1u);
        EXPECT_EQ(fake_->requests()[0].method, QStringLiteral("POST"));
        EXPECT_EQ(fake_->requests()[0].path, kCaminho);
        EXPECT_EQ(corpo(), documento(c.id, c.dados));
    }
    // a type's branch reads only its own document
    fake_->clearRequests();
    // 4101 is an OP document and not an EP one. XX is no known type, although shipment 4151
    // exists. Both end in "OK" with no request, so "OK" alone does not prove that something was
    // sent.
    EXPECT_EQ(post(QStringLiteral("4101"), QStringLiteral("EP")), QStringLiteral("OK"));
    EXPECT_EQ(post(QStringLiteral("4151"), QStringLiteral("XX")), QStringLiteral("OK"));
    EXPECT_TRUE(fake_->requests().empty());
}

// Each of the four cases ends as a silent skip: the result is "OK", with no request and no log row
// to tell it from a real sending.
TEST_F(Reclassificacao, NothingIsSentWithoutTheResourceOrTheAddressOrTheDocument)
{
    struct Caso {
        const char* nome;
        QString url;
        bool recurso;
        QString id;
    };
    // In the last case ROM4151 is the document text of shipment 4151, not its id, and it must not
    // be taken for 4151. The null QString of the second case becomes a NULL url in registrar().
    const std::vector<Caso> casos{
        {"no resource", fake_->address() + u'/', false, QStringLiteral("4151")},
        {"API without URL", QString(), true, QStringLiteral("4151")},
        {"no such shipment", fake_->address() + u'/', true, QStringLiteral("999999")},
        {"id not a number", fake_->address() + u'/', true, QStringLiteral("ROM4151")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Overrides the registration made by SetUp and empties the log, so the checks below
        // concern this case alone.
        registrar(c.url, c.recurso);
        EXPECT_EQ(post(c.id, QStringLiteral("FAT")), QStringLiteral("OK"));
        EXPECT_TRUE(fake_->requests().empty());
        EXPECT_TRUE(log("id_integracao_log").isEmpty());
    }
}

// Unlike a missing document, which gives "OK", a document that exists but has nothing reclassified
// comes back as a message with its id.
TEST_F(Reclassificacao, ADocumentWhoseItemsAllKeepTheirCodeIsRefusedUnsent)
{
    // Document 4190 belongs to this test. Its item and its production order both carry product
    // 4101, so no code changes. The rows are not removed at the end, so they are deleted first,
    // dependents before the rows they point to, and a second run does not collide with them.
    tests::execSql(QStringLiteral(
        "DELETE FROM talmo_pcp.lote_entrada WHERE id_lote_entrada = 4190;"
        "DELETE FROM talmo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 4190;"
        "DELETE FROM talmo_pcp.ordem_producao WHERE id_ordem_producao = 4190;"
        "DELETE FROM talmo_pcp.tabela_pcp WHERE id_tabela_pcp = 4190;"
        "INSERT INTO talmo_pcp.tabela_pcp VALUES (4190, 1, 'C', TIMESTAMP '2026-11-09 08:00:00');"
        "INSERT INTO talmo_pcp.ordem_producao VALUES (4190, 4190, 4101);"
        "INSERT INTO talmo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (4190, 4190, 4101);"
        "INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, id_item_tabela_pcp, peso, codigo_almoxarifado, id_ordem_producao)"
        " VALUES (4190, 4190, 3, 7, 4190)"));
    EXPECT_EQ(post(QStringLiteral("4190"), QStringLiteral("OP")),
              QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: 4190"));
    EXPECT_TRUE(fake_->requests().empty());
    EXPECT_TRUE(log("id_integracao_log").isEmpty());
}

// The deletion is told by the body's operacao and by the log label, while the HTTP method stays
// POST.
TEST_F(Reclassificacao, TheDeleteLetterPostsADeleteDocumentLoggedAsExclusion)
{
    EXPECT_EQ(post(QStringLiteral("4151"), QStringLiteral("FAT"), QStringLiteral("D")), QStringLiteral("OK"));
    ASSERT_EQ(fake_->requests().size(), 1u);
    EXPECT_EQ(fake_->requests()[0].method, QStringLiteral("POST"));
    // Only the head is compared. The comma after 4151 shows that the id is a bare number and that
    // more members follow.
    EXPECT_TRUE(corpo().startsWith(R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":4151,)")) << corpo().constData();
    EXPECT_EQ(log("identificador"), QStringList{QStringLiteral("EXCLUSÃO")});
    EXPECT_EQ(log("chave"), QStringList{QStringLiteral("4151")});
}

// The module returns these failures as its result string; none of them leaves the call as an
// exception.
TEST_F(Reclassificacao, TheServicesFailuresComeBackAsTheResult)
{
    struct Caso {
        WebhookAnswer resposta;
        QString resultado; // exact, or contained when it starts with "~"
        QStringList situacoes;
    };
    const QString pendenteCliente = QStringLiteral("Integração Pendente (Cliente)");
    // The refusal leaves two log rows: the exchange itself concluded, then the refusal pending on
    // the client's side. The other two leave one each. Stall stays last because it leaves the
    // sending without an answer, and a later post of 4151 would begin with a GET.
    const std::vector<Caso> casos{
        {WebhookAnswer::Erro, QStringLiteral("Documento recusado: 4151"),
         {QStringLiteral("Integração Concluida"), pendenteCliente}},
        {WebhookAnswer::ServerError, QStringLiteral("HTTP 500 (erro interno do servidor)"), {QStringLiteral("Integração Pendente (Servidor)")}},
        {WebhookAnswer::Stall, QStringLiteral("~tempo de resposta esgotado"), {pendenteCliente}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado.toStdString());
        // All cases use document 4151 and log() reads the whole table, so earlier rows would mix
        // into this case's list.
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_log"));
        fake_->setAnswers(kCaminho, QStringLiteral("4151"), {c.resposta});
        const QString resultado = post(QStringLiteral("4151"), QStringLiteral("FAT"));
        if (c.resultado.startsWith(u'~'))
            EXPECT_TRUE(resultado.contains(c.resultado.mid(1))) << resultado.toStdString();
        else
            EXPECT_EQ(resultado, c.resultado);
        EXPECT_EQ(log("situacao"), c.situacoes);
    }
}

// The key joins the operation and the id, as in 'insert/4151', so this finds the records of
// insertions only.
QString registroWebhook(const QString& id)
{
    return tests::queryValue(QStringLiteral("SELECT situacao FROM talmo_mat.integracao_registro_envio "
                                            "WHERE servico = 'Webhook Reclassificacao' AND chave = 'insert/%1'")
                                 .arg(id));
}

// When the answer is lost the sender cannot know whether the document arrived. The next post
// therefore asks with a GET, and sends again only if the endpoint does not have it.
TEST_F(Reclassificacao, ALostAnswerIsAskedAfterBeforeTheDocumentGoesAgain)
{
    // Shorter than in SetUp to save time, but still longer than the client waits, as the "parado"
    // case needs.
    fake_->setStall(std::chrono::milliseconds(2500));
    const struct {
        const char* nome;
        WebhookAnswer perdida;
    } casos[] = {{"queda", WebhookAnswer::Drop}, {"parado", WebhookAnswer::Stall}, {"malformada", WebhookAnswer::Malformed}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case sends document 4151 again, so both memories of it must go: the fake's
        // received documents here and the send record just below. Otherwise received() would not
        // start from zero.
        fake_->forget();
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_registro_envio"));
        fake_->setAnswers(kCaminho, QStringLiteral("4151"), {c.perdida, WebhookAnswer::Ok});
        EXPECT_NE(post(QStringLiteral("4151"), QStringLiteral("FAT")), QLatin1String("OK"));
        // The client saw a failure, yet the endpoint did take the document: the record stays open
        // while received() is already 1.
        EXPECT_EQ(registroWebhook(QStringLiteral("4151")), QStringLiteral("enviado, sem resposta"));
        EXPECT_EQ(fake_->received(kCaminho), 1);

        fake_->clearRequests();
        // The GET finds the document there, so the post ends in "OK" and the record is closed as
        // "conciliado", without a second sending.
        EXPECT_EQ(post(QStringLiteral("4151"), QStringLiteral("FAT")), QLatin1String("OK"));
        // One question, no second document.
        ASSERT_EQ(fake_->requests().size(), 1u);
        EXPECT_EQ(fake_->requests().front().method, QStringLiteral("GET"));
        EXPECT_EQ(fake_->received(kCaminho), 1);
        EXPECT_EQ(registroWebhook(QStringLiteral("4151")), QStringLiteral("conciliado"));
    }
    // Lost before the endpoint took it: the question says so and the document goes, once.
    fake_->forget();
    // Puts the record back to unanswered while the fake no longer holds the document, which is the
    // state left by a request lost on its way.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_registro_envio SET situacao = 'enviado, sem resposta'"));
    fake_->clearRequests();
    EXPECT_EQ(post(QStringLiteral("4151"), QStringLiteral("FAT")), QLatin1String("OK"));
    ASSERT_EQ(fake_->requests().size(), 2u);
    EXPECT_EQ(fake_->requests().at(0).method, QStringLiteral("GET"));
    EXPECT_EQ(fake_->requests().at(1).method, QStringLiteral("POST"));
    EXPECT_EQ(fake_->received(kCaminho), 1);
    // Here the document's own POST was answered, hence "respondido" and not the "conciliado" of a
    // record settled by the question.
    EXPECT_EQ(registroWebhook(QStringLiteral("4151")), QStringLiteral("respondido"));
}

// Goes straight to RequestJson, since the module builds its own bodies and could not send these
// malformed ones.
TEST_F(Reclassificacao, TheEndpointRefusesWhatItCannotTake)
{
    integrations::TConexao conexao;
    // Gives "status text" in one string, whether the text was returned or raised as
    // FalhaIntegracao, so each case needs a single comparison. Any other exception still fails the
    // test.
    const auto enviar = [&](const QByteArray& corpo) {
        int status = 0;
        QString resultado;
        try {
            resultado = conexao.RequestJson(QStringLiteral("BrevantoWebhooks"), QStringLiteral("I"), kCaminho.mid(1),
                                            QStringLiteral("1"), sys::json::parse(corpo), status, QStringLiteral("I"),
                                            QStringLiteral("S"));
        } catch (const integrations::FalhaIntegracao& e) {
            resultado = e.mensagem();
        }
        return QString::number(status) + u' ' + resultado;
    };
    // The order matters for the last two: the same body is accepted once with 200 and then refused
    // as a repeat with 409. The fourth case differs from a valid body only in the quotes around
    // the id.
    const struct {
        const char* corpo;
        const char* resposta;
    } casos[] = {
        {"{}", "400 {\"status\":\"Erro\",\"message\":\"Membro obrigatório ausente: documento\"}"},
        {R"({"documento":"Reclassificacao","operacao":"insert"})",
         "400 {\"status\":\"Erro\",\"message\":\"Membro obrigatório ausente: id_integracao\"}"},
        {R"({"documento":"Reclassificacao","operacao":"apagar","id_integracao":1})",
         "400 {\"status\":\"Erro\",\"message\":\"operacao deve ser insert, update ou delete\"}"},
        {R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":"1"})",
         "400 {\"status\":\"Erro\",\"message\":\"id_integracao deve ser um número\"}"},
        {R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":7})",
         "200 {\"status\":\"OK\",\"message\":\"Documento recebido\"}"},
        {R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":7})",
         "409 {\"status\":\"Erro\",\"message\":\"Documento já recebido: Reclassificacao insert 7\"}"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(enviar(c.corpo), QString::fromUtf8(c.resposta)) << c.corpo;
    // Of the six bodies only the fifth counts as received; neither the refused ones nor the repeat
    // do.
    EXPECT_EQ(fake_->received(kCaminho), 1);
}

// An unreachable database must be raised, not turned into "OK" or a result text.
TEST_F(Reclassificacao, ADatabaseThatCannotBeReachedIsRaised)
{
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    // The database object is found by name and outlives this test, so its parameters and handle
    // are kept here to be put back at the end.
    const QStringList antes = base.params();
    db::Connection* handle = base.handle();
    // The handle is taken off while the parameters change and bound again afterwards; the
    // restoring lines below follow the same order.
    base.bindHandle(nullptr);
    // To libpq a host that starts with a slash is a socket directory. This one does not exist, so
    // connecting fails without a network wait.
    base.setParams({QStringLiteral("SERVER NAME=host=/nonexistent-socket-dir dbname=nada connect_timeout=1"),
                    QStringLiteral("USER NAME="), QStringLiteral("PASSWORD=")});
    base.bindHandle(handle);
    // The macro catches the exception, so the lines that restore the connection run whether or not
    // the call throws.
    EXPECT_ANY_THROW(post(QStringLiteral("4151"), QStringLiteral("FAT")));
    base.bindHandle(nullptr);
    base.setParams(antes);
    base.bindHandle(handle);
    EXPECT_TRUE(fake_->requests().empty());
}

} // namespace reclassificacaotest
