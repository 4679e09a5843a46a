// The transport's methods and the request helpers, against the fake webhook service's echo path.
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "tests/peers/fake_webhook_service.h"
#include <gtest/gtest.h>

namespace {

struct Eco {
    int status = 0;
    QByteArray metodo, corpo;
};

} // namespace

TEST(HttpMethods, EachMethodReachesTheServerWithItsBody)
{
    // A fake per test keeps its list of received requests limited to the ones made here.
    peers::FakeWebhookService fake(QStringLiteral("u"), QStringLiteral("p"));
    net::CurlTransport transport;
    // DELETE is listed with and without a body because both forms have to work; GET goes without
    // one.
    const std::vector<std::pair<QByteArray, QByteArray>> casos{
        {"POST", R"({"a":1})"}, {"PUT", R"({"b":2})"}, {"DELETE", R"({"c":3})"},
        {"PATCH", R"({"d":4})"}, {"GET", ""},          {"DELETE", ""},
    };
    for (const auto& [metodo, corpo] : casos) {
        net::HttpRequest r;
        r.service = QStringLiteral("Eco");
        r.url = fake.address() + QLatin1String(peers::FakeWebhookService::kEcoPath);
        r.headers = {{"Content-Type", "application/json"}};
        r.body = corpo;
        const net::HttpResponse resposta = transport.send(metodo, r);
        EXPECT_EQ(resposta.status, 200) << metodo.constData();
        // The echo path answers with what it received, so equality here shows that the body
        // survived the trip in both directions.
        EXPECT_EQ(resposta.body, corpo) << metodo.constData();
    }
    const auto pedidos = fake.requests();
    // Fatal on purpose: the loop below indexes pedidos by the positions of casos, and a shorter
    // list would be read past its end.
    ASSERT_EQ(pedidos.size(), casos.size());
    for (size_t i = 0; i < casos.size(); ++i) {
        EXPECT_EQ(pedidos[i].method.toLatin1(), casos[i].first);
        EXPECT_EQ(pedidos[i].body, casos[i].second);
    }
}

TEST(HttpMethods, UnknownMethodIsRefusedBeforeAnyRequest)
{
    peers::FakeWebhookService fake(QStringLiteral("u"), QStringLiteral("p"));
    net::CurlTransport transport;
    net::HttpRequest r;
    r.url = fake.address() + QLatin1String(peers::FakeWebhookService::kEcoPath);
    try {
        transport.send("TRACE", r);
        // Without this line the test would pass when send() raises nothing.
        ADD_FAILURE() << "TRACE sent";
    } catch (const net::ServiceError& e) {
        EXPECT_EQ(e.kind(), net::ServiceError::Kind::Configuration);
    }
    // An empty list shows that the refusal came before anything went out, not from the server's
    // answer.
    EXPECT_TRUE(fake.requests().empty());
}

TEST(HttpMethods, BasicAuthorizationIsUtf8AndItsValuesAreSecrets)
{
    peers::FakeWebhookService fake(QStringLiteral("u"), QStringLiteral("p"));
    net::CurlTransport transport;
    net::HttpRequest r;
    r.url = fake.address() + QLatin1String(peers::FakeWebhookService::kEcoPath);
    // The accented letters take two bytes in UTF-8 and the euro sign three; the euro has no
    // Latin-1 form, so a Latin-1 encoding would fail the comparison below.
    net::basicAuthorization(r, QStringLiteral("josé"), QStringLiteral("señа€"));
    transport.send("POST", r);
    const QString header = fake.requests().at(0).authorization;
    ASSERT_TRUE(header.startsWith(QStringLiteral("Basic ")));
    // mid(6) drops the six characters of "Basic " and leaves the Base64 part.
    EXPECT_EQ(QByteArray::fromBase64(header.mid(6).toLatin1()), QStringLiteral("josé:señа€").toUtf8());
    EXPECT_TRUE(r.secrets.contains(QStringLiteral("señа€")));
    // The encoded pair must be a secret too, since anyone can decode it back to the password.
    EXPECT_TRUE(r.secrets.contains(header.mid(6)));
    EXPECT_EQ(net::withoutSecrets(header, r.secrets), QStringLiteral("Basic ***"));

    net::HttpRequest b;
    net::bearerAuthorization(b, QStringLiteral("tok.en-1"));
    ASSERT_EQ(b.headers.size(), 1u);
    EXPECT_EQ(b.headers[0].second, QByteArray("Bearer tok.en-1"));
    EXPECT_EQ(b.secrets, QStringList{QStringLiteral("tok.en-1")});
}

TEST(HttpMethods, FormBodyAndPathSegmentsAreEncoded)
{
    // A space becomes %20, not "+", and ç becomes its two UTF-8 bytes, %C3%A7.
    EXPECT_EQ(net::formBody({{QStringLiteral("grant_type"), QStringLiteral("password")},
                             {QStringLiteral("user name"), QStringLiteral("a&b=c ç/")}}),
              QByteArray("grant_type=password&user%20name=a%26b%3Dc%20%C3%A7%2F"));
    // The slash is encoded as well, so that a value such as 12/3 stays one path segment instead of
    // becoming two.
    EXPECT_EQ(net::encodePathSegment(QStringLiteral("12/3 ?#%")), QStringLiteral("12%2F3%20%3F%23%25"));
    EXPECT_EQ(net::encodePathSegment(QStringLiteral("AZaz09-._~")), QStringLiteral("AZaz09-._~"));
}
