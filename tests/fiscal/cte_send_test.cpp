/*
 * Runs the CTe component against a fake tax authority over HTTPS, covering sending, status, query,
 * cancellation and correction letters. A test usually signs a CTe, scripts the fake's next
 * behaviour, calls the component, then compares the reply, the files in the XML folder and what
 * the fake recorded. The recurring thread is the signed copy kept before the post: it is replaced
 * by the cteProc on authorisation, dropped on a definite refusal, and left for ConsultarCT to
 * settle when the outcome is unknown. Later groups drive the fake's own refusal rules, its event
 * memory and its restart from a file.
 */
#include "platform/fiscal/core/authority_service.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/cte/tspd_cte.h"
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
#include <QFileInfo>
#include <QMap>
#include <QProcess>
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

    // Goes the whole road from TX2 text to XML to signature. The number is part of the key, so
    // signedCte(n) belongs with key(n) and kept(n), and two numbers give two independent
    // documents.
    QString signedCte(int number = 123)
    {
        return setup.cte().AssinarCT(setup.cte().GerarXMLporTX2(fiscaltest::normalCte(number).text()));
    }
    QString key(int number = 123) const { return fiscaltest::normalCte(number).key(); }
    QString file(const QString& name) const { return QDir(setup.xmlFolder()).filePath(name); }
    // Hidden files are listed too, so a leftover of that sort would show in the comparisons;
    // folders are not listed.
    QStringList written() const { return QDir(setup.xmlFolder()).entryList(QDir::Files | QDir::Hidden); }
    // Name of the signed copy that stays while the outcome of its key is open.
    QString kept(int number = 123) const { return key(number) + "-cte-assinado.xml"; }
    static QString schema(const char* name) { return tests::cteSchemaDir() + "/" + name; }

    // Declared before setup, whose constructor needs the fake's address: the members are built in
    // this order.
    Fake fake;
    fiscaltest::ComponentSetup setup;
};

TEST_F(CteAgainstTheAuthority, AuthorisedCteIsStoredAsCteProcOfTheSignedBytesAndTheProtocol)
{
    const QString signedXml = signedCte();
    const QString reply = setup.cte().EnviarCTSincrono(signedXml);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    EXPECT_EQ(fake.requests("CTeRecepcaoSincV4"), 1);
    // The caller gets the authority's bytes back untouched, not a rebuilt reply.
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoSincV4"));
    EXPECT_EQ(fake.lastMessage("CTeRecepcaoSincV4"), signedXml.toUtf8()); // sent as signed, byte for byte
    // The address joins the state's authoriser and tpAmb: SP and 2 give "/SP-2/".
    EXPECT_TRUE(fake.lastPath().contains("/SP-2/")) << fake.lastPath().toStdString();

    const QByteArray proc = tests::readFile(file(key() + "-cte.xml"));
    ASSERT_FALSE(proc.isEmpty()) << written().join(',').toStdString();
    EXPECT_EQ(written(), QStringList{key() + "-cte.xml"}); // the kept copy went with the pairing
    EXPECT_EQ(setup.cte().UltimoArquivoAutorizado().arquivo, file(key() + "-cte.xml"));
    EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().erro.isEmpty());
    xml::Schemas::validate(proc, schema("procCTe_v4.00.xsd"), "cteProc");
    QString why;
    EXPECT_TRUE(xml::verifySignatures(proc, &why)) << why.toStdString();
    // An XML declaration may not stand inside another document, so it is taken off; the rest of
    // the signed text has to be in the cteProc byte for byte.
    EXPECT_TRUE(proc.contains(xml::withoutDeclaration(signedXml.toUtf8())));
    xml::Document doc = xml::Document::parse(proc, "cteProc");
    EXPECT_EQ(doc.root().child("protCTe").child("infProt").child("cStat").text(), "100");
}

class ReceptionCodes : public CteAgainstTheAuthority, public ::testing::WithParamInterface<int> { };

TEST_P(ReceptionCodes, ReplyIsHandedBackAsSentAndNothingIsStored)
{
    // Scripted before the send, because the fake decides its answer when the request comes in.
    fake.setReceptionStatus(GetParam());
    const QString reply = setup.cte().EnviarCTSincrono(signedCte());
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoSincV4"));
    EXPECT_TRUE(reply.contains(QString("<cStat>%1</cStat>").arg(GetParam())));
    // only the signed CTe kept for a later query while the key is open (in processing, or held by the
    // authority: 204); a definite refusal leaves nothing
    const bool aberta = GetParam() == 103 || GetParam() == 104 || GetParam() == 204;
    // For 103, 104 and 204 the folder holds just the "-cte-assinado.xml" copy; for 539, 678 and
    // 215 it is empty. Neither group leaves a cteProc.
    EXPECT_EQ(written(), aberta ? QStringList{kept()} : QStringList{}) << written().join(',').toStdString();
    EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().arquivo.isEmpty());
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Codes, ReceptionCodes, ::testing::Values(103, 104, 204, 539, 678, 215));

