// The SMP service's messages and client against the stand-in: what is written (only what was set, in the
// type's order, nil), how answers are read (inherited elements first, strictly), the call's envelope, and the
// failures that hand no answer out.
#include "integrations/apisul/smp_cliente.h"
#include "platform/net/service_error.h"
#include "platform/net/soap_client.h"
#include "platform/xml/document.h"
#include "tests/integrations/data_base_suite.h"
#include "tests/peers/fake_apisul_smp.h"
#include "tests/peers/test_ca.h"

namespace smp_cliente_test {

using integrations::apisul::Mensagem;
using integrations::apisul::MensagemInvalida;
namespace apisul = integrations::apisul;
namespace tipos = integrations::apisul::tipos;

constexpr int kToken = 424242;

// The element names of a written message, in order, each with its namespace's last segment.
QStringList nomes(const Mensagem& m)
{
    // escrever appends bare elements, so they need a root that declares their prefixes before they
    // can be parsed. The root's own default namespace is urn:r, so an element written without a
    // prefix would show up under urn:r and fail the comparison.
    QByteArray x = "<r xmlns=\"urn:r\"" + apisul::namespaceDeclarations() + '>';
    m.escrever(x);
    x += "</r>";
    const xml::Document d = xml::Document::parse(x, QStringLiteral("teste"));
    QStringList l;
    // Nil and empty are kept apart: a nil element ends in "=nil", an empty one in a bare "=". The
    // namespace is cut to the part after its last slash, which gives entries such as
    // "Modelo:IdTipoOperacao=0".
    for (xml::Node n = d.root().firstChild(); n; n = n.next())
        l << n.namespaceUri().section(u'.', -1) + u':' + n.name() + (n.attribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil")) == QLatin1String("true") ? QStringLiteral("=nil") : u'=' + n.text());
    return l;
}

Mensagem lerResposta(const apisul::TipoMensagem& tipo, const QByteArray& corpo)
{
    // The answer bodies in these tests rely on three prefixes declared here: c for the answer's
    // own elements, d for the inherited ones and i for the nil attribute.
    const QByteArray x = "<R xmlns:c=\"" + apisul::kNsRetorno.toUtf8() + "\" xmlns:d=\"" + apisul::kNsRetornoBase.toUtf8()
                         + "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + corpo + "</R>";
    const xml::Document d = xml::Document::parse(x, QStringLiteral("teste"));
    // The parsed document ends with this function, so the message has to own what it read; the
    // tests query it afterwards.
    return Mensagem::ler(tipo, d.root());
}

TEST(MensagensSMP, OnlySetElementsAreWrittenInTheTypesOrderEmptyAndNilIncluded)
{
    Mensagem smp(tipos::SMPModeloIntegracao);
    // Set in another order than the type's; Status never set.
    smp.setTexto("Observacao", QString())
        .setInteiro("IdTipoOperacao", 0)
        .setNulo("CNPJTransportadora")
        .setTexto("DataInicioViagem", QStringLiteral("2026-12-18T07:30:00"))
        .setTexto("CNPJEmbarcador", QStringLiteral("11222333000505"));
    // A null string is written as an empty element and a zero as "0", because both were set. Only
    // Status, which was not set, is absent.
    EXPECT_EQ(nomes(smp), (QStringList{QStringLiteral("Modelo:CNPJEmbarcador=11222333000505"),
                                       QStringLiteral("Modelo:CNPJTransportadora=nil"),
                                       QStringLiteral("Modelo:DataInicioViagem=2026-12-18T07:30:00"),
                                       QStringLiteral("Modelo:IdTipoOperacao=0"), QStringLiteral("Modelo:Observacao=")}));
    // A key of the call namespace: IdSMP between the two, left out when unset.
    Mensagem chave(tipos::CancelaSMPModeloIntegracao);
    // The number is set before the year on purpose; the expected list has the year first.
    chave.setInteiro("NumeroSMP", 1234).setInteiro("AnoSMP", 2024);
    EXPECT_EQ(nomes(chave), (QStringList{QStringLiteral("Chamada:AnoSMP=2024"), QStringLiteral("Chamada:NumeroSMP=1234")}));
}

TEST(MensagensSMP, AValueThatDoesNotFitItsElementIsRefusedWhenSet)
{
    struct Caso {
        const char* elemento;
        std::function<void(Mensagem&)> definir;
    };
    Mensagem smp(tipos::SMPModeloIntegracao);
    Mensagem carga(tipos::SMPPontoCargaModeloIntegracao);
    Mensagem rastreador(tipos::RastreadorModeloIntegracao);
    // Fractions of a second, an offset and Z are all accepted. The order of this list matters: the
    // value ending in Z is accepted last, and the check at the end of the test expects to find it
    // still there.
    for (const QString& d : {QStringLiteral("2026-12-18T00:00:00"), QStringLiteral("2026-12-18T23:59:59.5"),
                             QStringLiteral("2026-12-18T07:30:00-04:00"), QStringLiteral("2026-12-18T07:30:00Z")})
        EXPECT_NO_THROW(smp.setTexto("DataInicioViagem", d)) << d.toStdString();
    // Each value breaks one thing: no date, a day February does not have, a blank in place of the
    // T, hour 25, no time, nothing at all.
    for (const QString& d : {QStringLiteral("T00:00:00"), QStringLiteral("2026-02-30T00:00:00"), QStringLiteral("2026-12-18 07:30:00"),
                             QStringLiteral("2026-12-18T25:00:00"), QStringLiteral("2026-12-18"), QString()})
        EXPECT_THROW(smp.setTexto("DataInicioViagem", d), MensagemInvalida) << d.toStdString();
    EXPECT_NO_THROW(carga.setTexto("ValorCarga", QStringLiteral("20800.50")));
    // A decimal takes a point and digits only. Empty text, Brazilian separators and an exponent
    // are refused, so a formatted amount has to be converted before it is set.
    for (const QString& v : {QString(), QStringLiteral("20.800,50"), QStringLiteral("1e3")})
        EXPECT_THROW(carga.setTexto("ValorCarga", v), MensagemInvalida) << v.toStdString();
    // 256 is one more than an unsigned byte holds, and the 40000 below is beyond the 32767 of a
    // signed short. The refusal comes from the setter, so the number is not cut down to fit.
    EXPECT_THROW(rastreador.setInteiro("IdTipoComunicacao", 256), MensagemInvalida);
    EXPECT_THROW(smp.setInteiro("IdTipoOperacao", 40000), MensagemInvalida);
    // Nil is accepted only where the type allows it: CNPJTransportadora takes it in the test
    // above, the departure time does not.
    EXPECT_THROW(smp.setNulo("DataInicioViagem"), MensagemInvalida);
    // The refused value left what was set before.
    EXPECT_EQ(smp.texto("DataInicioViagem"), QStringLiteral("2026-12-18T07:30:00Z"));
}

TEST(MensagensSMP, AnAnswerReadsItsInheritedElementsFirstAndMissingOnesAsDefaults)
{
    // The body mixes what a reader must cope with: a nil list, a filled list, an unknown element
    // to skip, and a gap where IdSMP would stand between the year and the number.
    const Mensagem r = lerResposta(tipos::RetornoInsereSMP,
                                   "<d:MensagensErro i:nil=\"true\"/><d:TransacaoOk>true</d:TransacaoOk>"
                                   "<d:MensagensSucesso><d:RetornoMensagem><d:Codigo>200</d:Codigo><d:Mensagem>ok</d:Mensagem>"
                                   "</d:RetornoMensagem></d:MensagensSucesso><c:Extra>skipped</c:Extra>"
                                   "<c:AnoSMP>2026</c:AnoSMP><c:NumeroSMP>77</c:NumeroSMP>");
    EXPECT_TRUE(r.booleano("TransacaoOk"));
    // A nil list and a list that is missing altogether both read as empty, so callers can loop
    // over either without asking first.
    EXPECT_TRUE(r.lista("MensagensErro").empty());
    EXPECT_TRUE(r.lista("MensagensAviso").empty());
    ASSERT_EQ(r.lista("MensagensSucesso").size(), 1u);
    EXPECT_EQ(r.lista("MensagensSucesso")[0].inteiro("Codigo"), 200);
    EXPECT_EQ(r.inteiro("AnoSMP"), 2026);
    // IdSMP is not in the body. It reads as 0, so a caller cannot tell a missing number from a
    // zero that was sent.
    EXPECT_EQ(r.inteiro("IdSMP"), 0);
    EXPECT_EQ(r.inteiro("NumeroSMP"), 77);
    // An answer without any element is still read, and its flags are false. Silence therefore
    // counts as "not done" and not as success.
    const Mensagem vazia = lerResposta(tipos::RetornoCancelaSMP, {});
    EXPECT_FALSE(vazia.booleano("TransacaoOk"));
    EXPECT_FALSE(vazia.booleano("SMPCancelada"));
}

TEST(MensagensSMP, AMalformedAnswerIsRefusedWhole)
{
    // Each body has a single defect. In the first, AnoSMP ends the inherited part, so the
    // TransacaoOk after it comes too late. In the fifth, 70000 does not fit a short, whose highest
    // value is 32767.
    const std::pair<const char*, QByteArray> casos[] = {
        {"own element before an inherited one", "<c:AnoSMP>2026</c:AnoSMP><d:TransacaoOk>true</d:TransacaoOk>"},
        {"inherited element in the derived namespace", "<c:TransacaoOk>true</c:TransacaoOk>"},
        {"repeated element", "<d:TransacaoOk>true</d:TransacaoOk><d:TransacaoOk>false</d:TransacaoOk>"},
        {"flag that is no boolean", "<d:TransacaoOk>sim</d:TransacaoOk>"},
        {"short out of range", "<d:TransacaoOk>true</d:TransacaoOk><c:AnoSMP>70000</c:AnoSMP>"},
        {"int with text", "<d:TransacaoOk>true</d:TransacaoOk><c:NumeroSMP>12a</c:NumeroSMP>"},
        {"nil where not nillable", "<d:TransacaoOk i:nil=\"true\"/>"},
        {"foreign list item", "<d:MensagensErro><d:Erro><d:Codigo>1</d:Codigo></d:Erro></d:MensagensErro>"},
    };
    // The refusal is an exception, so the caller gets no partly filled message, even where the
    // elements before the defect were good.
    for (const auto& [caso, corpo] : casos)
        EXPECT_THROW(lerResposta(tipos::RetornoInsereSMP, corpo), MensagemInvalida) << caso;
}

class ClienteSMP : public integrationstest::DataBaseSuite {
protected:
    // The address is written with a slash at its end, while the TLS test writes it without. Both
    // have to reach the service, and the path checked below must begin with a single slash.
    void escrever(const QString& endereco) { ajustes_.escrever("[Apisul]\nAddress=" + endereco.toUtf8() + "/\n"); }
    static Mensagem smpMinima()
    {
        Mensagem smp(tipos::SMPModeloIntegracao);
        smp.setTexto("CNPJEmbarcador", QStringLiteral("11222333000505"))
            .setTexto("DataInicioViagem", QStringLiteral("2026-12-18T07:30:00"));
        Mensagem v(tipos::VeiculoModeloIntegracao);
        v.setInteiro("IdTipoClassificacao", 1).setTexto("Placa", QStringLiteral("QAB1D23")).setBooleano("Autonomo", true);
        std::vector<Mensagem> veiculos;
        veiculos.push_back(std::move(v));
        smp.setLista("Veiculos", std::move(veiculos));
        return smp;
    }
    integrationstest::AjustesInstalacao ajustes_;
};

TEST_F(ClienteSMP, ACallIsOneWrappedPostWithItsActionAndTheServiceTakesIt)
{
    peers::FakeApisulSmp fake(kToken);
    escrever(fake.address());
    const Mensagem r = apisul::GetISMP()->InsereSMP(kToken, smpMinima());
    // Fatal, because the next statement takes the front of this list, which is undefined when the
    // list is empty.
    ASSERT_EQ(fake.requests().size(), 1u);
    const peers::SmpRequest p = fake.requests().front();
    EXPECT_EQ(p.path, QStringLiteral("/ApisulLog.Integracao.SMP.svc"));
    // The quotation marks are part of the expected value: SOAP 1.1 sends the action as a quoted
    // string.
    EXPECT_EQ(p.soapAction, QStringLiteral("\"http://tempuri.org/ISMP/InsereSMP\""));
    EXPECT_EQ(p.contentType, QStringLiteral("text/xml; charset=utf-8"));
    EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    EXPECT_TRUE(r.booleano("TransacaoOk"));
    EXPECT_EQ(r.inteiro("NumeroSMP"), 1234);
    EXPECT_EQ(r.lista("MensagensSucesso").size(), 1u);
    // No header, the operation in the service namespace with the token first.
    const xml::Document d = xml::Document::parse(p.body, QStringLiteral("teste"));
    // The envelope's first child being Body is what proves that no Header was written before it.
    const xml::Node corpo = d.root().firstChild();
    EXPECT_EQ(corpo.name(), QStringLiteral("Body"));
    EXPECT_EQ(corpo.firstChild().namespaceUri(), QStringLiteral("http://tempuri.org/"));
    EXPECT_EQ(corpo.firstChild().firstChild().name(), QStringLiteral("token"));
    EXPECT_EQ(corpo.firstChild().firstChild().text(), QString::number(kToken));
    // The look-up reads the nested SMP of the model namespace.
    Mensagem chave(tipos::BuscaSMPModeloIntegracao);
    // The year comes from the answer because only the number is fixed in this test; both together
    // are the key of the look-up.
    chave.setInteiro("NumeroSMP", 1234).setInteiro("AnoSMP", r.inteiro("AnoSMP"));
    const Mensagem busca = apisul::GetISMP()->BuscaSMP(kToken, chave);
    // mensagem gives a pointer, null when the nested message is absent, so this must stop the test
    // before the pointer is used.
    ASSERT_NE(busca.mensagem("SMP"), nullptr);
    EXPECT_EQ(busca.mensagem("SMP")->texto("Status"), QStringLiteral("Em viagem"));
}

TEST_F(ClienteSMP, OverTlsWithTheInstallationsCa)
{
    peers::TestCa ca;
    peers::FakeApisulSmp fake(kToken, &ca);
    // The certificate has to be on disk under this name before the settings point to it and the
    // client is made.
    ca.writeCertificate(ajustes_.caminho(QStringLiteral("ca.pem")));
    // CaFile stands above the [Apisul] heading because a key below it would belong to that
    // section. The escrever helper writes only the section, so the text is put together here.
    ajustes_.escrever("CaFile=" + ajustes_.caminho(QStringLiteral("ca.pem")).toUtf8() + "\n[Apisul]\nAddress="
                      + fake.address().toUtf8() + "\n");
    EXPECT_TRUE(apisul::GetISMP()->InsereSMP(kToken, smpMinima()).booleano("TransacaoOk"));
}

TEST_F(ClienteSMP, FailuresHandNoAnswerOutAndNeverShowTheToken)
{
    using Kind = net::ServiceError::Kind;
    using Answer = peers::FakeApisulSmp::Answer;
    struct Caso {
        const char* nome;
        Answer resposta;
        Kind tipo;
    };
    // The four failures have to stay distinguishable by kind: the service's own fault, an answer
    // that cannot be read, a dropped connection and an answer that does not come in time.
    const Caso casos[] = {{"fault", Answer::fault(QStringLiteral("Serviço indisponível")), Kind::Fault},
                          {"malformed", Answer::malformed(), Kind::BadReply},
                          {"drop", Answer::drop(), Kind::Network},
                          {"stall", Answer::stall(), Kind::Timeout}};
    for (const Caso& c : casos) {
        peers::FakeApisulSmp fake(kToken);
        // The stall must outlast the client's own time limit. With a shorter one the answer would
        // arrive and the last case would no longer be a timeout.
        fake.setStall(std::chrono::milliseconds(3000));
        fake.script(QStringLiteral("QAB1D23"), c.resposta);
        escrever(fake.address());
        try {
            apisul::GetISMP()->InsereSMP(kToken, smpMinima());
            // Reached only if the call returns. It records the failure without throwing, so the
            // handler below does not hide it.
            ADD_FAILURE() << c.nome << ": an answer was handed out";
        } catch (const net::ServiceError& e) {
            EXPECT_EQ(e.kind(), c.tipo) << c.nome << ": " << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QString::number(kToken))) << c.nome;
            if (c.tipo == Kind::Fault) {
                EXPECT_EQ(e.faultText(), QStringLiteral("Serviço indisponível"));
            }
        }
    }
}

