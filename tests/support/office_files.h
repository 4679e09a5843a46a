// Small word-processor files for tests: a DOCX and an ODT made of the paragraphs' XML given, with a header.
#pragma once
#include "platform/sys/zip_archive.h"
#include <QByteArray>
#include <QString>

namespace tests {

// A DOCX whose body holds bodyXml (w:p elements) and whose default header holds headerXml.
inline QByteArray docxFile(const QString& bodyXml, const QString& headerXml = QStringLiteral("<w:p><w:r><w:t>cabeçalho</w:t></w:r></w:p>"))
{
    // Both parts declare the prefixes w and r on their root element, so bodyXml and headerXml can
    // use w: and r: names without declaring them. A fragment that uses some other prefix has to
    // declare it itself.
    const QString ns = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    // The package's content types. The xml default covers parts by extension, while the two
    // overrides give document.xml and header1.xml their WordprocessingML types. A further part
    // added to the zip needs its own override here if application/xml does not describe it.
    const QByteArray types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/></Types>)";
    // The package's root relationship: a reader starts here and follows the officeDocument type to
    // word/document.xml instead of assuming that path.
    const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    // The relationships of document.xml. Its target is relative to the word folder, so header1.xml
    // means word/header1.xml. The rId1 here is the id that the body's headerReference names; it is
    // separate from the rId1 of the root relationships, as ids count per relationships file.
    const QByteArray docRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/></Relationships>)";
    // The sectPr stands after bodyXml because a body's final section properties must be its last
    // child. The two-argument arg() fills both places in one pass, so a %1 inside bodyXml stays as
    // it is.
    const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document %1><w:body>%2"
                                            "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr></w:body></w:document>")
                                 .arg(ns, bodyXml);
    const QString header =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:hdr %1>%2</w:hdr>").arg(ns, headerXml);
    // The entry names must match the part names and targets written above. The text parts are
    // turned into UTF-8 bytes, which is the encoding their XML declarations state.
    return sys::ZipArchive::create({{QStringLiteral("[Content_Types].xml"), types},
                                    {QStringLiteral("_rels/.rels"), rels},
                                    {QStringLiteral("word/_rels/document.xml.rels"), docRels},
                                    {QStringLiteral("word/document.xml"), document.toUtf8()},
                                    {QStringLiteral("word/header1.xml"), header.toUtf8()}});
}

// An ODT whose body holds bodyXml (text:p elements) and whose master page's header holds headerXml.
inline QByteArray odtFile(const QString& bodyXml, const QString& headerXml = QStringLiteral("<text:p>cabeçalho</text:p>"))
{
    // Besides the three prefixes, this carries office:version, so content.xml and styles.xml both
    // state 1.2, the same version as the manifest.
    const QString ns = QStringLiteral("xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.2\"");
    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>"
                                           "<office:body><office:text>%2</office:text></office:body></office:document-content>")
                                .arg(ns, bodyXml);
    // In an ODT the page header belongs to a master page in styles.xml, not to content.xml. Text
    // searched for in the body is therefore absent from this part unless headerXml holds it too.
    const QString styles = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1>"
                                          "<office:master-styles><style:master-page style:name=\"Standard\">"
                                          "<style:header>%2</style:header></style:master-page></office:master-styles>"
                                          "</office:document-styles>")
                               .arg(ns, headerXml);
    // The manifest lists the package itself as "/" with the ODT media type, then the two XML
    // parts. A part added to the zip needs an entry here as well.
    const QByteArray manifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/></manifest:manifest>)";
    // OpenDocument wants mimetype to be the first entry and stored without compression, so that
    // the type can be read at a fixed place in the file. Keep it at the head of the list; it is
    // the one entry that sets the third field.
    return sys::ZipArchive::create({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true},
                                    {QStringLiteral("content.xml"), content.toUtf8()},
                                    {QStringLiteral("styles.xml"), styles.toUtf8()},
                                    {QStringLiteral("META-INF/manifest.xml"), manifest}});
}

} // namespace tests
