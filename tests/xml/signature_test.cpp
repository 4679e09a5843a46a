/*
 * Signs XML documents and verifies the result with the project's own verifier and with the xmlsec1
 * program, then checks how elements are cut out of a text. Signing has two roads, one working over
 * the written bytes and one through the parsed tree, and the last test holds them to identical
 * output. The element tests parse a text and pass the same text along with a node of it, since the
 * node marks which bytes to take. Failures are expected as XmlError whose message names what went
 * wrong.
 */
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

// An EXPECT is used because the fatal ASSERT macros need a function returning void; after a failed
// read the caller still gets the empty bytes and goes on.
QByteArray sample()
{
    QByteArray bytes = tests::readFile(sampleFile);
    EXPECT_FALSE(bytes.isEmpty()) << sampleFile.toStdString();
    return bytes;
}

// Accents and the three text escapes show whether signing keeps the text as written. The
// infCTeSupl after the signed infCte shows where the signature lands: behind the last child, not
// right behind the signed element.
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
    // indexOf gives -1 when the text is absent, and the write below would then hit an unrelated
    // byte.
    ASSERT_GT(at, 0);
    // <nCT> is 5 characters long, so at + 5 is the first digit and 2463 becomes 3463. The text
    // stays well-formed and of the same length, which leaves the signature check as the reason to
    // refuse it.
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
    // The input has no line feed, so one found here would come from the added signature, for
    // example from wrapped base64 values.
    EXPECT_FALSE(signedBytes.contains('\n'));
    EXPECT_TRUE(signedBytes.contains("AÇÚCAR &amp; CIA &lt;X&gt;")) << signedBytes.toStdString();
    xml::Document doc = xml::Document::parse(signedBytes, "teste");
    std::vector<xml::Node> children = doc.root().children();
    // The two children of the input plus the signature. Stopping on another count also keeps
    // back() from running on an empty vector.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children.back().name(), "Signature");
    EXPECT_EQ(children.back().namespaceUri(), "http://www.w3.org/2000/09/xmldsig#");
    xml::Node sig = children.back();
    // find searches at any depth, which is why DigestMethod is reached from the signature although
    // it sits inside SignedInfo and Reference.
    EXPECT_EQ(sig.find("CanonicalizationMethod").attribute("Algorithm"),
              "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_EQ(sig.find("SignatureMethod").attribute("Algorithm"), "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    EXPECT_EQ(sig.find("DigestMethod").attribute("Algorithm"), "http://www.w3.org/2000/09/xmldsig#sha1");
    // The reference is the signed element's Id with a # in front, pointing into the same document.
    EXPECT_EQ(sig.find("Reference").attribute("URI"), "#CTe35240111222333000181570010000000011000000015");
    std::vector<xml::Node> transforms = sig.find("Transforms").children("Transform");
    // The order counts, because transforms are applied one after another: the signature element is
    // taken out first and the remaining element is then canonicalized for the digest.
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0].attribute("Algorithm"), "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    EXPECT_EQ(transforms[1].attribute("Algorithm"), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    std::vector<xml::Node> certificates = sig.find("X509Data").children("X509Certificate");
    ASSERT_EQ(certificates.size(), 1u);
    // Without its marker lines and line feeds, a PEM certificate is the plain base64 text that
    // X509Certificate holds. The copy is needed because replace changes the array in place.
    QByteArray pemBody = a1.certificatePem;
    pemBody.replace("-----BEGIN CERTIFICATE-----", "").replace("-----END CERTIFICATE-----", "").replace("\n", "");
    EXPECT_EQ(certificates[0].text().remove('\n').toLatin1(), pemBody);

    QByteArray tampered = signedBytes;
    // The number lies inside the signed infCte, so its digest no longer matches. Were the searched
    // text missing, replace would change nothing and the expectation below would fail, so the
    // check can't pass unnoticed.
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
    // The trusted certificate is the authority's, not the signer's: xmlsec1 takes the signer's
    // certificate from the signature and has to chain it to this one.
    const QString ca = tests::writeFile(dir.filePath("ca.pem"), peers::testAuthority().certificatePem);
    QProcess p;
    // With no DTD, xmlsec1 doesn't know which attribute is an ID. The option declares Id on infCte
    // as one, so that the reference "#CTe..." can be resolved.
    p.start("xmlsec1", {"--verify", "--id-attr:Id", "infCte", "--trusted-pem", ca, file});
    // The wait of up to 20 seconds also returns false when the program can't be started, so the
    // exit code is read just for a run that ended.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(XmlSignature, MissingIdIsAnError)
{
    try {
        xml::signEnveloped(smallDocument, QStringLiteral("CTe000"), peers::testClientCertificate().pair);
        // Reached when the call above did not throw, which makes a silent success a failure.
        FAIL();
    } catch (const xml::XmlError& e) {
        EXPECT_TRUE(e.message().contains("CTe000")) << e.message().toStdString();
    }
}

