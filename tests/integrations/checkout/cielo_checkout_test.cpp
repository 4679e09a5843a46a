// The card checkout against the fake checkout service: the checkout connection's calls and log, the token
// refresh, each operation's request, outcome and stored rows, and the refusals that send nothing.
#include "integrations/checkout/brevanto_checkout_conn.h"
#include "integrations/checkout/cielo_checkout.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/decimal.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_checkout_service.h"
#include "tests/peers/http_peer.h"
#include "tests/peers/test_ca.h"
#include "tests/support/lock_wait.h"
#include "tests/support/test_database.h"
#include "platform/db/connection.h"
#include <algorithm>
#include <thread>
#include <gtest/gtest.h>
#include <ostream>

// Texts shown as text when a check fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace cielocheckouttest {

using integrations::TBrevantoCheckoutConn;
using integrations::TCieloCheckout;
using integrations::TAutenticacao;
using Fake = peers::FakeCheckoutService;

const QString kCliente = QStringLiteral("cielo.teste");
// The letter outside ASCII makes the encoding of the basic credentials part of each test: SetUp
// stores this text in the row and gives the same text to the fake, so a client that sent it in a
// different encoding would not match and would get no token.
const QString kSegredo = QStringLiteral("Segredo-Çheckout-77");

// Runs a query for a single value and gives it as text, which is why expected numbers and booleans
// appear as strings such as "3" or "t" in the checks.
QString valor(const QString& sql) { return tests::queryValue(sql); }

// Fixture for the tests that need the database and the fake service. Orders made here must be
// numbered 45100 to 45199, because SetUp clears just that range, with its history, titles and send
// records. A test that uses another order, such as 4501 of the demo data, has to put it back in
// its starting state itself.
class Checkout : public integrationstest::DataBaseSuite {
protected:
    // The base class prepares the database before the demo script is loaded on top of it. The
    // count query looks for integration row 450, the row SetUp updates on each test; without it
    // that UPDATE would match nothing and no call would find the fake's address.
    static void SetUpTestSuite()
    {
        DataBaseSuite::SetUpTestSuite();
        integrationstest::carregarDemo("450_integracao_checkout.sql",
                                       QStringLiteral("SELECT count(*) FROM talmo_mat.integracao_api WHERE id_integracao_api = 450"));
    }
    void SetUp() override
    {
        // The installation settings are written afresh for each test, because the TLS test
        // rewrites them with a CA file and the next test must not inherit that.
        ajustes_.escrever();
        fake_ = std::make_unique<Fake>(kCliente, kSegredo);
        // A stalled answer has to outlast the time the client is willing to wait. If it were
        // shorter, the tests with Special::Stall would receive a late answer instead of a
        // time-out.
        fake_->setStall(std::chrono::milliseconds(3000));
        // The row is stored with a trailing slash on the URL and blanks around the user, so the
        // exact path checks and the accepted login also show that both are tidied before use. A
        // null token and validity force a token request on the first operation. Removing "-off"
        // undoes desabilitar. Rows that refer to an order go before the order itself, and the send
        // records are emptied so that a reused order number does not meet an earlier test's
        // capture.
        tests::execSql(QStringLiteral(
            "UPDATE talmo_mat.integracao_api SET url = '%1/', usuario = ' %2 ', senha = '%3', token = NULL, "
            "validade_token = NULL WHERE id_integracao_api = 450;"
            "UPDATE talmo_mat.integracao_recurso SET nome_recurso = replace(nome_recurso, '-off', '') "
            "WHERE id_integracao_recurso BETWEEN 4501 AND 4509;"
            "DELETE FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido BETWEEN 45100 AND 45199;"
            "DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE sequencial_pedido BETWEEN 45100 AND 45199;"
            "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 451000 AND 451999;"
            "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido BETWEEN 45100 AND 45199;"
            "DELETE FROM pkg_pedido.chamada; DELETE FROM talmo_mat.integracao_log;"
            "DELETE FROM talmo_mat.integracao_registro_envio;")
                           .arg(fake_->address(), kCliente, kSegredo));
    }
    void TearDown() override { fake_.reset(); }

    // An order of the checkout species with its link, checkout order number and card state.
    static void pedido(int id, const QString& link, const QString& ordem, const QString& cartao,
                       int especie = 450, const QString& situacao = QStringLiteral("A"))
    {
        // A null QString becomes SQL NULL, while an empty but non-null one would be stored as ''.
        // Tests therefore pass QString() for a link or order number the order does not have yet.
        // Quotes inside the text are not doubled, so the values must not contain them.
        const auto txt = [](const QString& s) { return s.isNull() ? QStringLiteral("NULL") : u'\'' + s + u'\''; };
        // The id serves as key and order number alike. The three optional texts are filled in by
        // one arg call, so a percent sign inside one of them is not taken for a later placeholder.
        tests::execSql(QStringLiteral("INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, "
                                      "id_entidade, situacao, id_especie_cobranca, id_link, order_number_link, "
                                      "cartao_situacao, data_entrega) VALUES (%1, 1, %1, 2, '%2', %3, %4, %5, %6, "
                                      "current_date + 5)")
                           .arg(id)
                           .arg(situacao)
                           .arg(especie)
                           .arg(txt(link), txt(ordem), txt(cartao)));
    }
    // Adds one row to the order's card history. Value and validity go into the statement unquoted:
    // the validity is an SQL expression such as "NULL" or "localtimestamp(0) + interval '1 day'",
    // not a date text. The default status 7 is the code of an authorised payment.
    static void historico(int pedido, const QString& operacao, const QString& valor, const QString& vigencia,
                          int status = 7)
    {
        // The arguments come as value then validity, but the columns are validity then value, so
        // the arg call swaps them. Keep the two orders in step when adding a column.
        tests::execSql(QStringLiteral("INSERT INTO talmo_ven.historico_transacao_cartao (id_historico_transacao_cartao, "
                                      "sequencial_pedido, operacao, data, vigencia_autorizacao, valor, status) VALUES "
                                      "(nextval('talmo_ven.sq_historico_transacao_cartao'), %1, '%2', localtimestamp(0), "
                                      "%3, %4, %5)")
                           .arg(pedido)
                           .arg(operacao, vigencia, valor)
                           .arg(status));
    }
    // Invoices the order: one receivable title for each value, tied to the order by a relationship
    // row. The capture and cancel checks compare the sum of these titles with the value sent to
    // the card.
    static void titulos(int pedido, const QStringList& valores)
    {
        int n = 0;
        for (const QString& v : valores) {
            // Title numbers derive from the order: order 45113 gets 451131 and 451132. That keeps
            // them inside the range SetUp deletes and apart from the neighbouring order's, whose
            // first would be 451141; an eleventh title would collide with it.
            const int id = pedido * 10 + ++n;
            tests::execSql(QStringLiteral("INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
                                          "numero_titulo, valor) VALUES (%1, 1, 'T-%1', %2);"
                                          "INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, "
                                          "sequencial_titulo_receber, sequencial_pedido) VALUES (%1, %1, %3)")
                               .arg(id)
                               .arg(v)
                               .arg(pedido));
        }
    }
    // The second argument is placed in the SELECT as it stands, so it may be a whole SQL
    // expression and not just a column name. Several tests join columns with || to check them at
    // once; one null operand would make the whole result null, hence the coalesce calls they pass.
    static QString coluna(int pedido, const char* c)
    {
        return valor(QStringLiteral("SELECT %1 FROM talmo_ven.pedido WHERE sequencial_pedido = %2").arg(QLatin1String(c)).arg(pedido));
    }
    // The order's history, oldest first: "operation status value" a row.
    static QStringList linhas(int pedido)
    {
        // Ordered by the sequence number and not by the date, because the dates have whole seconds
        // and several rows of one test can share one. A row without a value shows "-", so a delete
        // of the link reads "C 5 -".
        return tests::queryColumn(QStringLiteral("SELECT operacao || ' ' || status || ' ' || COALESCE(valor::text, '-') "
                                                 "FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido = %1 "
                                                 "ORDER BY id_historico_transacao_cartao")
                                      .arg(pedido));
    }
    // Switches a resource off by changing its name, so a lookup by the original name no longer
    // finds it. The next SetUp strips the suffix again, and the test needs no clean-up of its own.
    static void desabilitar(const QString& recurso)
    {
        tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_recurso SET nome_recurso = nome_recurso || '-off' "
                                      "WHERE id_integracao_api = 450 AND nome_recurso = '%1'")
                           .arg(recurso));
    }
    // Requests other than the token's.
    std::vector<peers::CheckoutRequest> chamadas() const
    {
        // Builds a new list on each call. Taking back() of it needs at least one request other
        // than the token's to have reached the fake since the last clearRequests, since back() on
        // an empty vector is undefined.
        std::vector<peers::CheckoutRequest> r;
        for (const peers::CheckoutRequest& c : fake_->requests())
            if (c.path != QLatin1String(Fake::kTokenPath))
                r.push_back(c);
        return r;
    }
    // An order as the service would hold it. With the other fields left alone it is worth 100.00:
    // a full capture takes 10000 cents, which is why most tests record 100.00 in the history
    // beforehand.
    Fake::Order ordem(const QString& numero, const QString& palavra = QStringLiteral("AUTHORIZED"))
    {
        Fake::Order o;
        o.orderNumber = numero;
        o.statusWord = palavra;
        return o;
    }

    integrationstest::AjustesInstalacao ajustes_;
    std::unique_ptr<Fake> fake_;
    // Built before SetUp runs and kept for the whole test, although tests change the URL, the
    // password, the token and the CA setting between its calls. The tests rely on those being read
    // again on each operation.
    TCieloCheckout checkout_;
};

