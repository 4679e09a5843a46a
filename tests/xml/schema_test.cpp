/*
 * Runs a table of small documents through the schema validation twice, once as raw bytes and once
 * as a parsed tree, and expects the same verdict from both. The schema text is first written to a
 * temporary directory, because the validator is given a file path. A refusal arrives as an
 * XmlError, which a helper turns into false so that valid and invalid rows share one loop. Two
 * more helpers assemble the documents from the XML declaration, the root's attributes and its
 * content.
 */
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/xml_error.h"
#include "tests/sys/test_files.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A schema with what the fiscal ones use: a target namespace, element order and counts, patterns and lengths,
// decimals, required and fixed-form attributes, an empty element and an element of another namespace.
const QByteArray schema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="urn:t" targetNamespace="urn:t"
           elementFormDefault="qualified">
  <xs:simpleType name="TNome">
    <xs:restriction base="xs:string">
      <xs:maxLength value="10"/>
      <xs:pattern value="[!-ÿ]{1}[ -ÿ]{0,}[!-ÿ]{1}|[!-ÿ]{1}"/>
    </xs:restriction>
  </xs:simpleType>
  <xs:element name="doc">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="nome" type="TNome"/>
        <xs:element name="valor" type="xs:decimal" maxOccurs="2"/>
        <xs:element name="vazio" minOccurs="0"><xs:complexType/></xs:element>
        <xs:any namespace="##other" processContents="lax" minOccurs="0"/>
      </xs:sequence>
      <xs:attribute name="Id" type="xs:ID" use="required"/>
      <xs:attribute name="versao" use="required">
        <xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="1\.00"/></xs:restriction></xs:simpleType>
      </xs:attribute>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Both arguments are pasted in as they are, with no escaping. The attributes must therefore start
// with a blank: " Id=\"a1\"" gives <doc xmlns="urn:t" Id="a1">, while without the blank the two
// attributes would run together and the text would be malformed. Rows that need another root,
// layout or quoting build their text from the declaration instead.
QByteArray doc(const QByteArray& attributes, const QByteArray& content)
{
    return declaration + "<doc xmlns=\"urn:t\"" + attributes + ">" + content + "</doc>";
}

// An XmlError counts as a refusal; an exception of another type passes through and fails the test,
// so it can't be mistaken for an invalid document.
bool passes(const std::function<void()>& check)
{
    try {
        check();
        return true;
    } catch (const xml::XmlError&) {
        return false;
    }
}

} // namespace