TEST_F(CteAgainstTheAuthority, StatusCarriesTheStateAndGoesToTheContingencyServerInItsMode)
{
    // A status of 108 comes back as an ordinary reply in the same way as 107, not as an error, so
    // the caller has to read cStat.
    for (int code : {107, 108}) {
        fake.setStatusService(code);
        const QString reply = setup.cte().StatusDoServico();
        EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeStatusServicoV4"));
        EXPECT_TRUE(reply.contains(QString("<cStat>%1</cStat>").arg(code)));
    }
    // This is the request of the loop's last round.
    xml::Document sent = xml::Document::parse(fake.lastMessage("CTeStatusServicoV4"), "status");
    EXPECT_EQ(sent.root().child("cUF").text(), "35");
    EXPECT_EQ(sent.root().child("tpAmb").text(), "2");
    EXPECT_TRUE(fake.lastPath().contains("/SP-2/"));
    // The mode takes effect on the next call, with no new component or configuration. The
    // environment stays in the address: "/SVC-SP-2/" still ends in 2.
    setup.cte().setModoOperacao(fiscal::moSVCSP);
    setup.cte().StatusDoServico();
    EXPECT_TRUE(fake.lastPath().contains("/SVC-SP-2/")) << fake.lastPath().toStdString();
    setup.cte().setModoOperacao(fiscal::moSVCRS);
    setup.cte().StatusDoServico();
    EXPECT_TRUE(fake.lastPath().contains("/SVC-RS-2/")) << fake.lastPath().toStdString();
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

// The evCCeCTe detail of a one-correction letter of the observations.
QString letterDetail(fiscal::TspdCTe& cte, const QString& value = "ENTREGA AS 8H")
{
    // The TX2 text of a letter: the INCLUIRINFCORRECAO block holds one correction, of xObs in the
    // group compl, and the parameter value goes in as the new content. Tests pass different values
    // to tell one letter from another.
    const QString text =
        "INCLUIR\r\ndescEvento_1=Carta de Correcao\r\nxCondUso_2=A Carta de Correcao e disciplinada pelo Art. "
        "58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta de correcao, para regularizacao "
        "de erro ocorrido na emissao de documentos fiscais relativos a prestacao de servico de transporte, "
        "desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto "
        "tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a "
        "correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do "
        "destinatario;III - a data de emissao ou de saida.\r\nINCLUIRINFCORRECAO\r\ngrupoAlterado_3=compl\r\n"
        "campoAlterado_4=xObs\r\nvalorAlterado_5=" + value + "\r\nSALVARINFCORRECAO\r\nSALVAR\r\n";
    // Gives the detail alone; EnviarCCe takes it together with the key, the time and the sequence.
    return cte.GerarXMLCCeporTX2(text);
}

TEST_F(CteAgainstTheAuthority, QueryCancellationAndCorrectionLetterRoundTrips)
{
    fiscal::TspdCTe& cte = setup.cte();
    // a key never sent is unknown; once authorised the query answers with the same protocol
    QString reply = cte.ConsultarCT(key());
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeConsultaV4"));
    // An unknown key is an answer with its own code, not an exception.
    EXPECT_TRUE(reply.contains("<cStat>217</cStat>"));
    // nor can it be cancelled
    reply = cte.CancelarCTEvento(key(), "135240000000101", "1", fiscaltest::layoutTime(),
                                 "Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    EXPECT_TRUE(reply.contains("<cStat>217</cStat>")) << reply.toStdString();
    // Neither the unanswerable query nor the refused cancellation leaves a file.
    EXPECT_TRUE(written().isEmpty());
    // Kept so that its protCTe can be compared with the one in the query's reply.
    const QString sent = cte.EnviarCTSincrono(signedCte());
    reply = cte.ConsultarCT(key());
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeConsultaV4"));
    EXPECT_TRUE(reply.contains("<cStat>100</cStat>"));
    {
        const xml::Document a = xml::Document::parse(sent.toUtf8(), "retCTe");
        const xml::Document b = xml::Document::parse(reply.toUtf8(), "retConsSitCTe");
        // the same protocol, as it means where each reply has it
        EXPECT_EQ(xml::Document::elementInScope(sent.toUtf8(), a.root().child("protCTe")),
                  xml::Document::elementInScope(reply.toUtf8(), b.root().child("protCTe")));
    }

    // Cancellation: refused, then accepted; the reply is the authority's retEventoCTe unchanged.
    fake.setEventStatus(220);
    // The refusal is scripted and registers nothing, which is why the next attempt can use
    // sequence 1 again.
    reply = cte.CancelarCTEvento(key(), "135240000000101", "1", fiscaltest::layoutTime(),
                                 "Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    fake.setEventStatus(135);
    reply = cte.CancelarCTEvento(key(), "135240000000101", "1", fiscaltest::layoutTime(),
                                 "Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    EXPECT_TRUE(reply.contains("<cStat>135</cStat>"));
    xml::Document event = xml::Document::parse(fake.lastMessage("CTeRecepcaoEventoV4"), "evento");
    // The Id is "ID", the event type 110111, the 44-digit key and the sequence in three digits:
    // sequence 1 ends it in 001.
    EXPECT_EQ(event.root().child("infEvento").attribute("Id"), "ID110111" + key() + "001");
    EXPECT_EQ(event.root().findText("cOrgao"), "35");
    EXPECT_EQ(event.root().findText("CNPJ"), peers::testCnpj);
    EXPECT_EQ(event.root().find("evCancCTe").findText("nProt"), "135240000000101");
    // A registered cancellation adds no file to the folder; the cteProc stays as it was.
    EXPECT_EQ(written(), QStringList{key() + "-cte.xml"});

    reply = cte.ConsultarCT(key());
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeConsultaV4"));
    EXPECT_TRUE(reply.contains("<cStat>101</cStat>"));
    EXPECT_TRUE(reply.contains("procEventoCTe"));

    // Correction letter: none for the cancelled CTe (218); for another CTe refused (no file), then
    // registered (key + "-cce.xml").
    const QString detail = letterDetail(cte);
    reply = cte.EnviarCCe(key(), fiscaltest::layoutTime(), "1", detail);
    EXPECT_TRUE(reply.contains("<cStat>218</cStat>")) << reply.toStdString();
    EXPECT_EQ(written(), QStringList{key() + "-cte.xml"});
    // The first CTe is cancelled and takes no more letters, so the rest needs a CTe under another
    // key.
    cte.EnviarCTSincrono(signedCte(124));
    fake.setEventStatus(573);
    reply = cte.EnviarCCe(key(124), fiscaltest::layoutTime(), "1", detail);
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    // Checked by name, because the folder already holds the cteProc files of two CTes.
    EXPECT_FALSE(QFileInfo::exists(file(key(124) + "-cce.xml")));
    fake.setEventStatus(135);
    // Sequence 2 is accepted although 1 was refused. The Id carries it as 002, while the file is
    // named after the key alone.
    reply = cte.EnviarCCe(key(124), fiscaltest::layoutTime(), "2", detail);
    EXPECT_EQ(reply.toUtf8(), fake.lastReply("CTeRecepcaoEventoV4"));
    const QByteArray proc = tests::readFile(file(key(124) + "-cce.xml"));
    ASSERT_FALSE(proc.isEmpty());
    xml::Schemas::validate(proc, schema("procEventoCTe_v4.00.xsd"), "procEventoCTe");
    QString why;
    EXPECT_TRUE(xml::verifySignatures(proc, &why)) << why.toStdString();
    EXPECT_TRUE(proc.contains("ID110110" + key(124).toUtf8() + "002"));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

struct BadSend {
    const char* name;
    // Receives the fake, the setup and the component under test, so that a row can spoil the
    // authority's side, the files or the settings.
    std::function<void(Fake&, fiscaltest::ComponentSetup&, fiscal::TspdCTe&)> arrange;
    std::vector<const char*> message;
    int requests; // requests that reach the authority
    bool kept;    // the signed CTe was kept: the post was tried
};

// GoogleTest finds this overload by its argument and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const BadSend& c, std::ostream* os) { *os << c.name; }

class SendRefusals : public CteAgainstTheAuthority, public ::testing::WithParamInterface<BadSend> { };

TEST_P(SendRefusals, ClearErrorNothingWrittenAndNothingSentBeforeTheChecksPass)
{
    const BadSend& c = GetParam();
    // Signed by the setup's own component before the case is arranged: with the wrong password
    // already in place, for instance, signing would fail first and the send would not be tested.
    const QString signedXml = signedCte();
    // The case's changes go to a separate component and leave the one that signed as it was.
    std::unique_ptr<fiscal::TspdCTe> cte = setup.newComponent();
    c.arrange(fake, setup, *cte);
    testing::internal::CaptureStderr();
    QString message;
    try {
        cte->EnviarCTSincrono(signedXml);
    } catch (const fiscal::FiscalError& e) {
        message = e.message();
    }
    // Ends the capture before the first ASSERT, which could otherwise return with the stream still
    // redirected.
    const std::string captured = testing::internal::GetCapturedStderr();
    // A send without an exception leaves message empty and fails here.
    ASSERT_FALSE(message.isEmpty()) << "no error";
    for (const char* fragment : c.message)
        EXPECT_TRUE(message.contains(QString::fromUtf8(fragment))) << message.toStdString() << " / " << fragment;
    EXPECT_FALSE(message.contains(fiscaltest::testPassword));
    EXPECT_EQ(captured.find(fiscaltest::testPassword), std::string::npos);
    EXPECT_EQ(written(), c.kept ? QStringList{kept()} : QStringList{}) << written().join(',').toStdString();
    // The copy has to be the signed text itself, since a later query pairs it with the protocol.
    if (c.kept)
        EXPECT_EQ(tests::readFile(file(kept())), signedXml.toUtf8());
    // Together with kept this tells where the send stopped. For the two certificate rows the copy
    // exists and the count is 0: the post was tried, but the TLS handshake failed before a request
    // got through.
    EXPECT_EQ(fake.requests(), c.requests);
}

// Lays a few keys over the component's configuration. LoadConfig leaves keys absent from the file
// alone, so the server addresses and the certificate stay. The lines must bring their own line
// ends, and a second call writes over extra.ini.
void withConfig(fiscaltest::ComponentSetup& setup, fiscal::TspdCTe& cte, const QByteArray& lines)
{
    const QString extra = tests::writeFile(setup.path("extra.ini"), "[Componente]\r\n" + lines);
    cte.LoadConfig(extra);
}

// The rows follow the order of the send. The first six stop in the checks, with no copy and no
// request; the next two fail in the handshake, with a copy and no request; the last five reach the
// authority, with a copy and one request.
const BadSend badSends[] = {
    {"FS-DA", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setModoOperacao(fiscal::moFSDA); }, {"FS-DA"}, 0, false},
    {"EPEC", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setModoOperacao(fiscal::moEPEC); }, {"EPEC"}, 0, false},
    {"NFF", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setModoOperacao(fiscal::moNFF); }, {"NFF"}, 0, false},
    {"no folder for the authorised files",
     [](Fake&, auto&, fiscal::TspdCTe& c) { c.setDiretorioXmlTomadorServico({}); },
     {"DiretorioXmlTomadorServico"},
     0, false},
    {"other environment", [](Fake&, auto&, fiscal::TspdCTe& c) { c.setAmbiente(0); }, {"tpAmb 2"}, 0, false},
    {"wrong password",
     [](Fake&, auto&, fiscal::TspdCTe& c) { c.setSenhaCertificado("errada-999"); },
     {"Senha do certificado", "a1.pfx"},
     0, false},
    {"unknown server certificate",
     [](Fake&, auto& s, fiscal::TspdCTe& c) {
         // The system's bundle does not hold the test CA, so the client refuses the fake's
         // certificate.
         withConfig(s, c, "ArquivoCertificadosAC=/etc/ssl/certs/ca-certificates.crt\r\n");
     },
     {"CTeRecepcaoSincV4", "https://127.0.0.1", "certificado"},
     0, true},
    {"client certificate of another CA",
     [](Fake&, auto& s, fiscal::TspdCTe& c) {
         // Packed with the right password, so the file opens normally and the refusal comes from
         // the server, which does not know the CA that issued it.
         const QString file = tests::writeFile(
             s.path("outro.pfx"), peers::pkcs12(peers::foreignClientCertificate(), fiscaltest::testPassword));
         c.setCaminhoCertificado(file);
     },
     {"CTeRecepcaoSincV4", "https://127.0.0.1"},
     0, true},
    {"time-out",
     [](Fake& f, auto& s, fiscal::TspdCTe& c) {
         // The fake holds back its answer; with a limit of one second the time-out comes quickly.
         f.setMisbehaviour(Fake::Misbehaviour::Stall);
         withConfig(s, c, "TempoLimiteResposta=1\r\n");
     },
     {"CTeRecepcaoSincV4", "https://127.0.0.1", "tempo"},
     1, true},
    {"HTML",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::Html); },
     {"CTeRecepcaoSincV4", "https://127.0.0.1", "HTML"},
     1, true},
    {"truncated body",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::Truncate); },
     {"CTeRecepcaoSincV4", "https://127.0.0.1"},
     1, true},
    {"SOAP fault",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::SoapFault); },
     {"CTeRecepcaoSincV4", "Servidor indisponível para processamento"},
     1, true},
    {"HTTP 500",
     [](Fake& f, auto&, auto&) { f.setMisbehaviour(Fake::Misbehaviour::Http500); },
     {"CTeRecepcaoSincV4", "HTTP 500"},
     1, true},
};