// Pins the table from the service's status words to the codes stored in the history. Portuguese
// and English words share a code, case and a trailing blank do not matter ("PAGO " gives 2), and a
// word outside the table, the empty text included, gives 0. "CAPTURED" is such a word.
TEST(CheckoutTextos, StatusWordsInAnyCase)
{
    const std::pair<const char*, int> casos[] = {
        {"pendente", 1}, {"PENDING", 1},   {"Pago", 2},      {"paid", 2},       {"PaId", 2},          {"NEGADO", 3},
        {"denied", 3},   {"Expirado", 4},  {"EXPIRED", 4},   {"cancelado", 5},  {"Canceled", 5},      {"anulado", 5},
        {"VOIDED", 5},   {"não finalizado", 6}, {"NOT FINISHED", 6}, {"autorizado", 7}, {"Authorized", 7},
        {"chargeback", 8}, {"", 0},        {"CAPTURED", 0},  {"PAGO ", 2}};
    // The words are decoded as UTF-8 because of "não finalizado"; read as Latin-1 its accented
    // letter would become two characters and the word would not match.
    for (const auto& [palavra, codigo] : casos)
        EXPECT_EQ(TCieloCheckout::StatusTransacao(QString::fromUtf8(palavra)), codigo) << palavra;
}

// Amounts travel as whole cents, and weights in kilograms as whole thousandths, without a
// separator and padded to at least three and four digits. So 12.5 gives "1250" and "12500", zero
// gives "000" and "0000", and 0.005 rounds up to "001" in cents while it stays exact as "0005" in
// thousandths.
TEST(CheckoutTextos, CentsAndThousandths)
{
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"0", "000", "0000"}, {"12.5", "1250", "12500"}, {"0.005", "001", "0005"},
        {"1234567.89", "123456789", "1234567890"}};
    for (const auto& [texto, centavos, milesimos] : casos) {
        db::Decimal d;
        ASSERT_TRUE(db::Decimal::parse(QString::fromLatin1(texto), d)) << texto;
        EXPECT_EQ(TCieloCheckout::textoCentavos(d), QLatin1String(centavos)) << texto;
        EXPECT_EQ(TCieloCheckout::textoMilesimos(d), QLatin1String(milesimos)) << texto;
    }
}

// The search goes down into nested objects and arrays and stops at the first match in document
// order. "STATUS" therefore finds "primeiro" inside "a" before the outer "depois", and " id "
// finds the first list item's "x". Letter case and blanks around the name are ignored. A missing
// field and a text that is not JSON both give an empty string instead of an error.
TEST(CheckoutTextos, FieldSearchInDocumentOrder)
{
    const QString json = QString::fromUtf8(R"({"a":{"Status":"primeiro"},"list":[{"id":"x"},{"id":"y"}],"status":"depois"})");
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, QStringLiteral("STATUS")), QLatin1String("primeiro"));
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, QStringLiteral(" id ")), QLatin1String("x"));
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(json, QStringLiteral("nada")), QString());
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(QStringLiteral("{quebrado"), QStringLiteral("a")), QString());
}

// RequestJson's last two arguments are whether to check for an expired payment and whether the
// authorisation is still in force. Just the pair true and false turns an empty 404 into a
// successful answer. With the check off, or the authorisation still valid, the 404 stays a
// failure.
TEST_F(Checkout, RequestJsonExpiredAnswerOnlyForALapsedAuthorisation)
{
    fake_->addLink(QStringLiteral("lnk-x"));
    fake_->setLinkSpecial(QStringLiteral("lnk-x"), Fake::Special::NotFoundEmpty);
    struct Caso {
        bool verifica, vigente;
        bool ok;
    } casos[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    // Each pass uses a new connection and makes two requests, one for a token and one for the
    // link's payments. That gives six requests but three log rows, because the token call passes
    // an empty resource name.
    for (const Caso& c : casos) {
        TBrevantoCheckoutConn conexao;
        int status = 0;
        QString retorno;
        // No token yet: the basic call of the token path first.
        QString token;
        ASSERT_EQ(conexao.RequestJson(QStringLiteral("450"), QStringLiteral("I"), QStringLiteral("api/public/v2/token"),
                                      QString(), QStringLiteral("1"), sys::json::Value::object(), QString(), status,
                                      token, QStringLiteral("I"), TAutenticacao::BASIC, false, true),
                  QLatin1String("OK"));
        // RequestJson does not store the token itself, so the test copies it from the answer to
        // the row, where the next OAUTH2 call takes its bearer from. In TCieloCheckout's
        // operations this step happens inside the operation.
        tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET token = '%1' WHERE id_integracao_api = 450")
                           .arg(sys::json::parse(token.toUtf8()).find(QStringLiteral("access_token"))->text()));
        const QString r = conexao.RequestJson(QStringLiteral("450"), QStringLiteral("G"), QStringLiteral("api/public/v1/products"),
                                              QStringLiteral("ConsultarPagamentoIDLink"), QStringLiteral("45100"),
                                              sys::json::Value::object(), QStringLiteral("lnk-x/payments"), status, retorno,
                                              QStringLiteral("G"), TAutenticacao::OAUTH2, c.verifica, c.vigente);
        // The status keeps the service's real 404 even when the call answers "OK", so a caller has
        // to go by the returned text and not by the status.
        EXPECT_EQ(status, 404);
        if (c.ok) {
            EXPECT_EQ(r, QLatin1String("OK"));
            // The answer is made up on the client's side, as the service sent no body. It has the
            // shape of a real payments answer, with the status at orders[0].payment.status, so
            // that the same reading code can handle it.
            const sys::json::Value v = sys::json::parse(retorno.toUtf8());
            EXPECT_EQ(v.find(QStringLiteral("orders"))->at(0).find(QStringLiteral("payment"))->find(QStringLiteral("status"))->text(),
                      QLatin1String("EXPIRED"));
            EXPECT_EQ(v.nameAt(0), QLatin1String("$id"));
        } else {
            // The cause is named: an empty 404 says its status and reason.
            EXPECT_EQ(r, integrations::MontarJsonErro(
                             QStringLiteral("Erro ao executar HTTP 404 (endereço não encontrado no servidor)")));
            EXPECT_TRUE(retorno.isEmpty());
        }
    }
    // Logged under the resource with the status each time (the expired answer too), the token calls not at all.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_mat.integracao_log")), QLatin1String("3"));
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(situacao || '/' || identificador, ',' ORDER BY id_integracao_log) "
                                   "FROM talmo_mat.integracao_log")),
              QStringLiteral("Integração Pendente (Cliente)/CONSULTA,Integração Pendente (Cliente)/CONSULTA,"
                             "Integração Pendente (Cliente)/CONSULTA"));
    // QString::arg replaces %1 and leaves the other percent signs doubled. In a LIKE pattern two
    // of them in a row match the same as one, so this looks for the secret at any position in the
    // sent and received texts.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_mat.integracao_log WHERE json_envio LIKE '%%%1%%' "
                                   "OR json_retorno LIKE '%%%1%%'").arg(kSegredo)),
              QLatin1String("0"));
}