TEST(XmlDocument, ElementBytesAreTheTextAsSent)
{
    // The single quotes would be lost if the element were written anew from the tree. The nested
    // retCTe and the one inside the comment would mislead a plain search for the tag's name.
    const QByteArray text = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"urn:s\"><s:Body><r xmlns=\"urn:w\">"
                            "<retCTe versao='4.00' xmlns=\"urn:c\"><a>1</a><retCTe><b/></retCTe></retCTe>"
                            "<!-- <retCTe> --><retCTe/></r></s:Body></s:Envelope>";
    xml::Document doc = xml::Document::parse(text, "teste");
    xml::Node first = doc.root().find("retCTe");
    EXPECT_EQ(xml::Document::elementBytes(text, first),
              "<retCTe versao='4.00' xmlns=\"urn:c\"><a>1</a><retCTe><b/></retCTe></retCTe>");
    // The next sibling element is the empty retCTe: the comment between them is passed over,
    // though it contains the same tag as text.
    xml::Node last = first.next();
    EXPECT_EQ(xml::Document::elementBytes(text, last), "<retCTe/>");
    // find takes the local name, while the returned bytes keep the prefix; <s:Body> is exactly 8
    // characters.
    EXPECT_EQ(xml::Document::elementBytes(text, doc.root().find("Body")).left(8), "<s:Body>");

    // A child whose name begins with the element's own: its close tag does not end the element.
    const QByteArray viagem = "<Body><Viagem><ViagemPrioritaria>1</ViagemPrioritaria><Viagem/><Entregas/></Viagem>"
                              "<ViagemX/></Body>";
    xml::Document outro = xml::Document::parse(viagem, "viagem");
    // The inner <Viagem/> closes itself, so the first </Viagem> ends the outer element, and the
    // ViagemX that follows stays out.
    EXPECT_EQ(xml::Document::elementBytes(viagem, outro.root().child("Viagem")),
              "<Viagem><ViagemPrioritaria>1</ViagemPrioritaria><Viagem/><Entregas/></Viagem>");
}

