// The HTTP transport against servers on 127.0.0.1: time-outs, refused connections, TLS verification.
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "platform/net/soap_envelope.h"
#include "platform/net/soap_rpc.h"
#include "tests/peers/http_peer.h"
#include "tests/peers/postal_code_service.h"
#include "tests/peers/test_ca.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Kind = net::ServiceError::Kind;

namespace {

// Builds a complete SOAP 1.1 call with short limits. The tests change the field they are about,
// such as timeouts, caFile or maxReplyBytes, and leave the rest valid, so that a failure can come
// from that one change.
net::HttpRequest soapPost(const QString& url)
{
    net::HttpRequest r;
    r.service = QStringLiteral("Serviço de teste");
    r.url = url;
    r.headers = {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"urn:U_KVR-IKVRCep#ConsultaCep\""}};
    // A request the fake accepts, so that its reply is the one arranged.
    r.body = net::soap::buildEnvelope(
        net::soap::Version::Soap11,
        net::soap::encodeRpcRequest(
            {QStringLiteral("urn:U_KVR-IKVRCep"),
             QStringLiteral("ConsultaCep"),
             {net::soap::RpcParam::string(QStringLiteral("pHashAut"), QStringLiteral("hash-de-teste")),
              net::soap::RpcParam::string(QStringLiteral("cep"), QStringLiteral("01310100")),
              net::soap::RpcParam::string(QStringLiteral("pInfo"), QStringLiteral("teste"))}}));
    // The first limit is for connecting, the second for the reply. The two time-out tests shorten
    // one of them each and check which wait the message names.
    r.timeouts = {2000ms, 2000ms};
    return r;
}

// Runs the request and answers the error it raised (fails the test when none).
net::ServiceError failure(net::HttpRequest r)
{
    net::CurlTransport transport;
    try {
        transport.post(r);
    } catch (const net::ServiceError& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so an error still has
    // to be returned. Its kind is Network, which some callers expect, yet the test fails all the
    // same.
    ADD_FAILURE() << "no error for " << r.url.toStdString();
    return net::ServiceError(Kind::Network, {}, {}, {});
}

// A listening socket on 127.0.0.1 that never accepts, its queue filled: a connection to it hangs.
class SilentListener {
public:
    // Binds to port 0, which the zeroed address asks for, so that the system picks a free port.
    // getsockname then writes the chosen number back into the address, and the filler sockets
    // below connect to it.
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // These connections take the places in the queue that listen() keeps for clients not yet
        // accepted. Once it is full, the connection attempt of the test gets no answer and has to
        // run into its time-out.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because a connect() that finds the queue full would otherwise hang
            // this constructor.
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            // The sockets stay open until the destructor; closing them here would undo the
            // arrangement the test depends on.
            fillers_.push_back(c);
        }
        // The connects return before they are completed, so this leaves the system time to fill
        // the queue before the test uses the port.
        std::this_thread::sleep_for(50ms);
    }
    ~SilentListener()
    {
        for (int c : fillers_)
            ::close(c);
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST(HttpTransport, ReplyTimeOutEndsTheCallAndNamesTheWait)
{
    peers::PostalCodeService fake;
    fake.setMode(peers::PostalCodeService::Mode::Stall);
    fake.setStall(5s);
    net::HttpRequest r = soapPost(fake.endpoint());
    // The reply limit of 300 ms is far below the 5 s stall, so the client gives up first.
    r.timeouts = {2000ms, 300ms};
    QElapsedTimer clock;
    clock.start();
    const net::ServiceError e = failure(r);
    // The bound lies between the 300 ms limit and the 5 s stall: it leaves room for a slow machine
    // and still fails if the call waited for the server.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(e.kind(), Kind::Timeout);
    // 300 ms is shown in seconds with a decimal comma, "0,3 s".
    EXPECT_TRUE(e.message().contains(QStringLiteral("tempo de resposta esgotado após 0,3 s"))) << e.what();
    EXPECT_TRUE(e.message().contains(fake.endpoint())) << e.what();
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Serviço de teste"))) << e.what();
}

TEST(HttpTransport, ConnectTimeOutWhenTheServerNeverAccepts)
{
    SilentListener silent;
    net::HttpRequest r = soapPost(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.port()));
    // The reverse of the previous test: a short connect limit and a long reply limit. An elapsed
    // time under 3 s can then not come from the 5 s reply limit.
    r.timeouts = {300ms, 5000ms};
    QElapsedTimer clock;
    clock.start();
    const net::ServiceError e = failure(r);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(e.kind(), Kind::Timeout);
    EXPECT_TRUE(e.message().contains(QStringLiteral("tempo de conexão esgotado após 0,3 s"))) << e.what();
}

TEST(HttpTransport, RefusedConnection)
{
    const net::ServiceError e = failure(soapPost(QStringLiteral("http://127.0.0.1:%1/x").arg(peers::closedPort())));
    // A refused connection has its own kind, apart from Timeout and from the Network of a
    // connection lost later.
    EXPECT_EQ(e.kind(), Kind::ConnectFailed);
    EXPECT_TRUE(e.message().contains(QStringLiteral("conexão recusada"))) << e.what();
}