// Works on the connection alone, without TCieloCheckout, to fix how it builds the address, which
// HTTP verb each method letter gives, which label the log gets, and what it answers when there is
// no URL to call.
TEST_F(Checkout, RequestJsonPathsUrlAndLog)
{
    TBrevantoCheckoutConn conexao;
    int status = 0;
    QString retorno;
    // Empty parameter: the service path alone; the token request itself is not logged.
    conexao.RequestJson(QStringLiteral("450"), QStringLiteral("I"), QStringLiteral("api/public/v2/token"), QString(),
                        QStringLiteral("7"), sys::json::Value::object(), QString(), status, retorno, QStringLiteral("I"),
                        TAutenticacao::BASIC, false, true);
    EXPECT_EQ(status, 201);
    // A single request also shows that the basic call does not go through a token renewal first;
    // it is the call that fetches the token.
    ASSERT_EQ(fake_->requests().size(), 1u);
    EXPECT_EQ(fake_->requests().at(0).path, QLatin1String(Fake::kTokenPath));
    EXPECT_EQ(fake_->requests().at(0).method, QLatin1String("POST"));
    // An empty JSON object is still sent as a body of two characters, and not as an empty body.
    EXPECT_EQ(fake_->requests().at(0).body, QByteArray("{}"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_mat.integracao_log")), QLatin1String("0"));

    // A parameter: "/" and the parameter; each method letter by its verb; the answer above 299 is the failure.
    const std::pair<const char*, const char*> verbos[] = {{"U", "PUT"}, {"G", "GET"}, {"D", "DELETE"}, {"P", "PATCH"}};
    // An unknown link serves for the four verbs, as no link needs to exist: the row holds no
    // token, so the service refuses with 401 before the link matters. What is checked is the verb,
    // the path and the log.
    for (const auto& [letra, verbo] : verbos) {
        const QString r = conexao.RequestJson(QStringLiteral("450"), QLatin1String(letra), QStringLiteral("api/public/v1/products"),
                                              QStringLiteral("ConsultarLinkPagamento"), QStringLiteral("7"),
                                              sys::json::Value::object(), QStringLiteral("desconhecido"), status, retorno,
                                              QLatin1String(letra), TAutenticacao::OAUTH2, false, true);
        const peers::CheckoutRequest& ultimo = fake_->requests().back();
        EXPECT_EQ(ultimo.method, QLatin1String(verbo));
        // The row's URL ends in a slash and the service path starts without one. The exact
        // comparison would fail on a doubled or a missing slash.
        EXPECT_EQ(ultimo.path, QStringLiteral("%1/desconhecido").arg(QLatin1String(Fake::kLinkPath)));
        // No token in the row yet: the bearer is refused.
        EXPECT_EQ(status, 401) << letra;
        EXPECT_TRUE(r.contains(QLatin1String("Erro ao executar "))) << r.toStdString();
        EXPECT_TRUE(retorno.contains(QLatin1String("Invalid or expired token"))) << retorno.toStdString();
    }
    // The letters U, G, D and P are logged under these labels, in the order of the calls. The
    // letter "I" of the token request would give "INCLUSÃO", which is absent because that call was
    // not logged.
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(identificador, ',' ORDER BY id_integracao_log) FROM talmo_mat.integracao_log")),
              QStringLiteral("ALTERAÇÃO,CONSULTA,EXCLUSÃO,PATCH"));
    // A failed call also leaves its mark on the resource's own row, apart from the log.
    EXPECT_EQ(valor(QStringLiteral("SELECT ultima_mensagem FROM talmo_mat.integracao_recurso WHERE id_integracao_recurso = 4505")),
              QStringLiteral("Integração com pendências"));

    // No URL: status 500 and the error document, logged under the resource.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET url = NULL WHERE id_integracao_api = 450"));
    // Taken before the call so that the later comparison shows that the error was produced
    // locally, without a request.
    const size_t antes = fake_->requests().size();
    // The key "8" differs from the "7" used above, so the log query below can pick out this call's
    // row alone.
    const QString r = conexao.RequestJson(QStringLiteral("450"), QStringLiteral("G"), QStringLiteral("api/public/v1/products"),
                                          QStringLiteral("ConsultarLinkPagamento"), QStringLiteral("8"),
                                          sys::json::Value::object(), QString(), status, retorno, QStringLiteral("G"),
                                          TAutenticacao::OAUTH2, false, true);
    EXPECT_EQ(status, 500);
    EXPECT_EQ(r, integrations::MontarJsonErro(QStringLiteral("URL API não informado.")));
    // For an error made on the client's side the returned text and the answer parameter hold the
    // same document. For a refusal by the service they differ: the first carries the "Erro ao
    // executar" text, the second the service's own body.
    EXPECT_EQ(retorno, r);
    EXPECT_EQ(fake_->requests().size(), antes);
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao || '|' || json_retorno FROM talmo_mat.integracao_log WHERE chave = '8'")),
              QStringLiteral("Integração Pendente (Servidor)|") + r);
}

// A call whose log row cannot be written must still return the service's answer. The trigger makes
// the insert into the log fail while the request itself goes through.
TEST_F(Checkout, LogRefusedByTheDatabaseStillAnswers)
{
    tests::execSql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION talmo_mat.recusa_log_checkout() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN RAISE EXCEPTION 'log recusado'; END $$;"
        "CREATE TRIGGER recusa_log_checkout BEFORE INSERT ON talmo_mat.integracao_log "
        "FOR EACH ROW EXECUTE FUNCTION talmo_mat.recusa_log_checkout()"));
    TBrevantoCheckoutConn conexao;
    int status = 0;
    QString retorno;
    const QString r = conexao.RequestJson(QStringLiteral("450"), QStringLiteral("G"), QStringLiteral("api/public/v1/products"),
                                          QStringLiteral("ConsultarLinkPagamento"), QStringLiteral("9"),
                                          sys::json::Value::object(), QStringLiteral("x"), status, retorno,
                                          QStringLiteral("G"), TAutenticacao::OAUTH2, false, true);
    // Dropped straight after the call and before the checks, so a failed check cannot leave a
    // trigger behind that would spoil the log for the tests that follow.
    tests::execSql(QStringLiteral("DROP TRIGGER recusa_log_checkout ON talmo_mat.integracao_log;"
                                  "DROP FUNCTION talmo_mat.recusa_log_checkout()"));
    EXPECT_EQ(status, 401);
    EXPECT_TRUE(r.contains(QLatin1String("Erro ao executar ")));
    // The connection goes on after the swallowed failure.
    EXPECT_TRUE(conexao.RecursoHabilitado(QStringLiteral("450"), QStringLiteral("capturartransacao")));
    // The lookup is bound to the integration's id: the same resource name under integration 2 is
    // not found.
    EXPECT_FALSE(conexao.RecursoHabilitado(QStringLiteral("2"), QStringLiteral("CapturarTransacao")));
}

// Follows the token through its life: missing, still valid, lapsed by the row's own validity,
// lapsed at the service although the row says otherwise, and refused outright. The row's validity
// alone decides whether a new one is requested.
TEST_F(Checkout, TokenReusedRenewedOrRefused)
{
    pedido(45101, QStringLiteral("lnk-45101"), QStringLiteral("ORD-45101"), QStringLiteral("A"));
    historico(45101, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("localtimestamp(0) + interval '1 day'"));
    fake_->addOrder(ordem(QStringLiteral("ORD-45101")));
    QString json;
    // Null validity: one token request, and both columns written; the second call reuses it.
    ASSERT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45101"), json), QLatin1String("OK"));
    EXPECT_EQ(fake_->tokenRequests(), 1);
    const QString token = valor(QStringLiteral("SELECT token FROM talmo_mat.integracao_api WHERE id_integracao_api = 450"));
    EXPECT_FALSE(token.isEmpty());
    // The stored validity is about twenty minutes after the request. The lower bound leaves a
    // minute for a slow run, and the extra second at the top covers the rounding of
    // localtimestamp(0) to whole seconds.
    EXPECT_EQ(valor(QStringLiteral("SELECT (validade_token - localtimestamp(0)) BETWEEN interval '19 minutes' "
                                   "AND interval '20 minutes 1 second' FROM talmo_mat.integracao_api WHERE id_integracao_api = 450")),
              QLatin1String("t"));
    ASSERT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45101"), json), QLatin1String("OK"));
    EXPECT_EQ(fake_->tokenRequests(), 1);
    EXPECT_EQ(fake_->requests().back().authorization, QStringLiteral("Bearer ") + token);

    // A lapsed validity: a new token.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET validade_token = localtimestamp(0) - interval '1 second' "
                                  "WHERE id_integracao_api = 450"));
    ASSERT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45101"), json), QLatin1String("OK"));
    EXPECT_EQ(fake_->tokenRequests(), 2);
    EXPECT_NE(valor(QStringLiteral("SELECT token FROM talmo_mat.integracao_api WHERE id_integracao_api = 450")), token);

    // A token the service let lapse while the row still holds it: refused with 401, nothing recorded.
    fake_->setExpiresIn(1);
    // Clearing the validity makes the next call fetch a token, and the fake now gives it a life of
    // one second.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET validade_token = NULL WHERE id_integracao_api = 450"));
    ASSERT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45101"), json), QLatin1String("OK"));
    // Moves the validity in the row an hour ahead, so the checkout believes the short-lived token
    // is still good and sends it instead of renewing.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET validade_token = localtimestamp(0) + interval '1 hour' "
                                  "WHERE id_integracao_api = 450"));
    // 1100 ms is just longer than the token's one second. Without this wait the service would
    // still accept it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const QStringList antes = linhas(45101);
    // A 401 on the operation itself is reported as it is; the call does not end well by fetching
    // another token behind the scenes. The row keeps its validity, so the renewal waits until that
    // runs out or is cleared.
    const QString r = checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45101"), json);
    EXPECT_TRUE(r.contains(QLatin1String("Erro ao executar ")) && r.contains(QLatin1String("Invalid or expired token")))
        << r.toStdString();
    EXPECT_EQ(linhas(45101), antes);

    // The token path refusing the credentials: nothing else is sent.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET senha = 'outra', validade_token = NULL "
                                  "WHERE id_integracao_api = 450"));
    // With the list emptied, the single request counted below can only be the token's, which
    // proves the order query was not attempted.
    fake_->clearRequests();
    EXPECT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45101"), json),
              QLatin1String("Falha ao gerar novo token."));
    ASSERT_EQ(fake_->requests().size(), 1u);
    EXPECT_EQ(fake_->requests().at(0).status, 401);
    EXPECT_EQ(linhas(45101), antes);
}