TEST(XmlDocument, MalformedTextNamesTheLine)
{
    try {
        // The </a> on the third line meets a <b> that is still open, so the error is found there
        // and not where <b> began.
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
    // The same prefix with its declaration parses, which ties the error above to the missing
    // declaration rather than to prefixes as such.
    EXPECT_NO_THROW(xml::Document::parse("<ns2:retCTe xmlns:ns2=\"urn:c\"><ns2:protCTe/></ns2:retCTe>", "resposta"));
}

// An element moved out of its document keeps the namespaces it stood under: the prefixes it uses, the
// default one (or none, declared empty), and what it declares itself stays as it was.
TEST(XmlDocument, ElementInScopeCarriesTheDeclarationsAroundIt)
{
    const QByteArray text = "<ns2:retCTe xmlns:ns2=\"urn:c\" xmlns:x=\"urn:x\"><ns2:protCTe versao=\"4.00\">"
                            "<ns2:infProt/></ns2:protCTe><plain xmlns=\"urn:d\"><in/></plain></ns2:retCTe>";
    xml::Document doc = xml::Document::parse(text, "teste");
    // The declarations in force are written right behind the element's name, ahead of its own
    // attributes. That includes x, which the element doesn't use, and xmlns="", because no default
    // namespace surrounds it.
    const QByteArray prot = xml::Document::elementInScope(text, doc.root().child("protCTe"));
    EXPECT_EQ(prot, "<ns2:protCTe xmlns:ns2=\"urn:c\" xmlns:x=\"urn:x\" xmlns=\"\" versao=\"4.00\">"
                    "<ns2:infProt/></ns2:protCTe>");
    // The element in has no declaration of its own; urn:d comes from its parent plain and has to
    // travel with it.
    const QByteArray in = xml::Document::elementInScope(text, doc.root().find("in"));
    xml::Document alone = xml::Document::parse(in, "teste");
    EXPECT_EQ(alone.root().namespaceUri(), "urn:d");
    // placed inside another default namespace it still means what it meant
    xml::Document moved = xml::Document::parse("<cteProc xmlns=\"urn:p\">" + prot + "</cteProc>", "teste");
    // The prefix still resolves to urn:c through the declaration carried along, although the new
    // parent sets urn:p as its default.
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
        // The ampersand has to be written as a reference again in the new declaration: a bare & in
        // an attribute value would make the parse below fail.
        const QByteArray moved = xml::Document::elementInScope(text, e);
        xml::Document alone = xml::Document::parse(moved, "teste");
        EXPECT_EQ(alone.root().namespaceUri(), QString::fromUtf8(c.meant)) << moved.toStdString();
        // The child declares nothing itself, so it shows that the prefix declared on the moved
        // element also reaches its descendants.
        EXPECT_EQ(alone.root().child("in").namespaceUri(), QString::fromUtf8(c.meant));
    }
}

} // namespace

