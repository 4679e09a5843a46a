#include "platform/fiscal/fiscal_error.h"
#include "platform/fiscal/tspd_cte.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Fake = peers::FakeTaxAuthority;

// One fake authority and one component set up for it, per test.
class CteAgainstTheAuthority : public ::testing::Test {
protected:
    CteAgainstTheAuthority()
        : setup(fake.baseUrl())
    {
    }

    QString signedCte(int number = 123)
    {
        return setup.cte().AssinarCT(setup.cte().GerarXMLporTX2(fiscaltest::normalCte(number).text()));
    }
    QString key(int number = 123) const { return fiscaltest::normalCte(number).key(); }
    QString file(const QString& name) const { return QDir(setup.xmlFolder()).filePath(name); }
    QStringList written() const { return QDir(setup.xmlFolder()).entryList(QDir::Files | QDir::Hidden); }
    static QString schema(const char* name) { return tests::cteSchemaDir() + "/" + name; }

    Fake fake;
    fiscaltest::ComponentSetup setup;
};

TEST_F(CteAgainstTheAuthority, AuthorisedCteIsStoredAsCteProcOfTheSignedBytesAndTheProtocol)
{
    const QString signedXml = signedCte();
    const QString reply = setup.cte().EnviarCTSincrono(signedXml);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    EXPECT_EQ(fake.requests("CTeRecepcaoSincV4"), 1);
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoSincV4"));
    EXPECT_EQ(fake.lastMessage("CTeRecepcaoSincV4"), signedXml.toUtf8()); // sent as signed, byte for byte
    EXPECT_TRUE(fake.lastPath().contains("/SP-2/")) << fake.lastPath().toStdString();

    const QByteArray proc = tests::readFile(file(key() + "-cte.xml"));
    ASSERT_FALSE(proc.isEmpty()) << written().join(',').toStdString();
    EXPECT_EQ(written(), QStringList{key() + "-cte.xml"});
    xml::Schemas::validate(proc, schema("procCTe_v4.00.xsd"), "cteProc");
    QString why;
    EXPECT_TRUE(xml::verifySignatures(proc, &why)) << why.toStdString();
    EXPECT_TRUE(proc.contains(xml::withoutDeclaration(signedXml.toUtf8())));
    xml::Document doc = xml::Document::parse(proc, "cteProc");
    EXPECT_EQ(doc.root().child("protCTe").child("infProt").child("cStat").text(), "100");
}

class ReceptionCodes : public CteAgainstTheAuthority, public ::testing::WithParamInterface<int> { };

TEST_P(ReceptionCodes, ReplyIsHandedBackAsSentAndNothingIsStored)
{
    fake.setReceptionStatus(GetParam());
    const QString reply = setup.cte().EnviarCTSincrono(signedCte());
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoSincV4"));
    EXPECT_TRUE(reply.contains(QString("<cStat>%1</cStat>").arg(GetParam())));
    EXPECT_TRUE(written().isEmpty()) << written().join(',').toStdString();
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Codes, ReceptionCodes, ::testing::Values(103, 104, 204, 539, 678, 215));