TEST_F(ClienteSMP, AnotherTokenIsRefusedWithOneError)
{
    peers::FakeApisulSmp fake(kToken);
    escrever(fake.address());
    const Mensagem r = apisul::GetISMP()->InsereSMP(kToken + 1, smpMinima());
    // A wrong token is an ordinary answer with its flag false and one error in the list, not an
    // exception. Callers have to check TransacaoOk even when the call returns.
    EXPECT_FALSE(r.booleano("TransacaoOk"));
    EXPECT_EQ(r.lista("MensagensErro").size(), 1u);
    EXPECT_TRUE(fake.held().empty());
}

TEST_F(ClienteSMP, TheStandInRefusesWhatTheServiceCouldNotDeserialise)
{
    // The stand-in is as strict as the service: what the client's writer must not do is refused there.
    peers::FakeApisulSmp fake(kToken);
    escrever(fake.address());
    net::soap::Endpoint e;
    e.service = QStringLiteral("teste");
    e.url = fake.address() + apisul::kSMPPath;
    // The plain SOAP client is used because Mensagem would refuse these contents or put them in
    // order before they were sent.
    net::soap::Client cliente(e);
    const QByteArray abre = "<InsereSMP xmlns=\"http://tempuri.org/\"" + apisul::namespaceDeclarations() + "><token>"
                            + QByteArray::number(kToken) + "</token><smp>";
    const QByteArray fecha = "</smp></InsereSMP>";
    // In turn: elements in the wrong order, an element in another namespace, text where a number
    // belongs, and nil where it is not allowed.
    for (const QByteArray& dentro :
         {QByteArray("<a:DataInicioViagem>2026-12-18T07:30:00</a:DataInicioViagem><a:CNPJEmbarcador>1</a:CNPJEmbarcador>"),
          QByteArray("<b:CNPJEmbarcador>1</b:CNPJEmbarcador>"), QByteArray("<a:IdTipoOperacao>x</a:IdTipoOperacao>"),
          QByteArray("<a:DataInicioViagem i:nil=\"true\"/>")}) {
        try {
            cliente.post(net::soap::Version::Soap11, apisul::acaoSMP(QStringLiteral("InsereSMP")), abre + dentro + fecha);
            ADD_FAILURE() << dentro.constData();
        } catch (const net::ServiceError& erro) {
            EXPECT_EQ(erro.kind(), net::ServiceError::Kind::Fault) << dentro.constData();
            EXPECT_EQ(erro.faultCode(), QStringLiteral("a:DeserializationFailed"));
        }
    }
    try {
        cliente.post(net::soap::Version::Soap11, QStringLiteral("http://tempuri.org/InsereSMP"), abre + fecha);
        ADD_FAILURE() << "wrong action taken";
    } catch (const net::ServiceError& erro) {
        EXPECT_EQ(erro.faultCode(), QStringLiteral("a:ActionNotSupported"));
    }
    EXPECT_TRUE(fake.held().empty());
}

TEST_F(ClienteSMP, AMissingAddressIsAConfigurationErrorNamingTheSetting)
{
    // Written without arguments, the settings have no [Apisul] address.
    ajustes_.escrever();
    try {
        // The error is expected from making the client, so a missing setting shows up before a
        // message is built or sent.
        apisul::GetISMP();
        ADD_FAILURE() << "no error";
    } catch (const net::ServiceError& e) {
        EXPECT_EQ(e.kind(), net::ServiceError::Kind::Configuration);
        EXPECT_TRUE(e.message().contains(QStringLiteral("[Apisul] Address"))) << e.message().toStdString();
    }
}

} // namespace smp_cliente_test