// Takes the demo order 4501 through the whole life of a link: create, update, read and delete.
// After each step the request, the order's columns and the history are checked, and at the end the
// log.
TEST_F(Checkout, CreateLinkStoresItAndQueuesTheMessage)
{
    // This order is outside the range SetUp clears, so an earlier run would have left its link and
    // history here. Both are reset by hand, or the row counts below would be off.
    tests::execSql(QStringLiteral(
        "UPDATE talmo_ven.pedido SET id_link = NULL, url_link = NULL, cartao_situacao = NULL, situacao = 'A' "
        "WHERE sequencial_pedido = 4501;"
        "DELETE FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido = 4501"));
    QString json;
    ASSERT_EQ(checkout_.CriarLinkPagamento(QStringLiteral("4501"), json), QLatin1String("OK"));
    const std::vector<peers::CheckoutRequest> r = chamadas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.at(0).method, QLatin1String("POST"));
    EXPECT_EQ(r.at(0).path, QLatin1String(Fake::kLinkPath));
    EXPECT_EQ(r.at(0).contentType, QLatin1String("application/json"));
    // 2.437 kg at 42.90 (shipped, weighed) and 3 units of 0.680 kg at 18.00; 158.55 pre-authorised.
    const QString descricao = QStringLiteral("PICANHA BOVINA RESFR -      2,437(KG) - R$    104,55|"
                                             "HAMBURGUER 12 UNIDAD -      2,040(KG) - R$     54,00|");
    // Compared byte for byte, so the order of the members matters. Names are cut to 20 characters
    // and amounts padded to 10. The first item is 2.437 x 42.90 = 104.5473, shown as 104,55, and
    // the second 3 x 18.00 = 54,00; together 158.55, sent as "15855" cents. The weight is 2.437 +
    // 3 x 0.680 = 4.477 kg, sent as "4477" thousandths.
    EXPECT_EQ(QString::fromUtf8(r.at(0).body),
              QString::fromUtf8(R"j({"Type":"Asset","name":"Pedido (4501)","description":"%1","showDescription":"true",)j"
                             R"j("price":"15855","weight":"4477","shipping":{"type":"Free"},"SoftDescriptor":"Pedido4501"})j")
                  .arg(descricao));
    const QString id = sys::json::parse(json.toUtf8()).find(QStringLiteral("id"))->text();
    EXPECT_EQ(coluna(4501, "id_link"), id);
    EXPECT_EQ(coluna(4501, "url_link"), QStringLiteral("https://checkout.demo/l/") + id);
    // Creating the link moves the order from "A" to "E" and sets the card state to "P".
    EXPECT_EQ(coluna(4501, "situacao") + coluna(4501, "cartao_situacao"), QLatin1String("EP"));
    EXPECT_EQ(linhas(4501), QStringList{QStringLiteral("A 1 158.55")});
    // The validity is 360 hours, or 15 days, after the row's own date. ConsultarPagamentoIDLink
    // later depends on it to tell an expired link from a failing service.
    EXPECT_EQ(valor(QStringLiteral("SELECT (vigencia_autorizacao - data) = interval '360 hours' AND link_preautorizacao = '%1' "
                                   "FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido = 4501")
                        .arg(coluna(4501, "url_link"))),
              QLatin1String("t"));
    // The value lookup is left out of the list, so the check does not depend on how often it runs.
    // What matters is that the percentage is updated before the notification with the link is
    // queued.
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(procedimento, ',' ORDER BY id) FROM pkg_pedido.chamada "
                                   "WHERE procedimento <> 'BUSCA_VALOR_PRE_AUTORIZACAO'")),
              QStringLiteral("ATUALIZA_PERC_PRE_AUTORIZACAO,INSERIR_NOTIFICACAO_LINK_PGTO"));

    // Update by the stored id, without "showDescription"; then read it.
    ASSERT_EQ(checkout_.AtualizarLinkPagamento(QStringLiteral("4501"), json), QLatin1String("OK"));
    EXPECT_EQ(chamadas().back().method, QLatin1String("PUT"));
    // The id comes from the order's row, where the creation stored it, and is added to the path as
    // its own segment.
    EXPECT_EQ(chamadas().back().path, QLatin1String(Fake::kLinkPath) + u'/' + id);
    EXPECT_FALSE(chamadas().back().body.contains("showDescription"));
    ASSERT_EQ(checkout_.ConsultarLinkPagamento(QStringLiteral("4501"), json), QLatin1String("OK"));
    EXPECT_EQ(chamadas().back().method, QLatin1String("GET"));
    // Updating and reading the link each add another "A 1" row with the same value, so the history
    // grows by one for each successful call and is not overwritten.
    EXPECT_EQ(linhas(4501), (QStringList{QStringLiteral("A 1 158.55"), QStringLiteral("A 1 158.55"),
                                         QStringLiteral("A 1 158.55")}));

    // Deleted at the service: the link fields emptied, "C", history "C" 5.
    ASSERT_EQ(checkout_.ExcluirLinkPagamento(QStringLiteral("4501"), json), QLatin1String("OK"));
    EXPECT_EQ(chamadas().back().method, QLatin1String("DELETE"));
    // Both link columns are now null, shown as "-", the order's situation stays "E" and the card
    // state becomes "C".
    EXPECT_EQ(coluna(4501, "coalesce(id_link, '-') || coalesce(url_link, '-') || situacao || cartao_situacao"),
              QLatin1String("--EC"));
    EXPECT_EQ(linhas(4501).back(), QLatin1String("C 5 -"));
    // The log: one row per call, by its label.
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(identificador || ':' || chave, ',' ORDER BY id_integracao_log) "
                                   "FROM talmo_mat.integracao_log")),
              QStringLiteral("INCLUSÃO:4501,ALTERAÇÃO:4501,CONSULTA:4501,EXCLUSÃO:4501"));
}

// Runs the refusals decided from the database alone. Each order is built so that one rule stops
// it, and the table names the method, the order and the exact message a user would see.
TEST_F(Checkout, ChecksBeforeAnyRequest)
{
    pedido(45110, QString(), QString(), QString());
    // The card state "C" means already cancelled, which a second cancel must refuse.
    pedido(45111, QStringLiteral("lnk"), QStringLiteral("ORD-45111"), QStringLiteral("C"));
    // Charge species 451 takes the place of the default 450 and is not set up for this checkout,
    // while the rest of the order would pass.
    pedido(45112, QStringLiteral("lnk"), QStringLiteral("ORD-45112"), QStringLiteral("A"), 451);
    pedido(45113, QStringLiteral("lnk"), QStringLiteral("ORD-45113"), QStringLiteral("A"));
    historico(45113, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    // 60.00 + 40.01 = 100.01, one cent above the 100.00 in the history. It is the smallest excess
    // that must be refused; a smaller invoice is allowed and is covered by the capture test.
    titulos(45113, {QStringLiteral("60.00"), QStringLiteral("40.01")});
    using Metodo = QString (TCieloCheckout::*)(const QString&, QString&);
    // The operations share one signature, so a table of member pointers can run them in the same
    // loop. The order "abc" shows that a number that cannot be read gets the same message as an
    // order that does not exist, not a database error.
    const struct {
        Metodo metodo;
        const char* pedido;
        const char* mensagem;
    } casos[] = {
        {&TCieloCheckout::CapturarTransacao, "99999", "Pedido não foi encontrado, Verifique."},
        {&TCieloCheckout::CapturarTransacao, "abc", "Pedido não foi encontrado, Verifique."},
        {&TCieloCheckout::AtualizarLinkPagamento, "45110", "ID Link Checkout Cielo não localizado, Verifique."},
        {&TCieloCheckout::ExcluirLinkPagamento, "45110", "ID Link Checkout Cielo não localizado, Verifique."},
        {&TCieloCheckout::ConsultarLinkPagamento, "45110", "ID Link Checkout Cielo não localizado, Verifique."},
        {&TCieloCheckout::ConsultarPagamentoIDLink, "45110", "ID Link Checkout Cielo não localizado, Verifique."},
        {&TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber, "45110",
         "Order Number Link não gerado para o pedido, Verifique."},
        {&TCieloCheckout::CancelarTransacao, "45111", "A Transação já está cancelado no sistema Cielo, Verifique."},
        {&TCieloCheckout::CapturarTransacao, "45112",
         "Espécie de Cobrança não configurada para Checkout Cielo, Verifique."},
        {&TCieloCheckout::CapturarTransacao, "45113",
         "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique."},
        {&TCieloCheckout::CancelarTransacao, "45113",
         "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique."},
    };
    for (const auto& c : casos) {
        // Filled beforehand so that the check below proves the method clears the answer parameter,
        // even when it refuses before sending.
        QString json = QStringLiteral("antes");
        EXPECT_EQ((checkout_.*c.metodo)(QLatin1String(c.pedido), json), QString::fromUtf8(c.mensagem)) << c.pedido;
        EXPECT_TRUE(json.isEmpty());
    }
    // This counts the token's requests too, so the checks come before the token is renewed.
    EXPECT_TRUE(fake_->requests().empty());
    // The one row is the history put in above for order 45113; the refusals added none.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido "
                                   "BETWEEN 45110 AND 45113")),
              QLatin1String("1"));
}