TEST_F(CteAgainstTheAuthority, StatusCarriesTheStateAndGoesToTheContingencyServerInItsMode)
{
    for (int code : {107, 108}) {
        fake.setStatusService(code);
        const QString reply = setup.cte().StatusDoServico();
        EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeStatusServicoV4"));
        EXPECT_TRUE(reply.contains(QString("<cStat>%1</cStat>").arg(code)));
    }
    xml::Document sent = xml::Document::parse(fake.lastMessage("CTeStatusServicoV4"), "status");
    EXPECT_EQ(sent.root().child("cUF").text(), "35");
    EXPECT_EQ(sent.root().child("tpAmb").text(), "2");
    EXPECT_TRUE(fake.lastPath().contains("/SP-2/"));
    setup.cte().setModoOperacao(fiscal::moSVCSP);
    setup.cte().StatusDoServico();
    EXPECT_TRUE(fake.lastPath().contains("/SVC-SP-2/")) << fake.lastPath().toStdString();
    setup.cte().setModoOperacao(fiscal::moSVCRS);
    setup.cte().StatusDoServico();
    EXPECT_TRUE(fake.lastPath().contains("/SVC-RS-2/")) << fake.lastPath().toStdString();
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

TEST_F(CteAgainstTheAuthority, QueryCancellationAndCorrectionLetterRoundTrips)
{
    fiscal::TspdCTe& cte = setup.cte();
    for (auto answer : {Fake::Query::Authorised, Fake::Query::Unknown}) {
        fake.setQuery(answer);
        const QString reply = cte.ConsultarCT(key());
        EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeConsultaV4"));
    }
    EXPECT_TRUE(fake.lastReply("CTeConsultaV4").contains("<cStat>217</cStat>"));

    // Cancellation: refused, then accepted; the reply is the authority's retEventoCTe unchanged.
    fake.setEventStatus(220);
    QString reply = cte.CancelarCTEvento(key(), "135240000000101", "1", "2024-01-16T09:00:00-03:00",
                                         "Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    fake.setEventStatus(135);
    reply = cte.CancelarCTEvento(key(), "135240000000101", "1", "2024-01-16T09:00:00-03:00",
                                 "Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    EXPECT_TRUE(reply.contains("<cStat>135</cStat>"));
    xml::Document event = xml::Document::parse(fake.lastMessage("CTeRecepcaoEventoV4"), "evento");
    EXPECT_EQ(event.root().child("infEvento").attribute("Id"), "ID110111" + key() + "001");
    EXPECT_EQ(event.root().findText("cOrgao"), "35");
    EXPECT_EQ(event.root().findText("CNPJ"), peers::testCnpj);
    EXPECT_EQ(event.root().find("evCancCTe").findText("nProt"), "135240000000101");
    EXPECT_TRUE(written().isEmpty());

    fake.setQuery(Fake::Query::Cancelled);
    reply = cte.ConsultarCT(key());
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeConsultaV4"));
    EXPECT_TRUE(reply.contains("<cStat>101</cStat>"));
    EXPECT_TRUE(reply.contains("procEventoCTe"));

    // Correction letter: refused (no file), then registered (key + "-cce.xml").
    const QString text =
        "INCLUIR\r\ndescEvento_1=Carta de Correcao\r\nxCondUso_2=A Carta de Correcao e disciplinada pelo Art. "
        "58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta de correcao, para regularizacao "
        "de erro ocorrido na emissao de documentos fiscais relativos a prestacao de servico de transporte, "
        "desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto "
        "tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a "
        "correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do "
        "destinatario;III - a data de emissao ou de saida.\r\nINCLUIRINFCORRECAO\r\ngrupoAlterado_3=compl\r\n"
        "campoAlterado_4=xObs\r\nvalorAlterado_5=ENTREGA AS 8H\r\nSALVARINFCORRECAO\r\nSALVAR\r\n";
    const QString detail = cte.GerarXMLCCeporTX2(text);
    fake.setEventStatus(573);
    reply = cte.EnviarCCe(key(), "2024-01-16T09:05:00-03:00", "1", detail);
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    EXPECT_TRUE(written().isEmpty());
    fake.setEventStatus(135);
    reply = cte.EnviarCCe(key(), "2024-01-16T09:05:00-03:00", "2", detail);
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    const QByteArray proc = tests::readFile(file(key() + "-cce.xml"));
    ASSERT_FALSE(proc.isEmpty());
    xml::Schemas::validate(proc, schema("procEventoCTe_v4.00.xsd"), "procEventoCTe");
    QString why;
    EXPECT_TRUE(xml::verifySignatures(proc, &why)) << why.toStdString();
    EXPECT_TRUE(proc.contains("ID110110" + key().toUtf8() + "002"));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

struct BadSend {
    const char* name;
    std::function<void(Fake&, fiscaltest::ComponentSetup&, fiscal::TspdCTe&)> arrange;
    std::vector<const char*> message;
    int requests; // requests that reach the authority
};

void PrintTo(const BadSend& c, std::ostream* os) { *os << c.name; }

class SendRefusals : public CteAgainstTheAuthority, public ::testing::WithParamInterface<BadSend> { };

TEST_P(SendRefusals, ClearErrorNothingWrittenAndNothingSentBeforeTheChecksPass)
{
    const BadSend& c = GetParam();
    const QString signedXml = signedCte();
    std::unique_ptr<fiscal::TspdCTe> cte = setup.newComponent();
    c.arrange(fake, setup, *cte);
    testing::internal::CaptureStderr();
    QString message;
    try {
        cte->EnviarCTSincrono(signedXml);
    } catch (const fiscal::FiscalError& e) {
        message = e.message();
    }
    const std::string captured = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(message.isEmpty()) << "no error";
    for (const char* fragment : c.message)
        EXPECT_TRUE(message.contains(QString::fromUtf8(fragment))) << message.toStdString() << " / " << fragment;
    EXPECT_FALSE(message.contains(fiscaltest::testPassword));
    EXPECT_EQ(captured.find(fiscaltest::testPassword), std::string::npos);
    EXPECT_TRUE(written().isEmpty()) << written().join(',').toStdString();
    EXPECT_EQ(fake.requests(), c.requests);
}

void withConfig(fiscaltest::ComponentSetup& setup, fiscal::TspdCTe& cte, const QByteArray& lines)
{
    const QString extra = tests::writeFile(setup.path("extra.ini"), "[Componente]\r\n" + lines);
    cte.LoadConfig(extra);
}

const BadSend badSends[] = {
    {"FS-DA", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setModoOperacao(fiscal::moFSDA); }, {"FS-DA"}, 0},
    {"EPEC", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setModoOperacao(fiscal::moEPEC); }, {"EPEC"}, 0},
    {"NFF", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setModoOperacao(fiscal::moNFF); }, {"NFF"}, 0},
    {"no folder for the authorised files",
     [](Fake&, auto&, fiscal::TspdCTe& c) { c.setDiretorioXmlTomadorServico({}); },
     {"DiretorioXmlTomadorServico"},
     0},
    {"other environment", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setAmbiente(0); }, {"tpAmb 2"}, 0},
    {"wrong password",
     [](Fake&, auto&, fiscal::TspdCTe& c) { c.setSenhaCertificado("errada-999"); },
     {"Senha do certificado", "a1.pfx"},
     0},
    {"unknown server certificate",
     [](Fake&, auto& s, fiscal::TspdCTe& c) {
         withConfig(s, c, "ArquivoCertificadosAC=/etc/ssl/certs/ca-certificates.crt\r\n");
     },
     {"CTeRecepcaoSincV4", "https://127.0.0.1", "certificado"},
     0},
    {"client certificate of another CA",
     [](Fake&, auto& s, fiscal::TspdCTe& c) {
         const QString file = tests::writeFile(
             s.path("outro.pfx"), peers::pkcs12(peers::foreignClientCertificate(), fiscaltest::testPassword));
         c.setCaminhoCertificado(file);
     },
     {"CTeRecepcaoSincV4", "https://127.0.0.1"},
     0},
    {"time-out",
     [](Fake& f, auto& s, fiscal::TspdCTe& c) {
         f.setMisbehaviour(Fake::Misbehaviour::Stall);
         withConfig(s, c, "TempoLimiteResposta=1\r\n");
     },
     {"CTeRecepcaoSincV4", "https://127.0.0.1", "tempo"},
     1},
    {"HTML",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::Html); },
     {"CTeRecepcaoSincV4", "https://127.0.0.1", "HTML"},
     1},
    {"truncated body",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::Truncate); },
     {"CTeRecepcaoSincV4", "https://127.0.0.1"},
     1},
    {"SOAP fault",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::SoapFault); },
     {"CTeRecepcaoSincV4", "Servidor indisponível para processamento"},
     1},
    {"HTTP 500",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::Http500); },
     {"CTeRecepcaoSincV4", "HTTP 500"},
     1},
};

INSTANTIATE_TEST_SUITE_P(Table, SendRefusals, ::testing::ValuesIn(badSends), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST_F(CteAgainstTheAuthority, SchemaFailureNamesTheElementAndSendsNothing)
{
    fiscaltest::CteText t = fiscaltest::normalCte();
    t.set("natOp_8", QString(61, 'X'));
    const QString signedXml = setup.cte().AssinarCT(setup.cte().GerarXMLporTX2(t.text()));
    try {
        setup.cte().EnviarCTSincrono(signedXml);
        FAIL();
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("natOp")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("linha 1")) << e.message().toStdString();
    }
    EXPECT_EQ(fake.requests(), 0);
    EXPECT_TRUE(written().isEmpty());
}

} // namespace
