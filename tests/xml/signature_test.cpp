#include "platform/xml/document.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include "tests/peers/a1_certificate.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString sampleFile = tests::referenceDir() + "/cte/samples/signed-cte-3.00.xml";

QByteArray sample()
{
    QByteArray bytes = tests::readFile(sampleFile);
    EXPECT_FALSE(bytes.isEmpty()) << sampleFile.toStdString();
    return bytes;
}

const QByteArray smallDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"
    "<infCte Id=\"CTe35240111222333000181570010000000011000000015\" versao=\"4.00\"><ide><cUF>35</cUF>"
    "<xNome>AÇÚCAR &amp; CIA &lt;X&gt;</xNome></ide></infCte><infCTeSupl><qrCodCTe>x</qrCodCTe></infCTeSupl></CTe>";

TEST(XmlSignature, PublishedSampleVerifiesAndOneChangedCharacterFails)
{
    QByteArray bytes = sample();
    QString why;
    EXPECT_TRUE(xml::verifySignatures(bytes, &why)) << why.toStdString();

    QByteArray changed = bytes;
    int at = changed.indexOf("<nCT>2463</nCT>");
    ASSERT_GT(at, 0);
    changed[at + 5] = '3';
    EXPECT_FALSE(xml::verifySignatures(changed, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(XmlSignature, SignedDocumentHasTheProjectLayoutAndVerifies)
{
    const auto& a1 = peers::testClientCertificate();
    QByteArray signedBytes =
        xml::signEnveloped(smallDocument, QStringLiteral("CTe35240111222333000181570010000000011000000015"), a1.pair);
    QString why;
    ASSERT_TRUE(xml::verifySignatures(signedBytes, &why)) << why.toStdString();

    EXPECT_TRUE(signedBytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe "));
    EXPECT_FALSE(signedBytes.contains('\n'));
    EXPECT_TRUE(signedBytes.contains("AÇÚCAR &amp; CIA &lt;X&gt;")) << signedBytes.toStdString();
    xml::Document doc = xml::Document::parse(signedBytes, "teste");
    std::vector<xml::Node> children = doc.root().children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children.back().name(), "Signature");
    EXPECT_EQ(children.back().namespaceUri(), "http://www.w3.org/2000/09/xmldsig#");
    xml::Node sig = children.back();
    EXPECT_EQ(sig.find("CanonicalizationMethod").attribute("Algorithm"),
              "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_EQ(sig.find("SignatureMethod").attribute("Algorithm"), "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    EXPECT_EQ(sig.find("DigestMethod").attribute("Algorithm"), "http://www.w3.org/2000/09/xmldsig#sha1");
    EXPECT_EQ(sig.find("Reference").attribute("URI"), "#CTe35240111222333000181570010000000011000000015");
    std::vector<xml::Node> transforms = sig.find("Transforms").children("Transform");
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0].attribute("Algorithm"), "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    EXPECT_EQ(transforms[1].attribute("Algorithm"), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    std::vector<xml::Node> certificates = sig.find("X509Data").children("X509Certificate");
    ASSERT_EQ(certificates.size(), 1u);
    QByteArray pemBody = a1.certificatePem;
    pemBody.replace("-----BEGIN CERTIFICATE-----", "").replace("-----END CERTIFICATE-----", "").replace("\n", "");
    EXPECT_EQ(certificates[0].text().remove('\n').toLatin1(), pemBody);

    QByteArray tampered = signedBytes;
    tampered.replace("<cUF>35</cUF>", "<cUF>41</cUF>");
    EXPECT_FALSE(xml::verifySignatures(tampered, &why));
}

TEST(XmlSignature, CommandLineVerifierAcceptsOurSignature)
{
    QByteArray signedBytes =
        xml::signEnveloped(smallDocument, QStringLiteral("CTe35240111222333000181570010000000011000000015"),
                           peers::testClientCertificate().pair);
    QTemporaryDir dir;
    const QString file = tests::writeFile(dir.filePath("cte.xml"), signedBytes);
    const QString ca = tests::writeFile(dir.filePath("ca.pem"), peers::testAuthority().certificatePem);
    QProcess p;
    p.start("xmlsec1", {"--verify", "--id-attr:Id", "infCte", "--trusted-pem", ca, file});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(XmlSignature, MissingIdIsAnError)
{
    try {
        xml::signEnveloped(smallDocument, QStringLiteral("CTe000"), peers::testClientCertificate().pair);
        FAIL();
    } catch (const xml::XmlError& e) {
        EXPECT_TRUE(e.message().contains("CTe000")) << e.message().toStdString();
    }
}

TEST(XmlDocument, ElementBytesAreTheTextAsSent)
{
    const QByteArray text = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"urn:s\"><s:Body><r xmlns=\"urn:w\">"
                            "<retCTe versao='4.00' xmlns=\"urn:c\"><a>1</a><retCTe><b/></retCTe></retCTe>"
                            "<!-- <retCTe> --><retCTe/></r></s:Body></s:Envelope>";
    xml::Document doc = xml::Document::parse(text, "teste");
    xml::Node first = doc.root().find("retCTe");
    EXPECT_EQ(xml::Document::elementBytes(text, first),
              "<retCTe versao='4.00' xmlns=\"urn:c\"><a>1</a><retCTe><b/></retCTe></retCTe>");
    xml::Node last = first.next();
    EXPECT_EQ(xml::Document::elementBytes(text, last), "<retCTe/>");
    EXPECT_EQ(xml::Document::elementBytes(text, doc.root().find("Body")).left(8), "<s:Body>");

    // A child whose name begins with the element's own: its close tag does not end the element.
    const QByteArray viagem = "<Body><Viagem><ViagemPrioritaria>1</ViagemPrioritaria><Viagem/><Entregas/></Viagem>"
                              "<ViagemX/></Body>";
    xml::Document outro = xml::Document::parse(viagem, "viagem");
    EXPECT_EQ(xml::Document::elementBytes(viagem, outro.root().child("Viagem")),
              "<Viagem><ViagemPrioritaria>1</ViagemPrioritaria><Viagem/><Entregas/></Viagem>");
}

TEST(XmlDocument, MalformedTextNamesTheLine)
{
    try {
        xml::Document::parse("<a>\n<b>\n</a>", "resposta");
        FAIL();
    } catch (const xml::XmlError& e) {
        EXPECT_TRUE(e.message().contains("resposta")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("linha 3")) << e.message().toStdString();
    }
}

// A prefix without its declaration leaves names that mean nothing: malformed, with the line and the prefix.
TEST(XmlDocument, AnUnboundPrefixIsMalformed)
{
    try {
        xml::Document::parse("<retCTe xmlns=\"urn:c\">\n<cStat>100</cStat>\n<ns2:protCTe/></retCTe>", "resposta");
        FAIL();
    } catch (const xml::XmlError& e) {
        EXPECT_TRUE(e.message().contains("linha 3")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("ns2")) << e.message().toStdString();
    }
    EXPECT_NO_THROW(xml::Document::parse("<ns2:retCTe xmlns:ns2=\"urn:c\"><ns2:protCTe/></ns2:retCTe>", "resposta"));
}

// An element moved out of its document keeps the namespaces it stood under: the prefixes it uses, the
// default one (or none, declared empty), and what it declares itself stays as it was.
TEST(XmlDocument, ElementInScopeCarriesTheDeclarationsAroundIt)
{
    const QByteArray text = "<ns2:retCTe xmlns:ns2=\"urn:c\" xmlns:x=\"urn:x\"><ns2:protCTe versao=\"4.00\">"
                            "<ns2:infProt/></ns2:protCTe><plain xmlns=\"urn:d\"><in/></plain></ns2:retCTe>";
    xml::Document doc = xml::Document::parse(text, "teste");
    const QByteArray prot = xml::Document::elementInScope(text, doc.root().child("protCTe"));
    EXPECT_EQ(prot, "<ns2:protCTe xmlns:ns2=\"urn:c\" xmlns:x=\"urn:x\" xmlns=\"\" versao=\"4.00\">"
                    "<ns2:infProt/></ns2:protCTe>");
    const QByteArray in = xml::Document::elementInScope(text, doc.root().find("in"));
    xml::Document alone = xml::Document::parse(in, "teste");
    EXPECT_EQ(alone.root().namespaceUri(), "urn:d");
    // placed inside another default namespace it still means what it meant
    xml::Document moved = xml::Document::parse("<cteProc xmlns=\"urn:p\">" + prot + "</cteProc>", "teste");
    EXPECT_EQ(moved.root().child("protCTe").namespaceUri(), "urn:c");
}

// A namespace name with an '&' (written as an entity or a character reference) is the name with the '&',
// read where it stands and in the element moved out of its document.
TEST(XmlDocument, ANamespaceNameWithAnAmpersandKeepsItsMeaningOutOfItsDocument)
{
    const struct {
        const char* written;
        const char* meant;
    } cases[] = {
        {"urn:a?x=1&amp;y=2", "urn:a?x=1&y=2"},
        {"urn:a?x=1&#38;y=2", "urn:a?x=1&y=2"},
        {"urn:a?x=1&#x26;y=2", "urn:a?x=1&y=2"},
        {"http://x.example/a?b=1&amp;c=2", "http://x.example/a?b=1&c=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const QByteArray text = QByteArray("<p:r xmlns:p=\"") + c.written + "\"><p:e><p:in/></p:e></p:r>";
        xml::Document doc = xml::Document::parse(text, "teste");
        const xml::Node e = doc.root().child("e");
        EXPECT_EQ(e.namespaceUri(), QString::fromUtf8(c.meant));
        const QByteArray moved = xml::Document::elementInScope(text, e);
        xml::Document alone = xml::Document::parse(moved, "teste");
        EXPECT_EQ(alone.root().namespaceUri(), QString::fromUtf8(c.meant)) << moved.toStdString();
        EXPECT_EQ(alone.root().child("in").namespaceUri(), QString::fromUtf8(c.meant));
    }
}

} // namespace