INSTANTIATE_TEST_SUITE_P(Table, SendRefusals, ::testing::ValuesIn(badSends), [](const auto& info) {
    // Test names take letters, digits and underscores: "FS-DA" becomes "FS_DA" and "HTTP 500"
    // becomes "HTTP_500". Two rows that differ only in such signs would clash.
    std::string name = info.param.name;
    // The cast matters because isalnum is undefined for a negative char, which a byte of an
    // accented letter can be.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST_F(CteAgainstTheAuthority, SchemaFailureNamesTheElementAndSendsNothing)
{
    fiscaltest::CteText t = fiscaltest::normalCte();
    // One character over the 60 that the schema allows for natOp; the text still converts and
    // signs, and the send's schema check is what stops it.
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
    // The schema check comes before the signed copy is kept, so not even that file appears.
    EXPECT_TRUE(written().isEmpty());
}

} // namespace

namespace {

// The cteProc a call left for a key: passes the published schema, every signature in it verifies with the
// library, and the CTe's (and the protocol's, when the authority signed it) with the xmlsec1 command line
// against the test CA.
void expectValidProc(const QByteArray& proc, const QString& folder)
{
    // An ASSERT here returns from this helper only; the calling test goes on with its next line.
    ASSERT_FALSE(proc.isEmpty());
    xml::Schemas::validate(proc, tests::cteSchemaDir() + "/procCTe_v4.00.xsd", "cteProc");
    QString why;
    EXPECT_TRUE(xml::verifySignatures(proc, &why)) << why.toStdString();
    // These two files go beside the XML folder, not into it, and are removed at the end, so
    // written() does not see them.
    const QString ca = tests::writeFile(folder + "/ca-cli.pem", peers::testAuthority().certificatePem);
    const QString file = tests::writeFile(folder + "/proc-cli.xml", proc);
    // Matching by local-name finds the elements whether or not their namespace has a prefix, which
    // the protocol form tests vary.
    QStringList signatures{"/*/*[local-name()='CTe']/*[local-name()='Signature']"};
    // The authority's signature is optional: without one, just the CTe's is checked.
    if (xml::Document::parse(proc, "cteProc").root().child("protCTe").child("Signature"))
        signatures << "/*/*[local-name()='protCTe']/*[local-name()='Signature']";
    for (const QString& signature : signatures) {
        SCOPED_TRACE(signature.toStdString());
        QProcess p;
        // Without a DTD the tool does not know which attributes are identifiers. The --id-attr
        // pairs name Id on infCte and infProt, so that the signature's reference can be resolved;
        // the XPath picks the signature to check.
        p.start("xmlsec1", {"--verify", "--id-attr:Id", "infCte", "--id-attr:Id", "infProt", "--node-xpath",
                            signature, "--trusted-pem", ca, file});
        // Also fails when xmlsec1 cannot be started, since a process that never ran does not
        // finish.
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QFile::remove(ca);
    QFile::remove(file);
}

// Gives the test its readable suffix. Truncate is reached through default, so a further value
// added to the lists would need its own case.
std::string lossName(const ::testing::TestParamInfo<Fake::ReplyLoss>& info)
{
    switch (info.param) {
    case Fake::ReplyLoss::Stall: return "Stall";
    case Fake::ReplyLoss::Drop: return "Drop";
    default: return "Truncate";
    }
}

class LostReplies : public CteAgainstTheAuthority, public ::testing::WithParamInterface<Fake::ReplyLoss> { };

// The authority authorises and the reply never arrives whole: the send fails as a communication failure,
// the signed CTe stays kept, and the next query pairs it with the authority's protocol.
TEST_P(LostReplies, TheQueryPairsTheKeptCteWithTheProtocol)
{
    fake.setReplyLoss(GetParam());
    // Keeps the Stall case short: the send gives up after one second. Drop and Truncate end
    // without it.
    withConfig(setup, setup.cte(), "TempoLimiteResposta=1\r\n");
    const QString signedXml = signedCte();
    // The exception means that the outcome is unknown, not that the CTe was refused; the next line
    // shows the authority holding it.
    EXPECT_THROW(setup.cte().EnviarCTSincrono(signedXml), fiscal::FiscalError);
    EXPECT_EQ(fake.authorisedCte(key()), signedXml.toUtf8()); // it was authorised all the same
    EXPECT_EQ(written(), QStringList{kept()});
    EXPECT_EQ(tests::readFile(file(kept())), signedXml.toUtf8());

    // The loss is still set, yet the query's reply arrives whole: setReplyLoss touches the
    // reception's replies and not those of the query.
    const QString reply = setup.cte().ConsultarCT(key());
    EXPECT_TRUE(reply.contains("<cStat>100</cStat>")) << reply.toStdString();
    // The pairing during the query sets UltimoArquivoAutorizado just as a send that was answered
    // does.
    EXPECT_EQ(setup.cte().UltimoArquivoAutorizado().arquivo, file(key() + "-cte.xml"));
    EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().erro.isEmpty())
        << setup.cte().UltimoArquivoAutorizado().erro.toStdString();
    // The kept copy has given way to the cteProc; the two do not stand side by side.
    EXPECT_EQ(written(), QStringList{key() + "-cte.xml"});
    const QByteArray proc = tests::readFile(file(key() + "-cte.xml"));
    expectValidProc(proc, setup.path(""));
    EXPECT_TRUE(proc.contains(xml::withoutDeclaration(signedXml.toUtf8())));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Loss, LostReplies,
                         ::testing::Values(Fake::ReplyLoss::Stall, Fake::ReplyLoss::Drop, Fake::ReplyLoss::Truncate),
                         lossName);

TEST_F(CteAgainstTheAuthority, AKeptCteOfAnotherDigestIsNotPaired)
{
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    // Afterwards the authority holds this content as authorised and the folder holds its signed
    // copy.
    EXPECT_THROW(setup.cte().EnviarCTSincrono(signedCte()), fiscal::FiscalError);
    // The carrier signed the key again with other content: the authority holds the first one.
    fiscaltest::CteText other = fiscaltest::normalCte();
    // The observation is not part of the key, so both contents share one key and differ in their
    // digest.
    other.set("xObs_87", "OUTRA OBSERVACAO");
    const QByteArray otherSigned =
        setup.cte().AssinarCT(setup.cte().GerarXMLporTX2(other.text())).toUtf8();
    tests::writeFile(file(kept()), otherSigned);

    const QString reply = setup.cte().ConsultarCT(key());
    EXPECT_TRUE(reply.contains("<cStat>100</cStat>"));
    // The mismatch is reported here and not thrown, because the query itself succeeded and its
    // reply is still worth having.
    const QString erro = setup.cte().UltimoArquivoAutorizado().erro;
    EXPECT_TRUE(erro.contains("outro documento")) << erro.toStdString();
    EXPECT_TRUE(erro.contains(key())) << erro.toStdString();
    EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().arquivo.isEmpty());
    // The copy is neither paired nor deleted: it stays for someone to look at.
    EXPECT_EQ(written(), QStringList{kept()});
}

TEST_F(CteAgainstTheAuthority, AFileThatCannotBeWrittenAfterAnAuthorisationStillHandsBackTheProtocol)
{
    // a folder where the authorised file should go: the write fails
    ASSERT_TRUE(QDir(setup.xmlFolder()).mkdir(key() + "-cte.xml"));
    QString reply;
    // The CTe is authorised by now. An exception would cost the caller the protocol, so the failed
    // write has to be reported in another way.
    ASSERT_NO_THROW(reply = setup.cte().EnviarCTSincrono(signedCte()));
    const xml::Document doc = xml::Document::parse(reply.toUtf8(), "retCTe");
    EXPECT_EQ(doc.root().child("protCTe").child("infProt").child("cStat").text(), "100");
    EXPECT_FALSE(doc.root().findText("nProt").isEmpty());
    // The text says that the CTe was authorised and names the file that could not be written;
    // arquivo stays empty, so a caller can test either field.
    const QString erro = setup.cte().UltimoArquivoAutorizado().erro;
    EXPECT_TRUE(erro.contains("autorizado")) << erro.toStdString();
    EXPECT_TRUE(erro.contains(key() + "-cte.xml")) << erro.toStdString();
    EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().arquivo.isEmpty());
    EXPECT_TRUE(QFileInfo(file(kept())).isFile()); // kept for a later pairing
}

