// The postal-code client: the address it posts to, the transport it uses, and what it refuses.
#include "cte/editor/ws_cep.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "tests/peers/postal_code_service.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kHashCep = QStringLiteral("Hash-Do-Cliente-77");

// The real transport, counting the posts that go through it.
class CountingTransport : public net::HttpTransport {
public:
    net::HttpResponse post(const net::HttpRequest& request) override
    {
        urls << request.url;
        return real.post(request);
    }
    net::HttpResponse get(const net::HttpRequest& request) override
    {
        urls << request.url;
        return real.get(request);
    }
    net::CurlTransport real;
    QStringList urls;
};

class WsCepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = qgetenv("CTE_INSTALLATION_SETTINGS");
        path = dir.filePath(QStringLiteral("installation.ini"));
        qputenv("CTE_INSTALLATION_SETTINGS", path.toLocal8Bit());
        fake.addCep({QStringLiteral("3550308"),
                     QStringLiteral("01310100"),
                     QStringLiteral("AVENIDA PAULISTA"),
                     QStringLiteral("SP"),
                     QStringLiteral("SÃO PAULO"),
                     QString(),
                     {QStringLiteral("bairro")}});
    }
    void TearDown() override
    {
        if (previous.isEmpty())
            qunsetenv("CTE_INSTALLATION_SETTINGS");
        else
            qputenv("CTE_INSTALLATION_SETTINGS", previous);
    }
    void settings(const QString& address)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[PostalCodeService]\nAddress=%1\nHashAut=%2\n").arg(address, kHashCep).toUtf8());
    }

    QTemporaryDir dir;
    QString path;
    QByteArray previous;
    peers::PostalCodeService fake{kHashCep};
};

TEST_F(WsCepTest, GivenAddressAndTransportAreUsed)
{
    settings(QStringLiteral("http://127.0.0.1:1")); // not used: the address given wins
    auto transport = std::make_shared<CountingTransport>();
    const std::shared_ptr<cte::IKVRCep> client = cte::GetIKVRCep(fake.endpoint(), transport);
    const cte::CepStructArray answer = client->ConsultaCep(kHashCep, QStringLiteral("01310100"), QStringLiteral("info"));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].nome_munic, QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(answer[0].cod_munic, QStringLiteral("3550308"));
    EXPECT_EQ(answer[0].bairro, QString());
    EXPECT_EQ(transport->urls, QStringList{fake.endpoint()});
    EXPECT_EQ(fake.requests().at(0).problem, QString());
}

TEST_F(WsCepTest, EmptyAddressIsTheSettingWithTheServicePath)
{
    settings(fake.address() + QStringLiteral("/"));
    const auto answer = cte::GetIKVRCep()->ConsultaEndereco(kHashCep, QStringLiteral("PAULISTA"), {}, {},
                                                            QStringLiteral("SP"), 3, QStringLiteral("info"));
    ASSERT_EQ(answer.size(), 1u);
    const peers::PostalRequest r = fake.requests().at(0);
    EXPECT_EQ(r.path, QString::fromLatin1(peers::PostalCodeService::kPath));
    EXPECT_EQ(r.problem, QString());
    EXPECT_EQ(r.param(QStringLiteral("limit")), QStringLiteral("3"));
}

TEST_F(WsCepTest, UnusableSettingsAreRefusedBeforeAnyRequest)
{
    for (const QString& address :
         {QString(), QStringLiteral("http://usuario:senha@127.0.0.1:80"), QStringLiteral("http://127.0.0.1:80?x=1")}) {
        settings(address);
        try {
            cte::GetIKVRCep();
            ADD_FAILURE() << address.toStdString();
        } catch (const net::ServiceError& e) {
            EXPECT_EQ(e.kind(), net::ServiceError::Kind::Configuration);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Serviço de consulta de CEP"))) << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("senha"))) << e.what();
        }
    }
    EXPECT_EQ(fake.requestCount(), 0);
}

TEST_F(WsCepTest, AReturnThatIsNoListOfCepStructIsABadReply)
{
    settings(fake.address());
    for (const QByteArray& ret : {QByteArray("<return xsi:type=\"xsd:string\">01310100</return>"),
                                  QByteArray("<return><item>texto</item></return>")}) {
        fake.setStatus(200, "text/xml",
                       "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><e:Body>"
                       "<n:ConsultaCepResponse xmlns:n=\"urn:U_KVR-IKVRCep\">"
                           + ret + "</n:ConsultaCepResponse></e:Body></e:Envelope>");
        try {
            cte::GetIKVRCep()->ConsultaCep(kHashCep, QStringLiteral("01310100"), {});
            ADD_FAILURE() << ret.constData();
        } catch (const net::ServiceError& e) {
            EXPECT_EQ(e.kind(), net::ServiceError::Kind::BadReply) << e.what();
        }
    }
}

} // namespace