TEST(HttpTransport, ConnectionClosedMidReply)
{
    peers::PostalCodeService fake;
    fake.setMode(peers::PostalCodeService::Mode::Close);
    const net::ServiceError e = failure(soapPost(fake.endpoint()));
    // The connection was made and then lost, hence Network and not ConnectFailed.
    EXPECT_EQ(e.kind(), Kind::Network);
    EXPECT_TRUE(e.message().contains(QStringLiteral("encerrada"))) << e.what();
}

TEST(HttpTransport, OnlyHttpAndHttpsAddresses)
{
    // Two schemes other than HTTP, an address with no scheme and an empty string must all be
    // refused as wrong configuration.
    for (const QString& url : {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("127.0.0.1:80"), QString()}) {
        const net::ServiceError e = failure(soapPost(url));
        EXPECT_EQ(e.kind(), Kind::Configuration) << url.toStdString();
    }
}

TEST(HttpTransport, StatusAndBodyOfAnyReplyComeBack)
{
    peers::PostalCodeService fake;
    fake.setStatus(404, "text/html", "<h1>Not here</h1>");
    net::CurlTransport transport;
    // At this level a 404 is a reply like another and raises nothing. Turning a status into an
    // error is left to the SOAP client, whose tests expect HttpStatus for it.
    const net::HttpResponse response = transport.post(soapPost(fake.endpoint()));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_EQ(response.body, "<h1>Not here</h1>");
}

TEST(HttpTransport, ReplyOverTheLimitIsRefused)
{
    peers::PostalCodeService fake;
    fake.setStatus(200, "text/xml", QByteArray(64 * 1024, 'x'));
    net::HttpRequest r = soapPost(fake.endpoint());
    // The fake sends 65536 bytes against a limit of 1024, so the reply must end in an error rather
    // than come back cut short.
    r.maxReplyBytes = 1024;
    EXPECT_EQ(failure(r).kind(), Kind::BadReply);
}

// One CA serves the whole suite, made before its first test and deleted after its last. The
// directory and the file path belong to the fixture object, which googletest creates anew for each
// test, so the CA file is written again every time.
class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ca = new peers::TestCa(); }
    static void TearDownTestSuite() { delete ca; }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // directory for its CA file.
        ASSERT_TRUE(dir.isValid());
        caFile = dir.filePath(QStringLiteral("ca.pem"));
        ca->writeCertificate(caFile);
    }
    static peers::TestCa* ca;
    QTemporaryDir dir;
    QString caFile;
};
// Null until SetUpTestSuite runs; tests of this fixture may use it freely, other tests may not.
peers::TestCa* Tls::ca = nullptr;

TEST_F(Tls, TrustedThroughTheGivenCaFile)
{
    peers::PostalCodeService fake(QStringLiteral("hash-de-teste"), ca);
    net::HttpRequest r = soapPost(fake.endpoint());
    r.caFile = caFile;
    net::CurlTransport transport;
    const net::HttpResponse response = transport.post(r);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.contains("ConsultaCepResponse"));
    ASSERT_EQ(fake.requestCount(), 1);
    // An empty problem means that the fake found nothing to object to in the request it read.
    EXPECT_EQ(fake.requests().front().problem, QString());
}

TEST_F(Tls, UntrustedServerFailsWithTheSystemBundle)
{
    peers::PostalCodeService fake(QStringLiteral("hash-de-teste"), ca);
    // caFile is left unset here, so the certificate is checked against the system's authorities,
    // which do not include the test CA.
    const net::ServiceError e = failure(soapPost(fake.endpoint()));
    EXPECT_EQ(e.kind(), Kind::Untrusted);
    EXPECT_TRUE(e.message().contains(QStringLiteral("certificado do servidor não confiável"))) << e.what();
    EXPECT_EQ(fake.requestCount(), 0) << "nothing is sent to a server that did not verify";
}

TEST_F(Tls, CertificateForAnotherHostFails)
{
    // The certificate comes from the CA that the request trusts, so the host name is the one thing
    // wrong with it.
    const peers::Credential other = ca->issueServer({"outro.exemplo"}, {});
    httplib::SSLServer server(other.certificate(), other.key());
    // A plain int is enough: the handler runs while the server is up, and the value is read after
    // join().
    int requests = 0;
    server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content("<x/>", "text/xml");
    });
    // Binding before the thread starts gives the port at once; the loop below then waits until the
    // server accepts connections.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
    net::HttpRequest r = soapPost(QStringLiteral("https://127.0.0.1:%1/x").arg(port));
    r.caFile = caFile;
    const net::ServiceError e = failure(r);
    // stop() has to come before join(), because the thread stays in listen_after_bind() until the
    // server is told to end.
    server.stop();
    thread.join();
    EXPECT_EQ(e.kind(), Kind::Untrusted) << e.what();
    EXPECT_EQ(requests, 0);
}

