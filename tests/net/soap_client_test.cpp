// SOAP 1.1 RPC calls through the client: the request the service sees, the reading of inline and
// multi-referenced replies, and the errors of faults, HTTP statuses and replies that are not envelopes.
#include "platform/net/service_error.h"
#include "platform/net/soap_client.h"
#include "tests/peers/postal_code_service.h"
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Kind = net::ServiceError::Kind;
using Mode = peers::PostalCodeService::Mode;
using net::soap::RpcParam;

namespace {

// The fake is built with this value and expects it as pHashAut; the secrecy tests search the error
// texts for it.
const QString kHash = QStringLiteral("Zq8-segredo-7Hs");
const QString kNs = QStringLiteral("urn:U_KVR-IKVRCep");

// The connect limit stays at 2 s; callers choose the reply limit, which the stall case lowers to
// 300 ms.
net::soap::Client clientFor(const QString& url, std::chrono::milliseconds reply = 3000ms)
{
    return net::soap::Client({QStringLiteral("Serviço de teste"), url, {2000ms, reply}, {}});
}

net::soap::RpcCall consultaCep(const QString& cep, const QString& hash = kHash)
{
    // The hash goes in as a secretString, which is how the client knows to keep it out of error
    // texts; the other parameters are ordinary strings.
    return {kNs,
            QStringLiteral("ConsultaCep"),
            {RpcParam::secretString(QStringLiteral("pHashAut"), hash), RpcParam::string(QStringLiteral("cep"), cep),
             RpcParam::string(QStringLiteral("pInfo"), QStringLiteral("teste"))}};
}

const QString kAction = QStringLiteral("urn:U_KVR-IKVRCep#ConsultaCep");

net::ServiceError failure(net::soap::Client client,
                          const net::soap::RpcCall& call = consultaCep(QStringLiteral("01310100")))
{
    try {
        client.callRpc(kAction, call);
    } catch (const net::ServiceError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    // Reached only when the call succeeded. The test has already been marked as failed, and the
    // function still owes a return value.
    return net::ServiceError(Kind::Network, {}, {}, {});
}

peers::CepRow paulista()
{
    // The row is awkward on purpose: the street holds &, < and >, the city an accent, and bairro
    // has a text but is also listed as nil. The reply must mark it nil, and a reader must then see
    // no text.
    return {QStringLiteral("3550308"), QStringLiteral("01310100"),  QStringLiteral("AVENIDA PAULISTA & CIA <1>"),
            QStringLiteral("SP"),      QStringLiteral("SÃO PAULO"), QStringLiteral("BELA VISTA"),
            {QStringLiteral("bairro")}};
}

TEST(SoapRpc, RequestAsTheServiceReadsIt)
{
    peers::PostalCodeService fake(kHash);
    fake.addCep(paulista());
    net::soap::Client client = clientFor(fake.endpoint());
    const net::soap::RpcCall call{kNs,
                                  QStringLiteral("ConsultaEndereco"),
                                  {RpcParam::secretString(QStringLiteral("pHashAut"), kHash),
                                   RpcParam::string(QStringLiteral("endereco"), QStringLiteral("PAULISTA & <X>")),
                                   RpcParam::string(QStringLiteral("bairro"), {}),
                                   RpcParam::string(QStringLiteral("nome_munic"), QStringLiteral("SÃO PAULO")),
                                   RpcParam::string(QStringLiteral("uf"), QStringLiteral("SP")),
                                   RpcParam::integer(QStringLiteral("limit"), 7),
                                   RpcParam::string(QStringLiteral("pInfo"), QStringLiteral("info"))}};
    client.callRpc(QStringLiteral("urn:U_KVR-IKVRCep#ConsultaEndereco"), call);
    const auto requests = fake.requests();
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_EQ(requests.size(), 1u);
    const peers::PostalRequest& r = requests.front();
    EXPECT_EQ(r.problem, QString());
    // The client adds the quotes around the action; the caller passes it without them.
    EXPECT_EQ(r.soapAction, QStringLiteral("\"urn:U_KVR-IKVRCep#ConsultaEndereco\""));
    EXPECT_EQ(r.contentType, QStringLiteral("text/xml; charset=utf-8"));
    // The fake gives the text after parsing, so equality shows that & and < were escaped once on
    // the way out, neither left raw nor escaped twice.
    EXPECT_EQ(r.param(QStringLiteral("endereco")), QStringLiteral("PAULISTA & <X>"));
    EXPECT_EQ(r.param(QStringLiteral("nome_munic")), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(r.param(QStringLiteral("limit")), QStringLiteral("7"));
    // Counted from 0, index 5 is limit, the one integer parameter. Its declared type is compared
    // by namespace, so the prefix used in the request does not matter.
    EXPECT_EQ(r.types.at(5), QStringLiteral("{http://www.w3.org/2001/XMLSchema}int"));
}

TEST(SoapRpc, InlineAndMultiRefRepliesReadAlike)
{
    // The same data goes through both reply forms, with values written in place or held in
    // separate elements and referred to, and the same checks must hold for either.
    for (const Mode mode : {Mode::Inline, Mode::MultiRef}) {
        peers::PostalCodeService fake(kHash);
        fake.addCep(paulista());
        peers::CepRow second = paulista();
        second.endereco = QStringLiteral("RUA DOIS");
        // The second row keeps the postal code, so both rows answer the query, but its bairro is
        // no longer nil and must read as BELA VISTA.
        second.nil.clear();
        fake.addCep(second);
        fake.setMode(mode);
        const net::soap::RpcValue v =
            clientFor(fake.endpoint()).callRpc(kAction, consultaCep(QStringLiteral("01310100")));
        ASSERT_EQ(v.items.size(), 2u) << int(mode);
        EXPECT_EQ(v.items[0].memberText(QStringLiteral("endereco")), QStringLiteral("AVENIDA PAULISTA & CIA <1>"));
        EXPECT_EQ(v.items[0].memberText(QStringLiteral("nome_munic")), QStringLiteral("SÃO PAULO"));
        // Fatal, because the next line dereferences the pointer. A nil member is present and
        // flagged, not missing.
        ASSERT_NE(v.items[0].member(QStringLiteral("bairro")), nullptr);
        EXPECT_TRUE(v.items[0].member(QStringLiteral("bairro"))->nil);
        EXPECT_EQ(v.items[0].memberText(QStringLiteral("bairro")), QString());
        EXPECT_EQ(v.items[1].memberText(QStringLiteral("endereco")), QStringLiteral("RUA DOIS"));
        EXPECT_EQ(v.items[1].memberText(QStringLiteral("bairro")), QStringLiteral("BELA VISTA"));
    }
}

// Replies as other servers write them: targets before the response, nested references, an empty array.
TEST(SoapRpc, MultiRefTargetsAnywhereInTheBody)
{
    const QByteArray head = "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><e:Body>";
    const QByteArray tail = "</e:Body></e:Envelope>";
    struct Case {
        const char* name;
        QByteArray body;
        QStringList ceps;
    };
    // In the first case the response points to a, whose items point to x and then b. The result is
    // 1, 2: the order of the references counts, not that of the targets, where b comes before x.
    // In the second, ret leads to a, its item's cep leads to c, and the text is 7.
    const std::vector<Case> cases{
        {"targets first",
         "<s id=\"b\"><cep>2</cep></s><a id=\"a\"><i href=\"#x\"/><i href=\"#b\"/></a>"
         "<r:R xmlns:r=\"urn:r\"><whatever href=\"#a\"/></r:R><s id=\"x\"><cep>1</cep></s>",
         {"1", "2"}},
        {"nested inside the response",
         "<r:R xmlns:r=\"urn:r\"><ret href=\"#a\"/><a id=\"a\"><i><cep href=\"#c\"/></i></a><v id=\"c\">7</v></r:R>",
         {"7"}},
        {"nil member", "<r:R xmlns:r=\"urn:r\"><ret><i><cep xsi:nil=\"true\">ignored</cep></i></ret></r:R>", {""}},
        {"empty array", "<r:R xmlns:r=\"urn:r\"><ret/></r:R>", {}},
    };
    for (const Case& c : cases) {
        const net::soap::Reply reply = net::soap::readEnvelope(net::soap::Version::Soap11, head + c.body + tail);
        const net::soap::RpcValue v = net::soap::decodeRpcResult(reply.body);
        QStringList ceps;
        for (const auto& item : v.items)
            ceps << item.memberText(QStringLiteral("cep"));
        // A nil member gives one item with empty text, while an empty array gives no items at all;
        // the two must not be confused.
        EXPECT_EQ(ceps, c.ceps) << c.name;
    }
    const auto broken = [&](const QByteArray& body) {
        // The envelope is read outside EXPECT_THROW, so the expected error has to come from
        // decoding the references and not from reading the envelope.
        const net::soap::Reply reply = net::soap::readEnvelope(net::soap::Version::Soap11, head + body + tail);
        EXPECT_THROW(net::soap::decodeRpcResult(reply.body), net::soap::MalformedReply) << body.constData();
    };
    // No element carries the id nada, so the reference leads nowhere.
    broken("<r:R xmlns:r=\"urn:r\"><ret href=\"#nada\"/></r:R>");
    // References must stay within the envelope; an address elsewhere is malformed and not
    // something to fetch.
    broken("<r:R xmlns:r=\"urn:r\"><ret href=\"http://outro/x\"/></r:R>");
    // The item of a points back to a, so following references without a check would never end.
    broken("<a id=\"a\"><i href=\"#a\"/></a><r:R xmlns:r=\"urn:r\"><ret href=\"#a\"/></r:R>"); // a cycle
    // A response with no return element is an error, unlike the empty ret above, which is a valid
    // empty list.
    broken("<r:R xmlns:r=\"urn:r\"/>");
    broken("");
}

TEST(SoapRpc, FaultGivesCodeAndText)
{
    peers::PostalCodeService fake(kHash);
    fake.setFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Base de CEP indisponível"));
    const net::ServiceError e = failure(clientFor(fake.endpoint()));
    EXPECT_EQ(e.kind(), Kind::Fault);
    // The fault arrives with HTTP 500 and is still reported as Fault. The same status with an HTML
    // page, in the next test, gives HttpStatus, so the body has to be examined before the status
    // decides.
    EXPECT_EQ(e.httpStatus(), 500);
    EXPECT_EQ(e.faultCode(), QStringLiteral("SOAP-ENV:Server"));
    EXPECT_EQ(e.faultText(), QStringLiteral("Base de CEP indisponível"));
    EXPECT_TRUE(e.message().contains(QStringLiteral("Base de CEP indisponível"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("Serviço de teste"))) << e.what();
}

TEST(SoapRpc, StatusAndReplyErrors)
{
    struct Case {
        const char* name;
        std::function<void(peers::PostalCodeService&)> arrange;
        Kind kind;
        QString says;
    };
    // The kinds follow one rule: an error status without a fault gives HttpStatus, and a reply
    // with status 200 that cannot be used gives BadReply. The text in says must let a reader tell
    // the cases apart.
    const std::vector<Case> cases{
        {"404", [](auto& f) { f.setStatus(404, "text/html", "<h1>Not Found</h1>"); }, Kind::HttpStatus,
         QStringLiteral("HTTP 404")},
        {"503 text", [](auto& f) { f.setStatus(503, "text/plain", "down"); }, Kind::HttpStatus,
         QStringLiteral("HTTP 503")},
        {"500 html", [](auto& f) { f.setStatus(500, "text/html", "<p>oops</p>"); }, Kind::HttpStatus,
         QStringLiteral("HTTP 500")},
        {"html page", [](auto& f) { f.setMode(Mode::Html); }, Kind::BadReply, QStringLiteral("text/html")},
        {"not xml", [](auto& f) { f.setMode(Mode::NotXml); }, Kind::BadReply, QStringLiteral("não é XML")},
        {"other envelope",
         [](auto& f) {
             // A well-formed SOAP 1.2 envelope, refused because its namespace is not that of the
             // 1.1 client.
             f.setStatus(200, "application/soap+xml",
                         "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>");
         },
         Kind::BadReply, QStringLiteral("envelope SOAP")},
        {"not an rpc reply",
         [](auto& f) {
             // Here the envelope is right and its body empty, so the error arises one step later,
             // when the response element is looked for.
             f.setStatus(200, "text/xml",
                         "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body/></e:Envelope>");
         },
         Kind::BadReply, QStringLiteral("elemento de resposta")},
    };
    for (const Case& c : cases) {
        // A new fake for each case, so that no arranged status or mode carries over to the next.
        peers::PostalCodeService fake(kHash);
        c.arrange(fake);
        const net::ServiceError e = failure(clientFor(fake.endpoint()));
        EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
        EXPECT_TRUE(e.message().contains(c.says)) << c.name << ": " << e.what();
        // Whatever the kind, the message has to name the address that was called.
        EXPECT_TRUE(e.message().contains(fake.endpoint())) << c.name << ": " << e.what();
    }
}

// Whatever fails, and also when the server echoes the secret back, no error text holds it.
TEST(SoapRpc, NoErrorTextHoldsTheSecret)
{
    // The secret comes back by different routes: within the fault text, as the fault code itself
    // and as the body of a 403. The last two entries fail without an arranged echo, through a
    // reply that is not XML and through a time-out.
    const std::vector<std::function<void(peers::PostalCodeService&)>> failures{
        [](auto& f) { f.setFault(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("hash %1 recusado").arg(kHash)); },
        [](auto& f) { f.setFault(kHash, QStringLiteral("x")); },
        [](auto& f) { f.setStatus(403, "text/plain", kHash.toUtf8()); },
        [](auto& f) { f.setMode(Mode::NotXml); },
        [](auto& f) {
            // The 3 s stall is ten times the reply limit of 300 ms passed below, so this entry
            // ends in a time-out.
            f.setMode(Mode::Stall);
            f.setStall(3s);
        },
    };
    for (std::size_t i = 0; i < failures.size(); ++i) {
        peers::PostalCodeService fake(kHash);
        failures[i](fake);
        const net::ServiceError e = failure(clientFor(fake.endpoint(), 300ms));
        // Every text that the error offers is searched, not just the message, since a caller may
        // log any of them.
        for (const QString& text : {e.message(), QString::fromUtf8(e.what()), e.cause(), e.faultCode(), e.faultText()})
            EXPECT_FALSE(text.contains(kHash)) << i << ": " << text.toStdString();
    }
    // A wrong hash: the service's own words, not the value.
    peers::PostalCodeService fake(kHash);
    // The hash sent here differs from the one the fake knows, which shows that hiding follows the
    // value given in the call and not a fixed one.
    const net::ServiceError e =
        failure(clientFor(fake.endpoint()), consultaCep(QStringLiteral("01310100"), QStringLiteral("Outro-Valor-99")));
    EXPECT_EQ(e.kind(), Kind::Fault);
    EXPECT_FALSE(e.message().contains(QStringLiteral("Outro-Valor-99"))) << e.what();

    // A password in the address is not shown either.
    const QString withUser =
        fake.endpoint().replace(QStringLiteral("http://"), QStringLiteral("http://usuario:SenhaX1@"));
    // The arranged fault makes the call fail, and the message of that failure would normally carry
    // the address. Both the user name and the password must be gone from it.
    fake.setFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("falhou"));
    const net::ServiceError a = failure(clientFor(withUser));
    EXPECT_FALSE(a.message().contains(QStringLiteral("SenhaX1"))) << a.what();
    EXPECT_FALSE(a.message().contains(QStringLiteral("usuario"))) << a.what();
}

} // namespace

namespace {

TEST(Soap12, ActionInTheContentTypeAndFaultOfCodeAndReason)
{
    const auto headers = net::soap::requestHeaders(net::soap::Version::Soap12, QStringLiteral("urn:w/metodo"));
    // One header, not two: SOAP 1.2 carries the action as a parameter of Content-Type, where 1.1
    // uses a separate SOAPAction header.
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].first, "Content-Type");
    EXPECT_EQ(headers[0].second, "application/soap+xml; charset=utf-8; action=\"urn:w/metodo\"");
    const QByteArray request = net::soap::buildEnvelope(net::soap::Version::Soap12, "<a xmlns=\"urn:a\"/>");
    EXPECT_TRUE(request.contains("http://www.w3.org/2003/05/soap-envelope")) << request.toStdString();

    const QByteArray fault =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><s:Fault>"
        "<s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value>x:Invalido</s:Value></s:Subcode></s:Code>"
        "<s:Reason><s:Text xml:lang=\"pt\">Mensagem inválida</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>";
    const net::soap::Reply reply = net::soap::readEnvelope(net::soap::Version::Soap12, fault);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(reply.fault.has_value());
    // Value and Subcode are joined with " / ", keeping the prefixes as written: s:Sender and
    // x:Invalido become "s:Sender / x:Invalido".
    EXPECT_EQ(reply.fault->code, QStringLiteral("s:Sender / x:Invalido"));
    EXPECT_EQ(reply.fault->text, QStringLiteral("Mensagem inválida"));
    // A SOAP 1.1 envelope is not a SOAP 1.2 reply.
    EXPECT_THROW(net::soap::readEnvelope(
                     net::soap::Version::Soap12,
                     "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body/></e:Envelope>"),
                 net::soap::MalformedReply);
}

} // namespace