// The amount to capture is the sum of the order's titles, or the value sent earlier when there are
// none. It goes into the query just when it differs from the authorised value, since a capture
// without an amount takes the whole of it.
TEST_F(Checkout, CaptureSendsTheInvoiceTotalWhenItDiffers)
{
    // 100.00 sent; invoiced 90.00 in two titles, then 100.00 with no titles.
    pedido(45120, QStringLiteral("lnk-45120"), QStringLiteral("ORD-45120"), QStringLiteral("A"));
    historico(45120, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    titulos(45120, {QStringLiteral("60.00"), QStringLiteral("30.00")});
    pedido(45121, QStringLiteral("lnk-45121"), QStringLiteral("ORD-45121"), QStringLiteral("A"));
    historico(45121, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    fake_->addOrder(ordem(QStringLiteral("ORD-45120")));
    fake_->addOrder(ordem(QStringLiteral("ORD-45121")));
    QString json;
    ASSERT_EQ(checkout_.CapturarTransacao(QStringLiteral("45120"), json), QLatin1String("OK"));
    EXPECT_EQ(chamadas().back().method, QLatin1String("PUT"));
    EXPECT_EQ(chamadas().back().path, QLatin1String(Fake::kOrderPath) + QStringLiteral("/ORD-45120/capture"));
    // 60.00 + 30.00 = 90.00, sent as 9000 cents. The same 90.00 and not the authorised 100.00 is
    // stored in the history below.
    EXPECT_EQ(chamadas().back().query, QLatin1String("amount=9000"));
    EXPECT_EQ(linhas(45120).back(), QLatin1String("V 2 90.00"));
    EXPECT_EQ(coluna(45120, "cartao_situacao"), QLatin1String("A"));

    ASSERT_EQ(checkout_.CapturarTransacao(QStringLiteral("45121"), json), QLatin1String("OK"));
    EXPECT_EQ(chamadas().back().path, QLatin1String(Fake::kOrderPath) + QStringLiteral("/ORD-45121/capture"));
    EXPECT_TRUE(chamadas().back().query.isEmpty());
    EXPECT_EQ(linhas(45121).back(), QLatin1String("V 2 100.00"));

    // Cancel: "/void", the order and history "C" with the code.
    ASSERT_EQ(checkout_.CancelarTransacao(QStringLiteral("45121"), json), QLatin1String("OK"));
    EXPECT_EQ(chamadas().back().path, QLatin1String(Fake::kOrderPath) + QStringLiteral("/ORD-45121/void"));
    EXPECT_EQ(linhas(45121).back(), QLatin1String("C 5 100.00"));
    EXPECT_EQ(coluna(45121, "cartao_situacao"), QLatin1String("C"));
}

// The service can answer a capture with HTTP success and still not have captured. The status code
// in the body decides: codes 1, 3, 4, 5, 6 and 8 become an error with the matching text, and
// neither the order nor its history changes.
TEST_F(Checkout, CaptureAnswersThatAreNotFinal)
{
    const std::pair<int, const char*> casos[] = {{1, "Transação em processamento"}, {6, "Transação em processamento"},
                                                 {3, "Transação não autorizada"},   {4, "Transação expirada"},
                                                 {5, "Transação cancelada pelo logista"},
                                                 {8, "Transação cancelada pelo cliente"}};
    pedido(45130, QStringLiteral("lnk-45130"), QStringLiteral("ORD-45130"), QStringLiteral("P"));
    historico(45130, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    for (const auto& [codigo, texto] : casos) {
        Fake::Order o = ordem(QStringLiteral("ORD-45130"));
        o.captureStatus = codigo;
        // Adding an order under the same number replaces the one before it, so each pass gets its
        // own capture code. The same order can be tried again because no capture was recorded.
        fake_->addOrder(o);
        QString json;
        EXPECT_EQ(checkout_.CapturarTransacao(QStringLiteral("45130"), json),
                  QStringLiteral("Erro ao capturar a transação: ") + QString::fromUtf8(texto));
        // The service's answer is still handed to the caller beside the error text, which allows
        // the cause to be looked up.
        EXPECT_TRUE(json.contains(QStringLiteral("\"status\":%1").arg(codigo)));
    }
    EXPECT_EQ(coluna(45130, "cartao_situacao"), QLatin1String("P"));
    EXPECT_EQ(linhas(45130), QStringList{QStringLiteral("F 7 100.00")});
    // A code the table does not know writes nothing and answers "OK".
    Fake::Order o = ordem(QStringLiteral("ORD-45130"));
    // Code 0 is outside the known ones. The call answers "OK" but adds no history, so "OK" by
    // itself does not mean that a capture was recorded.
    o.captureStatus = 0;
    fake_->addOrder(o);
    QString json;
    EXPECT_EQ(checkout_.CapturarTransacao(QStringLiteral("45130"), json), QLatin1String("OK"));
    EXPECT_EQ(linhas(45130).size(), 1);
}

// Requests of one kind at the service: "capture", "void" or the order's own GET.
int pedidosAoServico(const std::vector<peers::CheckoutRequest>& r, const QString& numero, const char* acao)
{
    // An empty action gives the path of the order itself. The comparison is on the path without
    // the query, so a capture with an amount counts the same as one without.
    const QString caminho = QStringLiteral("%1/%2").arg(QLatin1String(Fake::kOrderPath), numero)
                            + (*acao ? u'/' + QLatin1String(acao) : QString());
    return int(std::count_if(r.begin(), r.end(), [&](const peers::CheckoutRequest& c) { return c.path == caminho; }));
}

// Reads the state of the send record that guards against a second capture. Its key joins the
// order's id and its order number, as in "45160/ORD-45160", so a test using this must name its
// order "ORD-" followed by the id.
QString registroCaptura(int pedido)
{
    return valor(QStringLiteral("SELECT situacao FROM talmo_mat.integracao_registro_envio "
                                "WHERE servico = 'CapturarTransacao' AND chave = '%1/ORD-%1'")
                     .arg(pedido));
}

// A repeated capture must be harmless, since it would otherwise charge or fail a second time. The
// later calls answer "OK" with an empty answer text, and the service sees one capture.
TEST_F(Checkout, AnOrderIsCapturedOnce)
{
    pedido(45160, QStringLiteral("lnk-45160"), QStringLiteral("ORD-45160"), QStringLiteral("A"));
    historico(45160, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    fake_->addOrder(ordem(QStringLiteral("ORD-45160")));
    QString json;
    ASSERT_EQ(checkout_.CapturarTransacao(QStringLiteral("45160"), json), QLatin1String("OK"));
    // Every later send or resolve of the note calls it again: the history ends in the capture, nothing goes.
    for (int vez = 0; vez < 2; ++vez) {
        json = QStringLiteral("x");
        EXPECT_EQ(checkout_.CapturarTransacao(QStringLiteral("45160"), json), QLatin1String("OK"));
        EXPECT_TRUE(json.isEmpty());
    }
    EXPECT_EQ(pedidosAoServico(chamadas(), QStringLiteral("ORD-45160"), "capture"), 1);
    EXPECT_EQ(fake_->order(QStringLiteral("ORD-45160")).capturedAmount, QLatin1String("10000"));
    EXPECT_EQ(linhas(45160), (QStringList{QStringLiteral("F 7 100.00"), QStringLiteral("V 2 100.00")}));
    // "respondido" says that the service's answer arrived. The next test shows the other states
    // the record can end in.
    EXPECT_EQ(registroCaptura(45160), QLatin1String("respondido"));
}

// When the answer to a capture is lost, the caller cannot know whether the money was taken. The
// send record stays open, and the next call first asks the service for the payment: if it is
// captured the record and history are completed from that, otherwise the capture is sent again.
TEST_F(Checkout, ALostCaptureAnswerIsSettledByThePaymentBeforeAnythingElse)
{
    const struct {
        const char* nome;
        Fake::Special resposta;
        bool capturadaNoServico; // the service did the capture before the answer was lost
    } casos[] = {{"queda", Fake::Special::DropAnswer, true},
                 {"resposta malformada", Fake::Special::Malformed, true},
                 {"parado antes de capturar", Fake::Special::Stall, false}};
    int id = 45170;
    // The orders are 45171, 45172 and 45173, one for each way of losing the answer, so no case
    // sees the record of the one before.
    for (const auto& c : casos) {
        ++id;
        const QString numero = QStringLiteral("ORD-%1").arg(id);
        pedido(id, QStringLiteral("lnk"), numero, QStringLiteral("A"));
        historico(id, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
        Fake::Order o = ordem(numero);
        o.special = c.resposta;
        fake_->addOrder(o);
        QString json;
        EXPECT_NE(checkout_.CapturarTransacao(QString::number(id), json), QLatin1String("OK")) << c.nome;
        // The record already exists although no answer came, and the history has just its first
        // row. This open record is what makes the next call ask before it captures.
        EXPECT_EQ(registroCaptura(id), QLatin1String("enviado, sem resposta")) << c.nome;
        EXPECT_EQ(linhas(id).size(), 1) << c.nome;
        // Confirms the fake behaved as the table says: a dropped or malformed answer comes after
        // the capture took place, a stall before it.
        EXPECT_EQ(!fake_->order(numero).capturedAmount.isEmpty(), c.capturadaNoServico) << c.nome;

        // The next pass asks for the payment first and captures only what the service does not hold.
        fake_->setOrderSpecial(numero, Fake::Special::None);
        // Leaves just the second pass in the list, so that its first request can be checked to be
        // the query.
        fake_->clearRequests();
        ASSERT_EQ(checkout_.CapturarTransacao(QString::number(id), json), QLatin1String("OK")) << c.nome;
        const std::vector<peers::CheckoutRequest> r = chamadas();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.front().path, QStringLiteral("%1/%2").arg(QLatin1String(Fake::kOrderPath), numero)) << c.nome;
        EXPECT_EQ(r.front().method, QLatin1String("GET"));
        // No capture is sent when the service already holds one, and exactly one when it does not.
        // In both cases the order is queried once.
        EXPECT_EQ(pedidosAoServico(r, numero, "capture"), c.capturadaNoServico ? 0 : 1) << c.nome;
        EXPECT_EQ(pedidosAoServico(r, numero, ""), 1) << c.nome;
        EXPECT_EQ(fake_->order(numero).capturedAmount, QLatin1String("10000")) << c.nome;
        // Whichever way it was settled, the history ends the same: one authorisation and one
        // capture of 100.00.
        EXPECT_EQ(linhas(id), (QStringList{QStringLiteral("F 7 100.00"), QStringLiteral("V 2 100.00")})) << c.nome;
        EXPECT_EQ(coluna(id, "cartao_situacao"), QLatin1String("A"));
        // The record keeps the difference: "conciliado" when the capture was found by the query,
        // "respondido" when the second attempt got its own answer.
        EXPECT_EQ(registroCaptura(id), QLatin1String(c.capturadaNoServico ? "conciliado" : "respondido")) << c.nome;
    }
}

// The query that settles a lost capture can also find that the payment is no longer there to take.
// The order is then marked cancelled and nothing is captured.
TEST_F(Checkout, ALostCaptureOfAnOrderCancelledSinceIsNotCaptured)
{
    pedido(45175, QStringLiteral("lnk"), QStringLiteral("ORD-45175"), QStringLiteral("A"));
    historico(45175, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    Fake::Order o = ordem(QStringLiteral("ORD-45175"));
    o.special = Fake::Special::Stall;
    fake_->addOrder(o);
    QString json;
    // The stall ends this attempt without an answer, which leaves the open record the second call
    // starts from.
    EXPECT_NE(checkout_.CapturarTransacao(QStringLiteral("45175"), json), QLatin1String("OK"));
    // Puts the same order back, now answering normally and cancelled, as if that had happened
    // between the two calls.
    o.special = Fake::Special::None;
    o.statusWord = QStringLiteral("CANCELED");
    fake_->addOrder(o);
    fake_->clearRequests();
    EXPECT_EQ(checkout_.CapturarTransacao(QStringLiteral("45175"), json),
              QStringLiteral("Erro ao capturar a transação: pagamento CANCELED"));
    EXPECT_EQ(pedidosAoServico(chamadas(), QStringLiteral("ORD-45175"), "capture"), 0);
    EXPECT_EQ(coluna(45175, "cartao_situacao"), QLatin1String("C"));
    // The record is closed as refused and does not stay open, so the state of this order is
    // settled.
    EXPECT_EQ(registroCaptura(45175), QLatin1String("recusado"));
}

// Tests the fake itself. The capture tests prove something just if the fake turns down a second
// capture, as otherwise a double request would pass unnoticed. The calls go through the connection
// directly, because the checkout's own checks would stop most of them earlier.
TEST_F(Checkout, TheStandInRefusesWhatTheServiceRefuses)
{
    TBrevantoCheckoutConn conexao;
    int status = 0;
    QString token;
    ASSERT_EQ(conexao.RequestJson(QStringLiteral("450"), QStringLiteral("I"), QStringLiteral("api/public/v2/token"),
                                  QString(), QStringLiteral("1"), sys::json::Value::object(), QString(), status, token,
                                  QStringLiteral("I"), TAutenticacao::BASIC, false, true),
              QLatin1String("OK"));
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET token = '%1' WHERE id_integracao_api = 450")
                       .arg(sys::json::parse(token.toUtf8()).find(QStringLiteral("access_token"))->text()));
    // Sends a PUT on the orders path and leaves the HTTP code in the shared status variable, so
    // status has to be read before the next call. The parameter goes into the address as given,
    // with its slash and query; encoding an order number is done by TCieloCheckout.
    const auto pedir = [&](const QString& parametro, QString& resposta) {
        return conexao.RequestJson(QStringLiteral("450"), QStringLiteral("U"), QStringLiteral("api/public/v2/orders"),
                                   QString(), QStringLiteral("1"), sys::json::Value::object(), parametro, status,
                                   resposta, QStringLiteral("U"), TAutenticacao::OAUTH2, false, true);
    };
    // The optional first request brings the order into the state that makes the second one wrong.
    // The last case asks for 10001 cents of the default 10000, one cent too many.
    const struct {
        const char* palavra;
        const char* antes; // a request that goes first, taken
        const char* pedido;
        const char* recusa;
    } casos[] = {
        {"AUTHORIZED", "capture", "capture", "Transaction already captured"},
        {"AUTHORIZED", "void", "capture", "Transaction already voided"},
        {"AUTHORIZED", "void", "void", "Transaction already voided"},
        {"CANCELED", "", "capture", "Transaction is CANCELED"},
        {"Denied", "", "void", "Transaction is Denied"},
        {"PENDING", "", "capture", "Transaction not authorized"},
        {"AUTHORIZED", "", "capture?amount=10001", "Amount above the authorized amount"},
    };
    int n = 0;
    for (const auto& c : casos) {
        // A new number for each case, so a capture or void from one does not affect the next.
        const QString numero = QStringLiteral("ORD-REC-%1").arg(++n);
        fake_->addOrder(ordem(numero, QLatin1String(c.palavra)));
        QString resposta;
        if (*c.antes)
            ASSERT_EQ(pedir(numero + u'/' + QLatin1String(c.antes), resposta), QLatin1String("OK")) << c.recusa;
        // Copied after the preparing request and before the refused one, so that the comparison
        // below isolates what the refusal did.
        const Fake::Order antes = fake_->order(numero);
        EXPECT_NE(pedir(numero + u'/' + QLatin1String(c.pedido), resposta), QLatin1String("OK"));
        EXPECT_EQ(status, 400) << c.recusa;
        EXPECT_TRUE(resposta.contains(QLatin1String(c.recusa))) << resposta.toStdString();
        // A refusal changes nothing the service holds.
        EXPECT_EQ(fake_->order(numero).capturedAmount, antes.capturedAmount) << c.recusa;
        EXPECT_EQ(fake_->order(numero).statusWord, antes.statusWord) << c.recusa;
    }
    // Within the authorisation it takes a smaller amount, once.
    fake_->addOrder(ordem(QStringLiteral("ORD-REC-OK")));
    QString resposta;
    EXPECT_EQ(pedir(QStringLiteral("ORD-REC-OK/capture?amount=9000"), resposta), QLatin1String("OK"));
    // 9000 of 10000 cents is accepted, and the order counts as paid though part of the
    // authorisation was not taken.
    EXPECT_EQ(fake_->order(QStringLiteral("ORD-REC-OK")).capturedAmount, QLatin1String("9000"));
    EXPECT_EQ(fake_->order(QStringLiteral("ORD-REC-OK")).statusWord, QLatin1String("PAID"));
}

// The status word decides the card state and the kind of history row: paid and authorised payments
// give "A" and an "F" row, denied ones "R" and expired ones "C", both with a "C" row. The row also
// holds the numeric code, for example "C 3 152.40" for a denied payment.
TEST_F(Checkout, PaymentByOrderNumber)
{
    const struct {
        const char* palavra;
        const char* cartao;
        const char* linha;
    } casos[] = {{"paid", "A", "F 2 152.40"}, {"Denied", "R", "C 3 152.40"}, {"EXPIRED", "C", "C 4 152.40"},
                 {"AUTORIZADO", "A", "F 7 152.40"}};
    int id = 45140;
    for (const auto& c : casos) {
        ++id;
        pedido(id, QStringLiteral("lnk"), QStringLiteral("ORD-%1").arg(id), QStringLiteral("P"));
        Fake::Order o = ordem(QStringLiteral("ORD-%1").arg(id), QLatin1String(c.palavra));
        // Cents as the service sends them; 15240 must come back as 152.40 in the history.
        o.unitPrice = QStringLiteral("15240");
        o.brand = QStringLiteral("ELO");
        // A code of its own for each order, so the joined text below, such as "ELOA45141truetrue",
        // shows that brand and code came from this order's answer.
        o.authorizationCode = QStringLiteral("A%1").arg(id);
        fake_->addOrder(o);
        QString json;
        ASSERT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QString::number(id), json), QLatin1String("OK"));
        EXPECT_EQ(chamadas().back().path, QStringLiteral("%1/ORD-%2").arg(QLatin1String(Fake::kOrderPath)).arg(id));
        EXPECT_EQ(coluna(id, "cartao_situacao"), QLatin1String(c.cartao)) << c.palavra;
        EXPECT_EQ(linhas(id), QStringList{QLatin1String(c.linha)}) << c.palavra;
        // The event time and the validity come from the service's times, in the database's own clock.
        EXPECT_EQ(valor(QStringLiteral("SELECT bandeira || codigo_autorizacao || "
                                       "(abs(extract(epoch FROM data_evento - (localtimestamp(0) - interval '1 hour'))) < 5) || "
                                       "(abs(extract(epoch FROM vigencia_autorizacao - (localtimestamp(0) + interval '360 hours'))) < 5) "
                                       "FROM talmo_ven.historico_transacao_cartao WHERE sequencial_pedido = %1").arg(id)),
                  QStringLiteral("ELOA%1truetrue").arg(id));
    }
    // A pending payment writes nothing.
    pedido(45149, QStringLiteral("lnk"), QStringLiteral("ORD-45149"), QStringLiteral("P"));
    // Code 1 is not final, so the call succeeds but leaves the history empty, and the order can be
    // asked about again later.
    fake_->addOrder(ordem(QStringLiteral("ORD-45149"), QStringLiteral("PENDING")));
    QString json;
    EXPECT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45149"), json), QLatin1String("OK"));
    EXPECT_TRUE(linhas(45149).isEmpty());
}

// Three orders show how the stored validity changes the meaning of an empty 404. Past the validity
// it means the payment expired, and the order is closed. Before it, the same answer is an error.
// The third order is paid through its link in the normal way.
TEST_F(Checkout, LinkPaymentsAfterTheAuthorisationLapsed)
{
    // Lapsed: a 404 with an empty body is an expired payment.
    pedido(45150, QStringLiteral("lnk-45150"), QStringLiteral("ORD-45150"), QStringLiteral("P"), 450, QStringLiteral("E"));
    // The "A" row of the link's creation carries the validity that is compared, here one hour in
    // the past.
    historico(45150, QStringLiteral("A"), QStringLiteral("100.00"), QStringLiteral("localtimestamp(0) - interval '1 hour'"), 1);
    fake_->addLink(QStringLiteral("lnk-45150"));
    fake_->setLinkSpecial(QStringLiteral("lnk-45150"), Fake::Special::NotFoundEmpty);
    QString json;
    ASSERT_EQ(checkout_.ConsultarPagamentoIDLink(QStringLiteral("45150"), json), QLatin1String("OK"));
    EXPECT_EQ(chamadas().back().path, QStringLiteral("%1/lnk-45150/payments").arg(QLatin1String(Fake::kLinkPath)));
    // Joined, this reads "C" for the order, "C" for the card, the order number it already had and
    // "true" for a change date. The made-up expired answer must not wipe the order number.
    EXPECT_EQ(coluna(45150, "situacao || cartao_situacao || order_number_link || (data_alteracao IS NOT NULL)"),
              QLatin1String("CCORD-45150true"));
    // The expired answer holds no price, so the value is stored as 0.00 and not taken from the
    // 100.00 of the earlier row.
    EXPECT_EQ(linhas(45150).back(), QLatin1String("C 4 0.00"));

    // Still in force: the same answer is a failure and changes nothing.
    pedido(45151, QStringLiteral("lnk-45151"), QString(), QStringLiteral("P"), 450, QStringLiteral("E"));
    // The one difference that matters from the first order: the validity is still an hour ahead.
    historico(45151, QStringLiteral("A"), QStringLiteral("100.00"), QStringLiteral("localtimestamp(0) + interval '1 hour'"), 1);
    fake_->addLink(QStringLiteral("lnk-45151"));
    fake_->setLinkSpecial(QStringLiteral("lnk-45151"), Fake::Special::NotFoundEmpty);
    EXPECT_EQ(checkout_.ConsultarPagamentoIDLink(QStringLiteral("45151"), json),
              integrations::MontarJsonErro(QStringLiteral("Erro ao executar HTTP 404 (endereço não encontrado no servidor)")));
    EXPECT_EQ(linhas(45151).size(), 1);

    // Paid through the link: its order number stored, "A"/"A", history "P".
    fake_->addLink(QStringLiteral("lnk-45152"));
    // The link id ties this order to the link at the service. The checkout knows just the link and
    // learns the order number from the answer.
    Fake::Order o = ordem(QStringLiteral("ORD-45152"), QStringLiteral("Paid"));
    o.linkId = QStringLiteral("lnk-45152");
    o.unitPrice = QStringLiteral("9990");
    fake_->addOrder(o);
    pedido(45152, QStringLiteral("lnk-45152"), QString(), QStringLiteral("P"), 450, QStringLiteral("E"));
    ASSERT_EQ(checkout_.ConsultarPagamentoIDLink(QStringLiteral("45152"), json), QLatin1String("OK"));
    // "AAORD-45152" is the situation "A", the card state "A" and the number just learned. The
    // later operations by order number need that number to be stored.
    EXPECT_EQ(coluna(45152, "situacao || cartao_situacao || order_number_link"), QLatin1String("AAORD-45152"));
    EXPECT_EQ(linhas(45152), QStringList{QStringLiteral("P 2 99.90")});
}

// A disabled resource gives an empty answer. The capture and the query treat that as a failure and
// write no history, while the delete goes on and cleans up the order locally.
TEST_F(Checkout, DisabledResourceSendsNothing)
{
    pedido(45160, QStringLiteral("lnk-45160"), QStringLiteral("ORD-45160"), QStringLiteral("A"));
    historico(45160, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    for (const char* r : {"CapturarTransacao", "ConsultarPagamentoCheckoutOrderNumber", "ExcluirLinkPagamento"})
        desabilitar(QLatin1String(r));
    QString json;
    EXPECT_EQ(checkout_.CapturarTransacao(QStringLiteral("45160"), json),
              QLatin1String("Retorno da API vazio. Por favor verifique."));
    EXPECT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45160"), json),
              QLatin1String("Retorno da API vazio. Por favor verifique."));
    EXPECT_EQ(linhas(45160).size(), 1);
    // The delete needs no answer: the link fields are emptied all the same.
    EXPECT_EQ(checkout_.ExcluirLinkPagamento(QStringLiteral("45160"), json), QLatin1String("OK"));
    EXPECT_EQ(coluna(45160, "coalesce(id_link, '-') || coalesce(url_link, '-') || cartao_situacao"), QLatin1String("--C"));
    EXPECT_EQ(linhas(45160).back(), QLatin1String("C 5 -"));
    // Counts the token's requests too, so a disabled resource is noticed before a token is
    // fetched.
    EXPECT_TRUE(fake_->requests().empty());
}

// Link ids and order numbers are data from outside and could hold characters with a meaning in an
// address. They are percent-encoded before being added to the path, so they can reach neither a
// different operation nor a query.
TEST_F(Checkout, ServiceValuesStayOneSegmentOfThePath)
{
    // If pasted in unchanged, the order number would turn a plain query into a capture of one cent
    // on another order, and the link id would step out of the links path into the orders.
    pedido(45170, QStringLiteral("../v2/orders/ORD-1"), QStringLiteral("ORD-1/capture?amount=1"), QStringLiteral("A"));
    historico(45170, QStringLiteral("F"), QStringLiteral("100.00"), QStringLiteral("NULL"));
    QString json;
    const QString r = checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45170"), json);
    EXPECT_TRUE(r.contains(QLatin1String("Order not found"))) << r.toStdString();
    // The slash, the question mark and the equals sign become %2F, %3F and %3D, which leaves a
    // single segment that matches no order.
    EXPECT_EQ(chamadas().back().path, QLatin1String(Fake::kOrderPath) + QStringLiteral("/ORD-1%2Fcapture%3Famount%3D1"));
    EXPECT_TRUE(chamadas().back().query.isEmpty());
    checkout_.ConsultarLinkPagamento(QStringLiteral("45170"), json);
    // The two dots stay, but with the slash after them encoded they are part of a longer name and
    // do not mean the parent folder.
    EXPECT_EQ(chamadas().back().path, QLatin1String(Fake::kLinkPath) + QStringLiteral("/..%2Fv2%2Forders%2FORD-1"));
    EXPECT_EQ(linhas(45170).size(), 1);
}

// Compares a service that answers with an error and one that does not answer in time. Both end as
// failed calls with a log row and no history, but just the first has a body to hand to the caller.
TEST_F(Checkout, ServerErrorAndTimeOutAreLoggedFailures)
{
    pedido(45180, QStringLiteral("lnk"), QStringLiteral("ORD-45180"), QStringLiteral("A"));
    Fake::Order o = ordem(QStringLiteral("ORD-45180"));
    o.special = Fake::Special::ServerError;
    fake_->addOrder(o);
    QString json;
    const QString r = checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45180"), json);
    EXPECT_TRUE(r.contains(QLatin1String("Erro ao executar ")) && r.contains(QLatin1String("Internal server error")));
    EXPECT_TRUE(json.contains(QLatin1String("Internal server error")));
    // Added again under the same number, so the second query of the same order meets the stall.
    o.special = Fake::Special::Stall;
    fake_->addOrder(o);
    const QString esgotado = checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45180"), json);
    EXPECT_TRUE(esgotado.contains(QLatin1String("Erro ao executar ")) && esgotado.contains(QLatin1String("esgotado")))
        << esgotado.toStdString();
    EXPECT_TRUE(json.isEmpty());
    // An HTTP 500 is logged as a problem on the server's side, whereas a time-out has no HTTP
    // status to sort it by and falls under the unknown error.
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(situacao, ',' ORDER BY id_integracao_log) FROM talmo_mat.integracao_log "
                                   "WHERE chave = '45180'")),
              QStringLiteral("Integração Pendente (Servidor),ERRO DESCONHECIDO"));
    EXPECT_TRUE(linhas(45180).isEmpty());
    // The bearer token is in no log text.
    const QString token = valor(QStringLiteral("SELECT token FROM talmo_mat.integracao_api WHERE id_integracao_api = 450"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_mat.integracao_log WHERE strpos(json_envio || json_retorno "
                                   "|| mensagem_retorno, '%1') > 0").arg(token)),
              QLatin1String("0"));
}