TEST_F(Tls, UnreadableCaFileIsAConfigurationError)
{
    peers::PostalCodeService fake(QStringLiteral("hash-de-teste"), ca);
    net::HttpRequest r = soapPost(fake.endpoint());
    // The file is never written. The server itself would verify with the right CA, so the error
    // can come from the path alone, and the message must name it.
    r.caFile = dir.filePath(QStringLiteral("nao-existe.pem"));
    const net::ServiceError e = failure(r);
    EXPECT_EQ(e.kind(), Kind::Configuration) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("nao-existe.pem"))) << e.what();
}

} // namespace

namespace {

// A server that requires a client certificate issued by the test CA.
struct ClientCertificateServer {
    // Starts the server and returns once it is accepting, so url() can be used straight away. The
    // handler and the thread capture this, so the object has to stay where it was built.
    explicit ClientCertificateServer(const peers::TestCa& ca)
        : credential(ca.issueServer())
    {
        // Handing the server a store makes it demand a client certificate. The store holds the
        // test CA alone, so certificates of another authority do not verify.
        X509_STORE* store = X509_STORE_new();
        X509_STORE_add_cert(store, ca.authority().certificate());
        server = std::make_unique<httplib::SSLServer>(credential.certificate(), credential.key(), store);
        server->Post(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content("<ok/>", "text/xml");
        });
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~ClientCertificateServer()
    {
        server->stop();
        thread.join();
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/x").arg(port); }

    // Members are destroyed in reverse order, so the certificate and key outlive the server built
    // from them.
    peers::Credential credential;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    // Atomic because the handler counts on a server thread while the test reads the value with the
    // server still running.
    std::atomic<int> requests{0};
};

} // namespace

TEST_F(Tls, ClientCertificateInMemoryIsPresentedWhenTheServerAsks)
{
    ClientCertificateServer server(*ca);
    const peers::Credential client = ca->issueClient("cliente de teste");
    net::HttpRequest r = soapPost(server.url());
    r.caFile = caFile;
    r.clientCertificate = {QByteArray::fromStdString(client.certificatePem()),
                           QByteArray::fromStdString(client.keyPem())};
    net::CurlTransport transport;
    EXPECT_EQ(transport.post(r).status, 200);
    EXPECT_EQ(server.requests, 1);

    // Without one, or with one of another CA, the server ends the handshake and sees no request.
    peers::TestCa other("Outra AC");
    const peers::Credential stranger = other.issueClient("estranho");
    for (const net::ClientCertificate& certificate :
         {net::ClientCertificate{}, net::ClientCertificate{QByteArray::fromStdString(stranger.certificatePem()),
                                                           QByteArray::fromStdString(stranger.keyPem())}}) {
        r.clientCertificate = certificate;
        const net::ServiceError e = failure(r);
        // The client does trust this server; it is the server that ends the handshake. That is why
        // the kind is Network and not Untrusted.
        EXPECT_EQ(e.kind(), Kind::Network) << e.what();
    }
    // Still 1 from the first call: neither of the two refused attempts reached the handler.
    EXPECT_EQ(server.requests, 1);
}

// A header with an empty value goes on the wire as "name:" (libcurl would leave it out otherwise).
TEST(HttpTransport, AnEmptyHeaderValueIsSent)
{
    // A bare socket instead of an HTTP server, because the test needs the exact bytes of the
    // header lines and not a parsed form of them.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ASSERT_EQ(::listen(fd, 1), 0);
    std::string cabeca;
    std::thread servidor([&] {
        const int c = ::accept(fd, nullptr, nullptr);
        char buf[4096];
        // One recv() may bring only part of the header, so the text is gathered until the blank
        // line that ends it.
        while (cabeca.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            // Zero means that the client closed and a negative value an error; leaving the loop
            // lets the thread finish, so join() does not wait for ever.
            if (n <= 0)
                break;
            cabeca.append(buf, size_t(n));
        }
        // A zero Content-Length makes the reply complete at once, with no body to wait for. The
        // send leaves out the terminating null of the array.
        const char resposta[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, resposta, sizeof resposta - 1, 0);
        ::close(c);
    });
    net::HttpRequest r;
    r.service = QStringLiteral("Serviço de teste");
    r.url = QStringLiteral("http://127.0.0.1:%1/x").arg(ntohs(a.sin_port));
    r.headers = {{"x-vazio", ""}, {"x-cheio", "1"}};
    r.timeouts = {2000ms, 2000ms};
    net::CurlTransport transport;
    EXPECT_EQ(transport.get(r).status, 200);
    // The thread writes cabeca, so it must have ended before the checks read it.
    servidor.join();
    ::close(fd);
    // The leading line break ties the match to the start of a line, and the one after the colon
    // shows that nothing follows it, not even a space.
    EXPECT_NE(cabeca.find("\r\nx-vazio:\r\n"), std::string::npos) << cabeca;
    EXPECT_NE(cabeca.find("\r\nx-cheio: 1\r\n"), std::string::npos) << cabeca;
}