// A text in the writers' compact form is checked from its own bytes, any other through libxml2's reader: the
// verdict is the one of the parsed tree either way.
TEST(XmlSchema, EveryTextGetsTheVerdictOfItsParsedTree)
{
    // The directory is deleted with this object, so it has to live until the last validation has
    // used the schema path.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xsd"));
    tests::writeFile(file, schema);
    // Holds both required attributes in accepted form, so a row using it unchanged can fail
    // through its content alone. Rows about the attributes extend or replace it.
    const QByteArray ok = " Id=\"a1\" versao=\"1.00\"";
    // Each refused row breaks one rule: ABCDEFGHIJK has 11 characters against a maxLength of 10,
    // "AB " ends in a blank where the pattern wants a character from ! up, a third valor exceeds
    // maxOccurs 2, and 1a is no xs:ID because a name can't start with a digit.
    const struct {
        const char* caso;
        QByteArray text;
        bool valid;
    } casos[] = {
        {"compact and valid", doc(ok, "<nome>A &amp; B</nome><valor>1.5</valor><vazio/><x xmlns=\"urn:o\"><y>1</y></x>"),
         true},
        {"escapes in a value", doc(ok, "<nome>&lt;X&gt;</nome><valor>1</valor><valor>2</valor>"), true},
        {"an empty element written open and closed", doc(ok, "<nome>A</nome><valor>1</valor><vazio></vazio>"), true},
        {"UTF-8 text", doc(ok, "<nome>AÇÚCAR</nome><valor>1</valor>"), true},
        {"a blank the pattern refuses", doc(ok, "<nome>AB </nome><valor>1</valor>"), false},
        {"a carriage return by reference", doc(ok, "<nome>A&#13;B</nome><valor>1</valor>"), false},
        {"too long", doc(ok, "<nome>ABCDEFGHIJK</nome><valor>1</valor>"), false},
        {"not a decimal", doc(ok, "<nome>A</nome><valor>1,5</valor>"), false},
        {"three values", doc(ok, "<nome>A</nome><valor>1</valor><valor>1</valor><valor>1</valor>"), false},
        {"out of order", doc(ok, "<valor>1</valor><nome>A</nome>"), false},
        {"an element of another namespace in its place", doc(ok, "<nome xmlns=\"urn:o\">A</nome><valor>1</valor>"),
         false},
        {"an element without a namespace", doc(ok, "<nome xmlns=\"urn:t\">A</nome><valor>1</valor><z/>"), false},
        {"text in the empty element", doc(ok, "<nome>A</nome><valor>1</valor><vazio>x</vazio>"), false},
        {"without versao", doc(" Id=\"a1\"", "<nome>A</nome><valor>1</valor>"), false},
        {"another versao", doc(" Id=\"a1\" versao=\"2.00\"", "<nome>A</nome><valor>1</valor>"), false},
        {"an attribute it does not take", doc(ok + " x=\"1\"", "<nome>A</nome><valor>1</valor>"), false},
        {"an Id that is not a name", doc(" Id=\"1a\" versao=\"1.00\"", "<nome>A</nome><valor>1</valor>"), false},
        {"another root", declaration + "<nome xmlns=\"urn:t\">A</nome>", false},
        // not compact: read by libxml2
        {"indented", declaration + "<doc xmlns=\"urn:t\" Id=\"a1\" versao=\"1.00\">\n  <nome>A</nome>\n  <valor>1</valor>\n</doc>\n",
         true},
        {"a comment and single quotes", declaration + "<doc xmlns='urn:t' Id='a1' versao='1.00'><!-- c --><nome>A</nome><valor>1</valor></doc>",
         true},
        {"a literal >", doc(ok, "<nome>A>B</nome><valor>1</valor>"), true},
        {"a reference in an attribute", doc(" Id=\"a&#49;\" versao=\"1.00\"", "<nome>A</nome><valor>1</valor>"), true},
        {"a quote by reference in the Id", doc(" Id=\"a&quot;\" versao=\"1.00\"", "<nome>A</nome><valor>1</valor>"), false},
        {"a prefix", declaration + "<t:doc xmlns:t=\"urn:t\" Id=\"a1\" versao=\"1.00\"><t:nome>A</t:nome><t:valor>1</t:valor></t:doc>",
         true},
        {"indented and invalid", declaration + "<doc xmlns=\"urn:t\" Id=\"a1\" versao=\"1.00\">\n <valor>x</valor>\n</doc>", false},
        {"the same attribute twice", doc(ok + " Id=\"a2\"", "<nome>A</nome><valor>1</valor>"), false},
        {"a byte that is not UTF-8", doc(ok, "<nome>A\xff</nome><valor>1</valor>"), false},
        {"a tag left open", declaration + "<doc xmlns=\"urn:t\" Id=\"a1\" versao=\"1.00\"><nome>A</nome><valor>1</valor>", false},
    };
    for (const auto& c : casos) {
        // The rows share the same two expectations, so the label is what tells which row failed.
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(passes([&] { xml::Schemas::validate(c.text, file, QStringLiteral("teste")); }), c.valid);
        // Parsing happens inside the checked call, so a text that is not well-formed, such as one
        // with a repeated attribute or an open tag, counts as refused here too.
        EXPECT_EQ(passes([&] { xml::Schemas::validate(xml::Document::parse(c.text, QStringLiteral("teste")), file,
                                                      QStringLiteral("teste")); }),
                  c.valid);
    }
}