// A second content under a key whose first send went unanswered is never sent, nor does it replace the kept
// copy; a query that finds the key unknown lets the next content go.
TEST_F(CteAgainstTheAuthority, AnUnansweredKeyTakesNoOtherContentUntilAQuerySettlesIt)
{
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    EXPECT_THROW(setup.cte().EnviarCTSincrono(signedCte()), fiscal::FiscalError);
    // Replies work again, so if the second content did go out it would be answered and the test
    // would see it.
    fake.setReplyLoss(Fake::ReplyLoss::None);
    // Read now, to show later that the refused send left the copy as it was.
    const QByteArray first = tests::readFile(file(kept()));
    fiscaltest::CteText other = fiscaltest::normalCte();
    other.set("xObs_87", "OUTRA OBSERVACAO");
    const QString otherSigned = setup.cte().AssinarCT(setup.cte().GerarXMLporTX2(other.text()));
    try {
        setup.cte().EnviarCTSincrono(otherSigned);
        ADD_FAILURE() << "sent";
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("resolva o CTe")) << e.message().toStdString();
        // Tells the caller that the key may already be authorised, though this particular send was
        // stopped before the post.
        EXPECT_TRUE(e.mayHaveArrived());
    }
    // Still the one request of the first send.
    EXPECT_EQ(fake.requests("CTeRecepcaoSincV4"), 1);
    EXPECT_EQ(tests::readFile(file(kept())), first);
    // The query pairs the first content, which the authority holds.
    setup.cte().ConsultarCT(key());
    // The cteProc carries the first content's observation, not the one refused.
    const QByteArray proc = tests::readFile(file(key() + "-cte.xml"));
    EXPECT_TRUE(proc.contains("ENTREGA EM HORARIO")) << proc.toStdString();
    EXPECT_FALSE(proc.contains("OUTRA OBSERVACAO"));

    // A key the authority never got: its query (217) drops the kept copy, the other content goes.
    fake.setMisbehaviour(Fake::Misbehaviour::Http500);
    // Unlike a dropped reply, this failure comes before the authority takes the CTe, as the 217
    // below shows. The component cannot tell the two apart, so it keeps the copy in both cases.
    EXPECT_THROW(setup.cte().EnviarCTSincrono(signedCte(124)), fiscal::FiscalError);
    fake.setMisbehaviour(Fake::Misbehaviour::None);
    ASSERT_TRUE(QFileInfo::exists(file(kept(124))));
    EXPECT_TRUE(setup.cte().ConsultarCT(key(124)).contains("<cStat>217</cStat>"));
    // An unknown key means that nothing was authorised, so the copy has no protocol to wait for
    // and would only block the next content.
    EXPECT_FALSE(QFileInfo::exists(file(kept(124))));
    fiscaltest::CteText changed = fiscaltest::normalCte(124);
    changed.set("xObs_87", "OUTRA OBSERVACAO");
    // Same key, other content: with the copy gone the send goes through and is authorised.
    EXPECT_TRUE(setup.cte()
                    .EnviarCTSincrono(setup.cte().AssinarCT(setup.cte().GerarXMLporTX2(changed.text())))
                    .contains("<cStat>100</cStat>"));
}

// A registered letter whose file cannot be written still hands back the authority's reply.
TEST_F(CteAgainstTheAuthority, ARegisteredLetterWhoseFileCannotBeWrittenHandsBackTheReply)
{
    setup.cte().EnviarCTSincrono(signedCte());
    // A folder with the letter's file name makes the write fail after the authority has registered
    // the event.
    ASSERT_TRUE(QDir(setup.xmlFolder()).mkdir(key() + "-cce.xml"));
    QString reply;
    ASSERT_NO_THROW(reply = setup.cte().EnviarCCe(key(), fiscaltest::layoutTime(), "1", letterDetail(setup.cte())));
    EXPECT_TRUE(reply.contains("<cStat>135</cStat>")) << reply.toStdString();
    EXPECT_TRUE(setup.cte().UltimoEventoRegistrado().erro.contains(key() + "-cce.xml"))
        << setup.cte().UltimoEventoRegistrado().erro.toStdString();
    // The assembled document stays available in memory, so the caller can still store it
    // elsewhere.
    EXPECT_FALSE(setup.cte().UltimoEventoRegistrado().procEvento.isEmpty());
}

struct ProtocolForm {
    const char* name;
    bool prefixed, signedProtocol;
    // These default to false, so the rows that do not use them can leave them out.
    bool namespaceOnEnvelope = false, signatureNamespaceOnReply = false;
};

class ProtocolForms : public CteAgainstTheAuthority, public ::testing::WithParamInterface<ProtocolForm> { };

// A prefixed namespace or a signed protCTe: the cteProc is valid and the authority's signature over infProt
// still verifies, from the reception's reply and from a query's.
TEST_P(ProtocolForms, TheCteProcIsValidAndTheProtocolsSignatureHolds)
{
    // The four switches shape the replies as the fake writes them, so they are set before the
    // first send.
    fake.setPrefixedReplies(GetParam().prefixed);
    fake.setSignedProtocol(GetParam().signedProtocol);
    fake.setNamespaceOnEnvelope(GetParam().namespaceOnEnvelope);
    fake.setSignatureNamespaceOnReply(GetParam().signatureNamespaceOnReply);
    setup.cte().EnviarCTSincrono(signedCte());
    EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().erro.isEmpty())
        << setup.cte().UltimoArquivoAutorizado().erro.toStdString();
    const QByteArray proc = tests::readFile(file(key() + "-cte.xml"));
    // The protCTe has been moved out of the reply into another document; this shows that the
    // namespaces it relied on came along and that its signature still verifies there.
    expectValidProc(proc, setup.path(""));
    const xml::Document doc = xml::Document::parse(proc, "cteProc");
    // A node converts to true when the element exists: the signature must be neither lost nor
    // invented.
    EXPECT_EQ(bool(doc.root().child("protCTe").child("Signature")), GetParam().signedProtocol);

    // The same protocol through a query, for a reply that was lost.
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    // A new number, since key 123 is authorised already. The query has to build the cteProc for
    // this one.
    EXPECT_THROW(setup.cte().EnviarCTSincrono(signedCte(124)), fiscal::FiscalError);
    setup.cte().ConsultarCT(key(124));
    EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().erro.isEmpty())
        << setup.cte().UltimoArquivoAutorizado().erro.toStdString();
    expectValidProc(tests::readFile(file(key(124) + "-cte.xml")), setup.path(""));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