// First the service sends the bearer token back inside an error, and the token must be removed
// from the result, the answer text and the log while the rest of the message stays readable. Then
// the same query is made over TLS, with and without the CA that signed the service's certificate.
TEST_F(Checkout, AnEchoedTokenIsBlankedAndTlsIsChecked)
{
    pedido(45185, QStringLiteral("lnk"), QStringLiteral("ORD-45185"), QStringLiteral("A"));
    Fake::Order o = ordem(QStringLiteral("ORD-45185"));
    o.special = Fake::Special::EchoAuthorization;
    fake_->addOrder(o);
    QString json;
    const QString r = checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45185"), json);
    const QString token = valor(QStringLiteral("SELECT token FROM talmo_mat.integracao_api WHERE id_integracao_api = 450"));
    // An empty token would make the checks below meaningless, because an empty text is found in
    // any string, both by contains and by strpos.
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(r.contains(QLatin1String("Falha com a credencial"))) << r.toStdString();
    EXPECT_FALSE(r.contains(token));
    EXPECT_FALSE(json.contains(token));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM talmo_mat.integracao_log WHERE strpos(json_envio || json_retorno "
                                   "|| mensagem_retorno, '%1') > 0").arg(token)),
              QLatin1String("0"));

    // Over TLS: a service of the installation's CA answers; without that CA nothing is trusted.
    peers::TestCa ca;
    Fake seguro(kCliente, kSegredo, &ca);
    Fake::Order pago = ordem(QStringLiteral("ORD-45185"), QStringLiteral("PAID"));
    seguro.addOrder(pago);
    // The row now points to the TLS service. Its validity is cleared because the stored token
    // belongs to the first fake, so the call must begin with a token request to the new one.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.integracao_api SET url = '%1', validade_token = NULL "
                                  "WHERE id_integracao_api = 450").arg(seguro.address()));
    EXPECT_TRUE(seguro.address().startsWith(QLatin1String("https://")));
    EXPECT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45185"), json),
              QLatin1String("Falha ao gerar novo token."));
    // The connection fails while the certificate is checked, before the credentials are sent, so
    // the service has received no request.
    EXPECT_TRUE(seguro.requests().empty());
    ca.writeCertificate(ajustes_.caminho(QStringLiteral("ca.pem")));
    // Takes effect for the next call of the same checkout object, without it being built again.
    ajustes_.escrever("CaFile=ca.pem\n");
    ASSERT_EQ(checkout_.ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45185"), json), QLatin1String("OK"));
    // One request for the token and one for the order; the failed attempt left none.
    EXPECT_EQ(seguro.requests().size(), 2u);
    EXPECT_EQ(linhas(45185), QStringList{QStringLiteral("F 2 100.00")});
}