// The signature over the text as written against the one through the parsed tree: the same bytes, or, for a
// text outside the compact form, no signature over the text (the parsed road then signs it).
TEST(XmlSignature, SigningTheWrittenTextGivesTheBytesOfTheParsedTree)
{
    const QByteArray d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
    const QByteArray id = "CTe35240111222333000181570010000000011000000015";
    // Puts the varying content into a fixed CTe and defaults the attributes to a plain versao.
    // Both arguments go in unescaped, and the attributes need their leading blank to stay apart
    // from the Id.
    const auto cte = [&](const QByteArray& inside, const QByteArray& attributes = " versao=\"4.00\"") {
        return d + "<CTe" + ns + "><infCte Id=\"" + id + '"' + attributes + '>' + inside
               + "</infCte><infCTeSupl><qrCodCTe>x</qrCodCTe></infCTeSupl></CTe>";
    };
    struct Case {
        const char* what;
        QByteArray document;
        // Tells whether signCompact is expected to return a signature; for the other rows it must
        // return an empty optional.
        bool compact;
    };
    const Case cases[] = {
        {"accents and the text escapes", smallDocument, true},
        {"no declaration", smallDocument.mid(d.size()), true},
        {"attributes out of order, escaped values",
         cte("<a z=\"1\" b=\"x &gt; y &amp; &lt;z&gt; &quot;q&quot; t&#9;n&#10;r&#13;\" m=\"é\">v</a>",
             " versao=\"4.00\" Algo=\"&lt;&gt;\""),
         true},
        {"carriage return, tab, line feed and quotes in text", cte("<a>l1\nl2&#13;\t\"x\" 'y' &gt;</a>"), true},
        {"empty elements written short", cte("<a/><b c=\"1\"/><d><e/></d>"), true},
        {"blanks between tags", cte("\n  <a>1</a>\n"), true},
        {"a namespace changed and taken back below the signed element",
         cte("<a xmlns=\"urn:outro\"><b xmlns=\"\"><c/></b><d xmlns=\"http://www.portalfiscal.inf.br/cte\">1</d></a>"),
         true},
        {"signed element two levels down", d + "<enviNFe" + ns + "><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><x>1</x>"
                                               "</infNFe></NFe><outro>2</outro></enviNFe>",
         true},
        {"an element written open and closed", cte("<a></a>"), false},
        {"a comment", cte("<!-- c --><a>1</a>"), false},
        {"a prefixed element", cte("<p:a xmlns:p=\"urn:p\">1</p:a>"), false},
        {"single quotes", cte("<a b='1'>1</a>"), false},
        {"a literal greater-than sign", cte("<a>x > y</a>"), false},
        {"an escaped quote in text", cte("<a>&quot;</a>"), false},
        {"a character reference the writers do not use", cte("<a>&#65;</a>"), false},
        {"a blank after the root", smallDocument + "\n", false},
        {"two blanks before an attribute", cte("<a  b=\"1\">1</a>"), false},
        {"a line feed in an attribute value", cte("<a b=\"1\n2\">1</a>"), false},
        {"the namespace declaration after an attribute", cte("<a b=\"1\" xmlns=\"urn:x\">1</a>"), false},
        {"invalid UTF-8", cte("<a>\xC3\x28</a>"), false},
        {"a control character", cte("<a>\x01</a>"), false},
    };
    const auto& key = peers::testClientCertificate().pair;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row signs an infNFe, the others an infCte, so the element's name is read off the
        // document.
        const QString name = c.document.contains("<infNFe") ? QStringLiteral("infNFe") : QStringLiteral("infCte");
        // The element is chosen by name here, with the Id argument left empty; the calls by Id
        // further down do the reverse.
        const std::optional<QByteArray> written = xml::signCompact(c.document, name, {}, key);
        EXPECT_EQ(written.has_value(), c.compact);
        QByteArray parsed;
        try {
            parsed = xml::signElementParsed(c.document, name, key);
        } catch (const xml::XmlError&) {
            // Texts that can't be parsed, such as the ones with invalid UTF-8 or a control
            // character, end up here. They must not have been marked compact, signElement has to
            // throw as well, and with no bytes to compare the loop moves on.
            EXPECT_FALSE(c.compact);
            EXPECT_THROW(xml::signElement(c.document, name, key), xml::XmlError);
            continue;
        }
        if (written)
            EXPECT_EQ(written->toStdString(), parsed.toStdString());
        // signElement must give these bytes for compact and other texts alike, so a caller can't
        // tell from the result which road was taken.
        EXPECT_EQ(xml::signElement(c.document, name, key), parsed);
        QString why;
        // Equal but wrong output from both roads would pass the comparisons above; verifying the
        // signature rules that out.
        EXPECT_TRUE(xml::verifySignatures(parsed, &why)) << why.toStdString();
    }
    // By Id, as the events are signed; the root carrying the Id goes the parsed road (signed inside the root).
    const QByteArray byId = xml::signEnveloped(smallDocument, QString::fromLatin1(id), key);
    EXPECT_EQ(byId, xml::signEnvelopedParsed(smallDocument, QString::fromLatin1(id), key));
    EXPECT_TRUE(xml::signCompact(smallDocument, {}, QString::fromLatin1(id), key));
    const QByteArray rootId = d + "<evento Id=\"ID1\"><a>1</a></evento>";
    EXPECT_FALSE(xml::signCompact(rootId, {}, QStringLiteral("ID1"), key));
    // After signCompact has declined the document, signEnveloped must still deliver a signature,
    // identical to that of the parsed road.
    EXPECT_EQ(xml::signEnveloped(rootId, QStringLiteral("ID1"), key),
              xml::signEnvelopedParsed(rootId, QStringLiteral("ID1"), key));
}