// The last two rows declare a namespace above the protCTe instead of on it. Copying the bytes of
// the element alone would lose the declaration, and with it the meaning of the element or the
// value that was signed.
const ProtocolForm protocolForms[] = {
    {"Prefixed", true, false},
    {"Signed", false, true},
    {"PrefixedAndSigned", true, true},
    {"NamespaceOnTheEnvelope", true, false, true, false},
    {"SignatureNamespaceOnTheReply", false, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Forms, ProtocolForms, ::testing::ValuesIn(protocolForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The authority's refusals on the homologation names, the contingency server's emission form and the key
// composition; each reaches the authority signed and comes back with its code, nothing authorised.
struct AuthorityRule {
    const char* name;
    // Takes the setup and not just a text, because some rows also change the component's
    // environment or mode.
    std::function<QByteArray(fiscaltest::ComponentSetup&)> signedXml;
    // 100 marks the rows that must be authorised; they guard against a rule that refuses too much.
    int cStat;
};

void PrintTo(const AuthorityRule& c, std::ostream* os) { *os << c.name; }

class AuthorityRules : public CteAgainstTheAuthority, public ::testing::WithParamInterface<AuthorityRule> { };

TEST_P(AuthorityRules, RefusedWithItsCode)
{
    // Called before the send, so that a mode or environment set inside it is in force for the
    // send.
    const QByteArray signedXml = GetParam().signedXml(setup);
    const QString reply = setup.cte().EnviarCTSincrono(QString::fromUtf8(signedXml));
    const xml::Document doc = xml::Document::parse(reply.toUtf8(), "retCTe");
    EXPECT_EQ(doc.root().child("cStat").text(), QString::number(GetParam().cStat))
        << doc.root().child("xMotivo").text().toStdString();
    if (GetParam().cStat != 100) {
        EXPECT_TRUE(setup.cte().UltimoArquivoAutorizado().arquivo.isEmpty());
        EXPECT_TRUE(fake.authorisedCte(key()).isEmpty());
    } else {
        EXPECT_FALSE(setup.cte().UltimoArquivoAutorizado().arquivo.isEmpty());
    }
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

QByteArray signedText(fiscaltest::ComponentSetup& s, const fiscaltest::CteText& t)
{
    return s.cte().AssinarCT(s.cte().GerarXMLporTX2(t.text())).toUtf8();
}

// Fills in one more party on the normal CTe. The TX2 field names end in a running number, and the
// two blocks have the same shape from different starts: the name is xNome_168 for exped (165 + 3)
// and xNome_185 for receb (182 + 3). A prefix other than "exped" gets the numbers of receb.
fiscaltest::CteText withParty(const QString& prefix, const QString& name)
{
    fiscaltest::CteText t = fiscaltest::normalCte();
    const bool exped = prefix == "exped";
    const int b = exped ? 165 : 182;
    // Turns an offset within the block into the field's number; the offsets not set below keep
    // what the normal CTe has.
    auto n = [&](int offset) { return QString::number(b + offset); };
    t.set("cnpj_" + n(0), "11222333000181");
    t.set("ie_" + n(2), "111222333444");
    t.set("xNome_" + n(3), name);
    t.set("xLgr_" + n(6), "RUA X");
    t.set("nro_" + n(7), "5");
    t.set("xBairro_" + n(9), "LAPA");
    t.set("cMun_" + n(10), "3550308");
    t.set("xMun_" + n(11), "SAO PAULO");
    t.set("CEP_" + n(12), "05001000");
    t.set("UF_" + n(13), "SP");
    return t;
}

// The XML of a text with its key's pieces edited after conversion, then signed: what a component without
// the key check would send.
QByteArray signedWithKey(fiscaltest::ComponentSetup& s, const QString& from, const QString& to)
{
    // The edit comes between conversion and signing, so the signature is valid and the refusal can
    // only be about the key. With nCT changed from 123 to 124, the key still says 123.
    QString xml = s.cte().GerarXMLporTX2(fiscaltest::normalCte().text());
    xml.replace(from, to);
    return s.cte().AssinarCT(xml).toUtf8();
}

const AuthorityRule authorityRules[] = {
    {"HomologationNamesAuthorised", [](auto& s) { return signedText(s, fiscaltest::normalCte()); }, 100},
    {"ProductionKeepsThePartysNames",
     [](auto& s) {
         fiscaltest::CteText t = fiscaltest::normalCte();
         t.set("tpAmb_17", "1");
         t.set("xNome_115", "REMETENTE & FILHOS S/A");
         t.set("xNome_202", "DESTINATARIO TESTE LTDA");
         // Goes together with tpAmb 1 in the text: a component in the other environment refuses to
         // send the CTe.
         s.cte().setAmbiente(0);
         return signedText(s, t);
     },
     100},
    {"SendersRealName",
     [](auto& s) {
         // The text keeps tpAmb 2, where the authority asks for the homologation name; the same
         // name passes in the production row.
         fiscaltest::CteText t = fiscaltest::normalCte();
         t.set("xNome_115", "REMETENTE & FILHOS S/A");
         return signedText(s, t);
     },
     646},
    {"DispatchersRealName", [](auto& s) { return signedText(s, withParty("exped", "EXPEDIDORA LTDA")); }, 647},
    {"DispatcherNamedAsAsked",
     [](auto& s) { return signedText(s, withParty("exped", fiscaltest::homologationName)); },
     100},
    {"ReceiversRealName", [](auto& s) { return signedText(s, withParty("receb", "RECEBEDORA LTDA")); }, 648},
    {"AddresseesRealName",
     [](auto& s) {
         fiscaltest::CteText t = fiscaltest::normalCte();
         t.set("xNome_202", "DESTINATARIO TESTE LTDA");
         return signedText(s, t);
     },
     649},
    {"NormalFormAtTheContingencyServer",
     [](auto& s) {
         // Signed first, switched afterwards: the CTe keeps its normal emission form and is then
         // sent to the contingency server. In the other order it would be made in the new mode.
         const QByteArray x = signedText(s, fiscaltest::normalCte());
         s.cte().setModoOperacao(fiscal::moSVCRS);
         return x;
     },
     516},
    {"KeyThatIsNotItsFields",
     [](auto& s) { return signedWithKey(s, "<nCT>123</nCT>", "<nCT>124</nCT>"); },
     227},
    {"WrongCheckDigit",
     [](auto& s) {
         const QString k = fiscaltest::normalCte().key();
         // Keeps the first 43 digits and moves the last one on by one, wrapping round: 4 becomes 5
         // and 9 becomes 0.
         const QString wrong = k.left(43) + QString::number((k.right(1).toInt() + 1) % 10);
         QString xml = s.cte().GerarXMLporTX2(fiscaltest::normalCte().text());
         // Key and cDV are changed together, so they agree with each other and the check digit
         // itself is what is wrong.
         xml.replace(k, wrong).replace("<cDV>" + k.right(1) + "</cDV>", "<cDV>" + wrong.right(1) + "</cDV>");
         return s.cte().AssinarCT(xml).toUtf8();
     },
     253},
};

INSTANTIATE_TEST_SUITE_P(Rules, AuthorityRules, ::testing::ValuesIn(authorityRules),
                         [](const auto& info) { return std::string(info.param.name); });

// What the component never sends reaches the authority through the program's own client: each published
// refusal comes back with its code and text.
struct WireRefusal {
    const char* name;
    const char* service; // CTeRecepcaoSincV4, CTeRecepcaoEventoV4, CTeStatusServicoV4
    // "SP-2" is the homologation address and "SP-1" the production one; a tpAmb 2 message sent to
    // the latter gives the 252 rows.
    const char* server;  // the authoriser's path segment
    // The message; for an event the CTe is authorised first and its protocol given.
    std::function<QByteArray(fiscaltest::ComponentSetup&, const QString& protocol)> message;
    int cStat;
    const char* xMotivo;
};

void PrintTo(const WireRefusal& c, std::ostream* os) { *os << c.name; }

class WireRefusals : public CteAgainstTheAuthority, public ::testing::WithParamInterface<WireRefusal> { };

// The signed CTe of a text whose XML is edited before (resign) or after signing.
QByteArray editedCte(fiscaltest::ComponentSetup& s, const fiscaltest::CteText& t, const QString& from,
                     const QString& to, bool resign)
{
    QString xml = s.cte().GerarXMLporTX2(t.text());
    // Editing after signing leaves a signature that no longer fits its content. Editing first and
    // then signing gives a valid signature over a faulty document, so the authority gets as far as
    // the fault itself.
    if (!resign)
        return s.cte().AssinarCT(xml).toUtf8().replace(from.toUtf8(), to.toUtf8());
    xml.replace(from, to);
    // Signs the edited XML through the library directly, with the test client's key pair, instead
    // of through AssinarCT.
    return xml::signElement(xml.toUtf8(), "infCte", peers::testClientCertificate().pair);
}

// A CTe emitted that many seconds from now. The table uses -169 * 3600, one hour past the 168
// hours allowed, and 6 * 60, one minute past the five allowed.
fiscaltest::CteText emittedAt(int seconds)
{
    fiscaltest::CteText t = fiscaltest::normalCte();
    t.set("dhEmi_13", fiscaltest::layoutTime(seconds));
    return t;
}

// A signed cancellation of CTe 123, sequence 1, with the time given by the caller. The rows vary
// that time: -5 * 60 - 30 is 330 seconds before now and 6 * 60 is 360 after it.
QByteArray cancellation(fiscaltest::ComponentSetup& s, const QString& protocol, const QString& dhEvento)
{
    const QByteArray detail = "<evCancCTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><descEvento>Cancelamento"
                              "</descEvento><nProt>" + protocol.toUtf8() + "</nProt><xJust>Erro na digitacao do frete"
                              "</xJust></evCancCTe>";
    return s.cte().montarEvento(fiscaltest::normalCte().key(), "110111", "1", dhEvento, detail);
}

TEST_P(WireRefusals, RefusedWithItsPublishedCodeAndText)
{
    const WireRefusal& c = GetParam();
    QString protocol;
    // An event needs an authorised CTe to refer to. For the other services protocol stays empty,
    // and the last check uses that as its sign.
    if (QLatin1String(c.service) == QLatin1String("CTeRecepcaoEventoV4"))
        protocol = xml::Document::parse(setup.cte().EnviarCTSincrono(signedCte()).toUtf8(), "retCTe")
                       .root()
                       .findText("nProt");
    // The call is put together by hand and goes straight to callAuthority, past the checks with
    // which EnviarCTSincrono would stop most of these messages.
    fiscal::ServiceCall call;
    call.service = QString::fromLatin1(c.service);
    // Method and reply element for the three services in use; a service not listed would give two
    // empty strings.
    static const QMap<QString, std::pair<QString, QString>> methods = {
        {"CTeRecepcaoSincV4", {"cteRecepcao", "retCTe"}},
        {"CTeRecepcaoEventoV4", {"cteRecepcaoEvento", "retEventoCTe"}},
        {"CTeStatusServicoV4", {"cteStatusServicoCT", "retConsStatServCTe"}}};
    call.method = methods.value(call.service).first;
    call.replyElement = methods.value(call.service).second;
    // For example the fake's base address followed by "/SP-2/CTeRecepcaoSincV4.asmx".
    call.url = fake.baseUrl() + "/" + c.server + "/" + call.service + ".asmx";
    call.message = c.message(setup, protocol);
    // The reception takes its message compressed; events and status go as plain XML.
    call.compressed = call.service == QLatin1String("CTeRecepcaoSincV4");
    const fiscal::Certificate certificate =
        fiscal::Certificate::load(setup.certificateFile(), QString::fromLatin1(fiscaltest::testPassword));
    const QByteArray reply = fiscal::callAuthority(call, setup.cte().config(), certificate);
    const xml::Document doc = xml::Document::parse(reply, "resposta");
    EXPECT_EQ(doc.root().findText("cStat"), QString::number(c.cStat)) << reply.toStdString();
    // Compares the beginning, which leaves room for detail after the published text.
    EXPECT_TRUE(doc.root().findText("xMotivo").startsWith(QString::fromUtf8(c.xMotivo))) << reply.toStdString();
    EXPECT_TRUE(fake.events(key()).isEmpty());
    // For an event row the CTe was authorised on purpose, so this holds for the other services
    // alone.
    if (protocol.isEmpty())
        EXPECT_TRUE(fake.authorisedCte(key()).isEmpty());
}

// The first two rows differ in when the edit is made. "natOp>" matches both the opening and the
// closing tag, so the renamed element is still well formed and correctly signed and fails the
// schema; the changed nro is edited after signing and fails the signature.
const WireRefusal wireRefusals[] = {
    {"SchemaInvalidCte", "CTeRecepcaoSincV4", "SP-2",
     [](auto& s, auto&) { return editedCte(s, fiscaltest::normalCte(), "natOp>", "natOperacao>", true); },
     215, "Rejeição: Falha no schema XML"},
    {"SignatureThatDoesNotVerify", "CTeRecepcaoSincV4", "SP-2",
     [](auto& s, auto&) { return editedCte(s, fiscaltest::normalCte(), "<nro>10</nro>", "<nro>11</nro>", false); },
     297, "Rejeição: Assinatura difere do calculado"},
    {"CteOfTheOtherEnvironment", "CTeRecepcaoSincV4", "SP-1",
     [](auto& s, auto&) { return signedText(s, fiscaltest::normalCte()); },
     252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
    {"EmittedMoreThan168HoursAgo", "CTeRecepcaoSincV4", "SP-2",
     [](auto& s, auto&) { return signedText(s, emittedAt(-169 * 3600)); },
     228, "Rejeição: Data de Emissão muito atrasada"},
    {"EmittedMoreThanFiveMinutesAhead", "CTeRecepcaoSincV4", "SP-2",
     [](auto& s, auto&) { return signedText(s, emittedAt(6 * 60)); },
     212, "Rejeição: Data de emissão CTe posterior a data de recebimento"},
    {"EventOfTheOtherEnvironment", "CTeRecepcaoEventoV4", "SP-1",
     [](auto& s, const QString& p) { return cancellation(s, p, fiscaltest::layoutTime()); },
     252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
    {"EventOfAnotherReceivingState", "CTeRecepcaoEventoV4", "SP-2",
     [](auto& s, const QString& p) {
         // The event is built for state 35 and then altered to 41, which spoils its signature; it
         // has to be signed again or the refusal would be about the signature.
         QByteArray e = cancellation(s, p, fiscaltest::layoutTime());
         e.replace("<cOrgao>35</cOrgao>", "<cOrgao>41</cOrgao>");
         const QString id = xml::Document::parse(e, "evento").root().child("infEvento").attribute("Id");
         // Cuts from "<Signature" to the end of "</Signature>", whose 12 characters are added to
         // the index where it starts.
         e.remove(e.indexOf("<Signature"), e.indexOf("</Signature>") + 12 - e.indexOf("<Signature"));
         return xml::signEnveloped(e, id, peers::testClientCertificate().pair);
     },
     677, "Rejeição: Órgão de recepção do evento inválido"},
    {"AuthorWhoIsNotTheEmitter", "CTeRecepcaoEventoV4", "SP-2",
     [](auto& s, const QString& p) {
         // Set before the event is built, so the event names this author while the CTe was emitted
         // under another CNPJ.
         s.cte().setCNPJ("33444555000166");
         return cancellation(s, p, fiscaltest::layoutTime());
     },
     632, "Rejeição: O autor do evento diverge do emissor do CTe"},
    {"EventBeforeTheEmission", "CTeRecepcaoEventoV4", "SP-2",
     [](auto& s, const QString& p) { return cancellation(s, p, fiscaltest::emissionTime(-6 * 60)); },
     634, "Rejeição: A data do evento não pode ser menor que a data de emissão do CTe"},
    {"EventBeforeTheAuthorisation", "CTeRecepcaoEventoV4", "SP-2",
     [](auto& s, const QString& p) { return cancellation(s, p, fiscaltest::layoutTime(-5 * 60 - 30)); },
     637, "Rejeição: A data do evento não pode ser menor que a data de autorização do CTe"},
    {"EventAheadOfTheClock", "CTeRecepcaoEventoV4", "SP-2",
     [](auto& s, const QString& p) { return cancellation(s, p, fiscaltest::layoutTime(6 * 60)); },
     635, "Rejeição: A data do evento não pode ser maior que a data do processamento"},
    {"StatusOfTheOtherEnvironment", "CTeStatusServicoV4", "SP-1",
     [](auto&, auto&) {
         return QByteArray("<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2"
                           "</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>");
     },
     252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
};

INSTANTIATE_TEST_SUITE_P(Rules, WireRefusals, ::testing::ValuesIn(wireRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the event memory

class AuthorityEvents : public CteAgainstTheAuthority {
public:
    // The CTe authorised; its protocol.
    QString authorise()
    {
        const QString sent = setup.cte().EnviarCTSincrono(signedCte());
        // The protocol of the authorisation, which a cancellation has to quote.
        return xml::Document::parse(sent.toUtf8(), "retCTe").root().findText("nProt");
    }
    // Sequence 1 is the one a cancellation may have; a row further down sends 2 and is refused.
    QString cancel(const QString& protocol, const QString& sequence = "1")
    {
        return setup.cte().CancelarCTEvento(key(), protocol, sequence, fiscaltest::layoutTime(),
                                            "Erro na Digitação da Nota Fiscal");
    }
    // A correction letter of the observations with that value.
    QString letterOf(const QString& chave, const QString& sequence, const QString& value = "ENTREGA AS 8H")
    {
        return setup.cte().EnviarCCe(chave, fiscaltest::layoutTime(), sequence, letterDetail(setup.cte(), value));
    }
    static QString cStat(const QString& reply)
    {
        // findText searches below the root, so the code is found inside the reply's inner element.
        return xml::Document::parse(reply.toUtf8(), "retEventoCTe").root().findText("cStat");
    }
    static QString xMotivo(const QString& reply)
    {
        return xml::Document::parse(reply.toUtf8(), "retEventoCTe").root().findText("xMotivo");
    }
};

TEST_F(AuthorityEvents, ARegisteredEventIsKeptAndListedByTheQueryAsSent)
{
    const QString protocol = authorise();
    const QString letter = setup.cte().EnviarCCe(key(), fiscaltest::layoutTime(), "1", letterDetail(setup.cte()));
    ASSERT_EQ(cStat(letter), "135") << letter.toStdString();
    // a cancellation after a letter is refused, as the layout has it
    EXPECT_EQ(cStat(cancel(protocol)), "523");
    // The refused cancellation left no trace: the letter is still the one event held.
    ASSERT_EQ(fake.events(key()).size(), 1);
    const Fake::RegisteredEvent held = fake.events(key()).at(0);
    EXPECT_EQ(held.tpEvento, "110110");
    EXPECT_EQ(held.nSeqEvento, 1);
    // The fake keeps the very bytes that it answered with, which lets the query repeat them.
    EXPECT_EQ(held.retEvento, letter.toUtf8());
    const xml::Document reply = xml::Document::parse(letter.toUtf8(), "retEventoCTe");
    EXPECT_EQ(held.nProt, reply.root().findText("nProt"));
    EXPECT_EQ(held.dhRegEvento, reply.root().findText("dhRegEvento"));
    // An event gets a protocol number of its own, apart from the CTe's.
    EXPECT_NE(held.nProt, protocol);

    // the query: still authorised, the letter as a procEventoCTe of the event received and the reply sent
    const QString answer = setup.cte().ConsultarCT(key());
    const xml::Document doc = xml::Document::parse(answer.toUtf8(), "retConsSitCTe");
    EXPECT_EQ(doc.root().child("cStat").text(), "100");
    const xml::Node proc = doc.root().child("procEventoCTe");
    ASSERT_TRUE(proc);
    xml::Schemas::validateElement(proc, schema("procEventoCTe_v4.00.xsd"), "procEventoCTe");
    // Compares raw bytes, not parsed values: the event has to come back exactly as it was sent,
    // without its XML declaration.
    EXPECT_EQ(xml::Document::elementBytes(answer.toUtf8(), proc.child("eventoCTe")),
              xml::withoutDeclaration(held.evento));
    EXPECT_EQ(proc.child("retEventoCTe").findText("nProt"), held.nProt);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

TEST_F(AuthorityEvents, ARepeatOfATypeAndSequenceIsADuplicateNamingTheFirst)
{
    const QString protocol = authorise();
    const QString first = cancel(protocol);
    ASSERT_EQ(cStat(first), "135") << first.toStdString();
    // Another call with the same type and sequence; it counts as a duplicate and gets no second
    // registration.
    const QString repeat = cancel(protocol);
    EXPECT_EQ(cStat(repeat), "631");
    const Fake::RegisteredEvent held = fake.events(key()).at(0);
    // The refusal carries the protocol and time of the first registration, so a caller that missed
    // the first reply can still learn both.
    EXPECT_EQ(xMotivo(repeat),
              "Rejeição: Duplicidade de evento[nProt:" + held.nProt + "][dhRegEvento:" + held.dhRegEvento + "]");
    EXPECT_EQ(fake.events(key()).size(), 1);
    // the query answers 101 with the one cancellation
    const QString answer = setup.cte().ConsultarCT(key());
    const xml::Document doc = xml::Document::parse(answer.toUtf8(), "retConsSitCTe");
    EXPECT_EQ(doc.root().child("cStat").text(), "101");
    EXPECT_EQ(answer.count("<procEventoCTe"), 1);
    EXPECT_EQ(doc.root().child("procEventoCTe").child("retEventoCTe").findText("nProt"), held.nProt);
    // a letter of the cancelled CTe is refused naming the cancellation
    const QString letter = letterOf(key(), "1");
    // Sequence 1 is also the cancellation's, but the answer is 218 and not the duplicate's 631:
    // the letter is of another type, and the cancelled state is what refuses it.
    EXPECT_EQ(cStat(letter), "218");
    EXPECT_EQ(xMotivo(letter), "Rejeição: CTe já está cancelado na base de dados da SEFAZ[nProt:" + held.nProt
                                   + "][dhCanc:" + held.dhRegEvento + "]");
    EXPECT_EQ(fake.events(key()).size(), 1);
}

TEST_F(AuthorityEvents, LettersGoUpToTwentyAndTheQueryListsTheLatestWithTheCorrectionsInForce)
{
    authorise();
    // Sequences 1 to 20 are accepted in turn; the last has a value of its own so that it can be
    // recognised below. ASSERT stops at the first refusal and prints its sequence.
    for (int seq = 1; seq <= 20; ++seq)
        ASSERT_EQ(cStat(letterOf(key(), QString::number(seq), seq == 20 ? "ULTIMA" : "CARTA")), "135") << seq;
    const QString above = letterOf(key(), "21");
    EXPECT_EQ(cStat(above), "636");
    EXPECT_EQ(xMotivo(above), "Rejeição: O número sequencial do evento é maior que o permitido");
    EXPECT_EQ(fake.events(key()).size(), 20);
    // one procEventoCTe: the latest letter, whose corrections are the ones in force
    const QString answer = setup.cte().ConsultarCT(key());
    EXPECT_EQ(answer.count("<procEventoCTe"), 1);
    // Sequence 20 appears in the Id as 020.
    EXPECT_TRUE(answer.contains("ID110110" + key() + "020"));
    const QList<Fake::Correction> inForce = fake.correctionsInForce(key());
    // Twenty letters altered the same field and one correction is left, the last: a letter
    // replaces the earlier ones instead of adding to them.
    ASSERT_EQ(inForce.size(), 1);
    EXPECT_EQ(inForce[0].grupoAlterado, "compl");
    EXPECT_EQ(inForce[0].campoAlterado, "xObs");
    EXPECT_EQ(inForce[0].valorAlterado, "ULTIMA");
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

struct EventRefusal {
    const char* name;
    // The lambdas stand outside the fixture, so they use the helpers that AuthorityEvents makes
    // public; fake is protected there and is passed separately.
    std::function<QString(AuthorityEvents&, Fake&, const QString& protocol)> send;
    int cStat;
    const char* xMotivo;
};

void PrintTo(const EventRefusal& c, std::ostream* os) { *os << c.name; }

class AuthorityEventRefusals : public AuthorityEvents, public ::testing::WithParamInterface<EventRefusal> { };

TEST_P(AuthorityEventRefusals, NothingIsRegistered)
{
    const EventRefusal& c = GetParam();
    // The CTe is authorised first, so the refusal comes from the event's own rule and not from an
    // unknown key.
    const QString protocol = authorise();
    const QString reply = c.send(*this, fake, protocol);
    EXPECT_EQ(cStat(reply), QString::number(c.cStat)) << reply.toStdString();
    EXPECT_EQ(xMotivo(reply), QString::fromUtf8(c.xMotivo));
    EXPECT_TRUE(fake.events(key()).isEmpty());
    // The refusal leaves the CTe authorised: the query answers 100, not 101.
    EXPECT_TRUE(setup.cte().ConsultarCT(key()).contains("<cStat>100</cStat>"));
}

const EventRefusal eventRefusals[] = {
    {"SecondSequenceOfACancellation", [](auto& t, Fake&, const QString& p) { return t.cancel(p, "2"); }, 636,
     "Rejeição: O número sequencial do evento é maior que o permitido"},
    {"AnotherProtocol", [](auto& t, Fake&, const QString&) { return t.cancel("135249999999999"); }, 222,
     "Rejeição: Protocolo de Autorização de Uso difere do cadastrado"},
    {"ScriptedCirculation",
     [](auto& t, Fake& f, const QString& p) {
         // Without a type the scripted code applies to the events that follow, whichever their
         // type.
         f.setEventStatus(219);
         return t.cancel(p);
     },
     219, "Rejeição: Circulação do CTe verificada"},
    {"ScriptedForCancellationsOnly",
     [](auto& t, Fake& f, const QString& p) {
         // With a type the code is scripted for that event alone, here the cancellation 110111.
         f.setEventStatus("110111", 220);
         return t.cancel(p);
     },
     220, "Rejeição: CTe autorizado há mais de 7 dias (168 horas)"},
};

INSTANTIATE_TEST_SUITE_P(Rules, AuthorityEventRefusals, ::testing::ValuesIn(eventRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthorityEvents, AnEventOfTheOtherEnvironmentIsRefused)
{
    const QString protocol = authorise();
    // Changed after the authorisation, so the CTe itself is accepted and just the event meets an
    // authority of the other environment.
    fake.setEnvironment(1);
    EXPECT_EQ(cStat(cancel(protocol)), "252");
    fake.setEnvironment(2);
    // The same sequence passes now, because the refused attempt was not registered.
    EXPECT_EQ(cStat(cancel(protocol)), "135");
}

class AuthorityEventLosses : public AuthorityEvents, public ::testing::WithParamInterface<Fake::ReplyLoss> { };

// The event is registered and its reply never arrives whole: the call fails, the query shows the cancellation.
TEST_P(AuthorityEventLosses, TheEventIsRegisteredAndTheQueryShowsIt)
{
    const QString protocol = authorise();
    // Set after authorise, and apart from setReplyLoss: the event's reply is the one lost here.
    fake.setEventReplyLoss(GetParam());
    withConfig(setup, setup.cte(), "TempoLimiteResposta=1\r\n");
    EXPECT_THROW(cancel(protocol), fiscal::FiscalError);
    // Lifted so that the repeat at the end gets its answer; the registered event is not affected.
    fake.setEventReplyLoss(Fake::ReplyLoss::None);
    ASSERT_EQ(fake.events(key()).size(), 1);
    const QString answer = setup.cte().ConsultarCT(key());
    EXPECT_TRUE(answer.contains("<cStat>101</cStat>")) << answer.toStdString();
    // The query gives the caller the event protocol that the lost reply would have carried.
    EXPECT_TRUE(answer.contains("<nProt>" + fake.events(key()).at(0).nProt + "</nProt>"));
    // sent again, it is a duplicate
    EXPECT_EQ(cStat(cancel(protocol)), "631");
    // One request for the lost call and one for the repeat: the component does not send an event
    // again by itself.
    EXPECT_EQ(fake.requests("CTeRecepcaoEventoV4"), 2);
}

INSTANTIATE_TEST_SUITE_P(Loss, AuthorityEventLosses,
                         ::testing::Values(Fake::ReplyLoss::Stall, Fake::ReplyLoss::Drop, Fake::ReplyLoss::Truncate),
                         lossName);

} // namespace

namespace {

// A restarted authority on the file it kept: an earlier CTe is still authorised with its protocol, its letter
// still registered, and the next protocol comes after the earlier ones instead of starting again.
TEST(KeptAuthority, ARestartOnItsFileKnowsItsDocumentsAndNumbersOn)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("autoridade.dat"));
    const auto protocolo = [](const QString& reply, const char* raiz) {
        return xml::Document::parse(reply.toUtf8(), raiz).root().findText("nProt");
    };
    // Takes the setup as a parameter because the test has two, one for each life of the authority.
    const auto assinado = [](fiscaltest::ComponentSetup& s, int numero) {
        return s.cte().AssinarCT(s.cte().GerarXMLporTX2(fiscaltest::normalCte(numero).text()));
    };
    QString primeiro;
    {
        // Lives in this block alone, so it is gone before the next one opens the file, as with a
        // real restart.
        Fake antes;
        // Called before the first request, so that both the CTe and the letter are kept.
        antes.keepStateIn(arquivo);
        fiscaltest::ComponentSetup s(antes.baseUrl());
        primeiro = protocolo(s.cte().EnviarCTSincrono(assinado(s, 123)), "retCTe");
        ASSERT_FALSE(primeiro.isEmpty());
        const QString carta = s.cte().EnviarCCe(fiscaltest::normalCte(123).key(), fiscaltest::layoutTime(), "1",
                                                letterDetail(s.cte()));
        ASSERT_TRUE(carta.contains("<cStat>135</cStat>")) << carta.toStdString();
    }
    Fake depois;
    depois.keepStateIn(arquivo);
    fiscaltest::ComponentSetup s(depois.baseUrl());
    const QString consulta = s.cte().ConsultarCT(fiscaltest::normalCte(123).key());
    EXPECT_TRUE(consulta.contains("<cStat>100</cStat>")) << consulta.toStdString();
    // The same number as before the restart: the protocol was read back, not given anew.
    EXPECT_EQ(protocolo(consulta, "retConsSitCTe"), primeiro);
    ASSERT_EQ(depois.events(fiscaltest::normalCte(123).key()).size(), 1);
    const QString outro = protocolo(s.cte().EnviarCTSincrono(assinado(s, 124)), "retCTe");
    // CTes and events draw on one series of numbers. If the first CTe had 101, the letter took
    // 102, so the next protocol has to be above 102.
    EXPECT_GT(outro.toLongLong(), primeiro.toLongLong() + 1) << "after the CTe's and the letter's";
    EXPECT_TRUE(depois.faults().isEmpty()) << depois.faults().join('\n').toStdString();

    // a file of another kind is refused, not read as the authority's
    QFile alheio(pasta.filePath(QStringLiteral("alheio.dat")));
    ASSERT_TRUE(alheio.open(QIODevice::WriteOnly));
    alheio.write("not a kept state");
    alheio.close();
    // A new authority, since the other one already has its file; it has to throw instead of
    // starting with an empty memory.
    Fake outraAutoridade;
    EXPECT_ANY_THROW(outraAutoridade.keepStateIn(alheio.fileName()));
}

} // namespace