// Two stations renew the token at once: the second station's update waits for the first's, then writes its own
// token, the one its call is sent with; the row ends with one token and its validity.
TEST_F(Checkout, TwoStationsRenewingTheTokenAtOnce)
{
    pedido(45195, QStringLiteral("lnk"), QStringLiteral("ORD-45195"), QStringLiteral("A"));
    fake_->addOrder(ordem(QStringLiteral("ORD-45195")));
    // A session of its own stands in for the other station. Its update stays uncommitted, so it
    // holds the lock on the row while others still read the old, empty validity.
    db::Connection outra(tests::conninfo());
    outra.exec(QStringLiteral("BEGIN"));
    outra.exec(QStringLiteral("UPDATE talmo_mat.integracao_api SET token = 'da-outra-estacao', "
                              "validade_token = localtimestamp(0) + interval '1 hour' WHERE id_integracao_api = 450"));
    QString resultado;
    // The thread uses its own TCieloCheckout, as another station would. The result is written
    // there and read after join, so it needs no lock.
    std::thread estacao([&] {
        QString json;
        resultado = TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("45195"), json);
    });
    // Commits no earlier than when the thread is stuck on the row lock. An earlier commit could
    // let it read the other station's token with an hour of validity and reuse it, and the clash
    // would not be tested.
    tests::esperaUmaSessaoBloqueada(tests::conninfo());
    outra.exec(QStringLiteral("COMMIT"));
    // Joined before the first check, because leaving the function with a running thread still
    // attached would end the whole process.
    estacao.join();
    EXPECT_EQ(resultado, QLatin1String("OK"));
    EXPECT_EQ(fake_->tokenRequests(), 1);
    const QString token = valor(QStringLiteral("SELECT token FROM talmo_mat.integracao_api WHERE id_integracao_api = 450"));
    EXPECT_NE(token, QLatin1String("da-outra-estacao"));
    // The token sent must be the one that ended up in the row. If the station sent one and the row
    // kept another, the next call would go out with a token that this station did not obtain.
    EXPECT_EQ(fake_->requests().back().authorization, QStringLiteral("Bearer ") + token);
    EXPECT_EQ(linhas(45195), QStringList{QStringLiteral("F 7 100.00")});
}

// The order update and the history insert are one block: when the insert fails, the update must be
// undone as well. Replication mode is a session setting, so it must be switched off even then, or
// the later work of that session would run with it on.
TEST_F(Checkout, ReplicationModeOffAfterAFailedBlock)
{
    // The procedure that ends the mode is replaced by one that also records each run in a table.
    // The trigger refuses history rows for order 45190 alone. The table is left in place after the
    // test, so it is created just if missing and emptied first.
    tests::execSql(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS pkg_rpl.desligado_teste (momento timestamp DEFAULT clock_timestamp());"
        "DELETE FROM pkg_rpl.desligado_teste;"
        "CREATE OR REPLACE PROCEDURE pkg_rpl.disable_replication_mode() LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM set_config('talmo.replicacao', '0', false); INSERT INTO pkg_rpl.desligado_teste DEFAULT VALUES; END $$;"
        "CREATE OR REPLACE FUNCTION talmo_ven.recusa_historico_checkout() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN RAISE EXCEPTION 'historico recusado'; END $$;"
        "CREATE TRIGGER recusa_historico_checkout BEFORE INSERT ON talmo_ven.historico_transacao_cartao "
        "FOR EACH ROW WHEN (NEW.sequencial_pedido = 45190) EXECUTE FUNCTION talmo_ven.recusa_historico_checkout()"));
    fake_->addLink(QStringLiteral("lnk-45190"));
    Fake::Order o = ordem(QStringLiteral("ORD-45190"), QStringLiteral("PAID"));
    o.linkId = QStringLiteral("lnk-45190");
    fake_->addOrder(o);
    pedido(45190, QStringLiteral("lnk-45190"), QString(), QStringLiteral("P"), 450, QStringLiteral("E"));
    QString json;
    const QString r = checkout_.ConsultarPagamentoIDLink(QStringLiteral("45190"), json);
    // The trigger and the recording version of the procedure are removed before the checks, so a
    // failed check cannot carry them into other tests.
    tests::execSql(QStringLiteral(
        "DROP TRIGGER recusa_historico_checkout ON talmo_ven.historico_transacao_cartao;"
        "DROP FUNCTION talmo_ven.recusa_historico_checkout();"
        "CREATE OR REPLACE PROCEDURE pkg_rpl.disable_replication_mode() LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM set_config('talmo.replicacao', '0', false); END $$;"));
    EXPECT_TRUE(r.contains(QLatin1String("historico recusado"))) << r.toStdString();
    // The block undone (the order as it was), and the mode switched off after it.
    EXPECT_EQ(coluna(45190, "situacao || cartao_situacao || coalesce(order_number_link, '-')"), QLatin1String("EP-"));
    // One row means the mode was switched off once, after the rollback. Had that happened inside
    // the failed block, the recorded row would have been undone with it and the count would be 0.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pkg_rpl.desligado_teste")), QLatin1String("1"));
}

} // namespace cielocheckouttest
