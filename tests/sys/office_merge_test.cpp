/*
 * Merges small DOCX and ODT templates with rows of column names and values and checks what comes
 * out. Formato builds the template from body and header XML, the merge call returns a new
 * container, and textoDaParte reads one part back as a short string that can be compared at a
 * glance. The first three tests run over both formats in one loop, with the format description
 * supplying part names and markup. The last two look at the container itself, at one result per
 * row and at input that is refused with an exception.
 */
#include "platform/sys/office_merge.h"
#include "platform/sys/zip_archive.h"
#include "platform/xml/element.h"
#include "tests/support/office_files.h"
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using sys::MergeRow;

// The text of a part: paragraphs ended by "|", a line break as "\n", each run's text in brackets when runs
// are asked for (DOCX w:t, ODT text pieces).
QString textoDaParte(const QByteArray& arquivo, const QString& parte, bool runs = false)
{
    // The part name alone tells the format: DOCX parts lie under "word/", while "content.xml" and
    // "styles.xml" do not.
    const bool docx = parte.startsWith(QLatin1String("word/"));
    QXmlStreamReader r(sys::ZipArchive::read(arquivo, parte));
    QString out;
    // Depth of open "t" elements. The reader's name() leaves out the namespace prefix, so w:t is
    // matched as "t".
    int emT = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (r.name() == QLatin1String("t"))
                ++emT;
            if (r.name() == QLatin1String("br") || r.name() == QLatin1String("line-break"))
                out += QLatin1Char('\n');
            if (runs && r.name() == QLatin1String("t") && docx)
                out += QLatin1Char('[');
            break;
        case QXmlStreamReader::EndElement:
            if (r.name() == QLatin1String("t"))
                --emT;
            if (runs && r.name() == QLatin1String("t") && docx)
                out += QLatin1Char(']');
            if (r.name() == QLatin1String("p"))
                out += QLatin1Char('|');
            break;
        case QXmlStreamReader::Characters:
            // In a DOCX only text inside w:t counts; other character data is skipped. An ODT has
            // no such element, so its character data is taken as it comes.
            if (docx && emT == 0)
                break;
            // The condition covers "runs && !docx" as a whole. ODT brackets go around each piece
            // of character data, so an empty span leaves no trace, whereas a DOCX gets its
            // brackets from the w:t tags and shows an empty run as "[]".
            out += runs && !docx ? QLatin1Char('[') + r.text().toString() + QLatin1Char(']') : r.text().toString();
            break;
        default: break;
        }
    }
    // Malformed XML also ends the loop, because atEnd() turns true on an error. Without this check
    // a broken part would look like a merely shorter text.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// What the tests need to know about one format: its name for failure messages, the parts to read,
// and how to write a paragraph and a whole file in it.
struct Formato {
    const char* nome;
    bool docx;
    QString corpo;     // body part
    QString cabecalho; // part holding the header
    // a paragraph of runs: each run's text, the odd ones bold
    QString paragrafo(const QStringList& runs) const
    {
        QString p;
        for (int i = 0; i < runs.size(); ++i) {
            // Escaped before it goes into the markup, so "<<NOME>>" is stored as text and not as
            // tags. A marker thus stands in the XML in its escaped form.
            const QString t = QString::fromUtf8(xml::escape(runs[i]));
            // Runs count from 0, so the second and fourth are bold. The plain DOCX runs carry
            // xml:space="preserve" because their text may begin or end with a space, as in "Sr.
            // <<".
            if (docx)
                p += i % 2 ? QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t>%1</w:t></w:r>").arg(t)
                           : QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(t);
            else
                p += i % 2 ? QStringLiteral("<text:span text:style-name=\"Negrito\">%1</text:span>").arg(t) : t;
        }
        return docx ? QStringLiteral("<w:p>%1</w:p>").arg(p) : QStringLiteral("<text:p>%1</text:p>").arg(p);
    }
    QByteArray arquivo(const QString& corpoXml, const QString& cabecalhoXml) const
    {
        return docx ? tests::docxFile(corpoXml, cabecalhoXml) : tests::odtFile(corpoXml, cabecalhoXml);
    }
};

const Formato kDocx{"DOCX", true, QStringLiteral("word/document.xml"), QStringLiteral("word/header1.xml")};
// An ODT keeps its page header in styles.xml, not beside the body text.
const Formato kOdt{"ODT", false, QStringLiteral("content.xml"), QStringLiteral("styles.xml")};

// Each case is a body paragraph cut into runs, merged in both formats. The header carries a marker
// of its own, so a merge that handled only the body part would fail here.
TEST(OfficeMerge, MarkersAreFoundWhereverTheyStandAndOnlyKnownOnesChange)
{
    struct Caso {
        const char* nome;
        QStringList runs;
        QString esperado;
    };
    // One name is in capitals and the other in mixed case, while a case below writes both markers
    // in lower case: names must match without regard to case.
    const MergeRow linha{{QStringLiteral("NOME"), QStringLiteral("Maria")}, {QStringLiteral("Cidade"), QStringLiteral("Dourados")}};
    const QList<Caso> casos{
        {"one run", {QStringLiteral("Sr. <<NOME>>, bem-vindo")}, QStringLiteral("Sr. Maria, bem-vindo|")},
        {"split across three runs", {QStringLiteral("Sr. <<"), QStringLiteral("NOM"), QStringLiteral("E>> fim")}, QStringLiteral("Sr. Maria fim|")},
        {"lower case", {QStringLiteral("<<nome>> de <<cidade>>")}, QStringLiteral("Maria de Dourados|")},
        {"twice in a paragraph", {QStringLiteral("<<NOME>> e <<"), QStringLiteral("NOME"), QStringLiteral(">>!")}, QStringLiteral("Maria e Maria!|")},
        {"unknown column stays", {QStringLiteral("<<OUTRO>> <<NOME>>")}, QStringLiteral("<<OUTRO>> Maria|")},
        {"no marker", {QStringLiteral("texto sem campos < > & <<")}, QStringLiteral("texto sem campos < > & <<|")},
    };
    for (const Formato* f : {&kDocx, &kOdt}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(f->nome) + ": " + c.nome);
            const QByteArray modelo = f->arquivo(f->paragrafo(c.runs), f->paragrafo({QStringLiteral("Pedido de <<NOME>>")}));
            const QByteArray mesclado = sys::mergeOfficeDocument(modelo, linha);
            EXPECT_EQ(textoDaParte(mesclado, f->corpo), c.esperado);
            EXPECT_TRUE(textoDaParte(mesclado, f->cabecalho).contains(QStringLiteral("Pedido de Maria|")));
            // the template is left as it was
            EXPECT_EQ(textoDaParte(modelo, f->cabecalho), QStringLiteral("Pedido de <<NOME>>|"));
        }
    }
}

// Traces one marker over three runs: "Sr. <<", "NO" and "ME>> e " become "Sr. Maria", an empty run
// and " e ", and "fim" is untouched. Formatting therefore stays with the run it belonged to.
TEST(OfficeMerge, TheValueGoesIntoTheRunWhereTheMarkerStartsAndTheOtherRunsKeepWhatFollows)
{
    const MergeRow linha{{QStringLiteral("NOME"), QStringLiteral("Maria")}};
    for (const Formato* f : {&kDocx, &kOdt}) {
        SCOPED_TRACE(f->nome);
        const QByteArray modelo =
            f->arquivo(f->paragrafo({QStringLiteral("Sr. <<"), QStringLiteral("NO"), QStringLiteral("ME>> e "), QStringLiteral("fim")}), QString());
        const QByteArray mesclado = sys::mergeOfficeDocument(modelo, linha);
        // (an ODT's emptied span has no text to show)
        EXPECT_EQ(textoDaParte(mesclado, f->corpo, true),
                  f->docx ? QStringLiteral("[Sr. Maria][][ e ][fim]|") : QStringLiteral("[Sr. Maria][ e ][fim]|"));
        // the bold runs are still there
        const QByteArray xml = sys::ZipArchive::read(mesclado, f->corpo);
        // Runs 1 and 3 are the bold ones. The count of 2 includes run 1, whose text was taken
        // away, so the merge must empty a run and not remove it.
        EXPECT_EQ(xml.count(f->docx ? "<w:b/>" : "text:style-name=\"Negrito\""), 2);
    }
}

TEST(OfficeMerge, ValuesAreTextAndLineBreaksBecomeTheFormatsBreaks)
{
    // The value holds markup characters, both kinds of line end and a marker whose column also
    // exists in the row. A second pass over the merged text would bring in "não trocado".
    const MergeRow linha{{QStringLiteral("OBS"), QStringLiteral("A < B & C\r\nsegunda <<NOME>>\nterceira")},
                         {QStringLiteral("NOME"), QStringLiteral("não trocado")}};
    for (const Formato* f : {&kDocx, &kOdt}) {
        SCOPED_TRACE(f->nome);
        const QByteArray mesclado =
            sys::mergeOfficeDocument(f->arquivo(f->paragrafo({QStringLiteral("Obs: <<OBS>>.")}), QString()), linha);
        // a marker inside a value is not replaced again
        EXPECT_EQ(textoDaParte(mesclado, f->corpo), QStringLiteral("Obs: A < B & C\nsegunda <<NOME>>\nterceira.|"));
        // The raw XML is examined as well, because the reader above has already turned the
        // entities back into characters.
        const QByteArray xml = sys::ZipArchive::read(mesclado, f->corpo);
        EXPECT_TRUE(xml.contains("A &lt; B &amp; C"));
        // Two breaks for three lines: "\r\n" counts as one line end, not two.
        EXPECT_EQ(xml.count(f->docx ? "<w:br/>" : "<text:line-break/>"), 2);
    }
}

TEST(OfficeMerge, TheContainerStaysAValidDocumentOfItsFormat)
{
    const MergeRow linha{{QStringLiteral("NOME"), QStringLiteral("Maria")}};
    const QByteArray odt = sys::mergeOfficeDocument(kOdt.arquivo(kOdt.paragrafo({QStringLiteral("<<NOME>>")}), QString()), linha);
    // an ODT's "mimetype" stays the first entry, stored
    EXPECT_EQ(sys::ZipArchive::names(odt).value(0), QStringLiteral("mimetype"));
    // A zip entry starts with a 30-byte header followed by its name. The 8 letters of "mimetype"
    // fill bytes 30 to 37, and with no extra field the 39 characters of the type follow at 38,
    // readable only because the entry is not compressed.
    EXPECT_EQ(odt.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(odt.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    EXPECT_EQ(sys::officeFormat(odt), sys::OfficeFormat::Odt);
    const QByteArray docx = sys::mergeOfficeDocument(kDocx.arquivo(kDocx.paragrafo({QStringLiteral("<<NOME>>")}), QString()), linha);
    EXPECT_EQ(sys::officeFormat(docx), sys::OfficeFormat::Docx);
    // The merge has to carry over parts it does not change, such as the document's relationships.
    EXPECT_TRUE(sys::ZipArchive::contains(docx, QStringLiteral("word/_rels/document.xml.rels")));
}

TEST(OfficeMerge, OneDocumentPerRowAndRefusalsOfWhatIsNoDocument)
{
    const QByteArray modelo = kDocx.arquivo(kDocx.paragrafo({QStringLiteral("<<N>>")}), QString());
    const std::vector<QByteArray> docs = sys::mergeOfficeDocuments(
        modelo, {MergeRow{{QStringLiteral("N"), QStringLiteral("um")}}, MergeRow{{QStringLiteral("N"), QStringLiteral("dois")}},
                 MergeRow{{QStringLiteral("N"), QStringLiteral("três")}}});
    // Stops the test on a wrong count, since the lines below index the vector. The first and last
    // results show that the order follows the rows.
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(textoDaParte(docs[0], kDocx.corpo), QStringLiteral("um|"));
    EXPECT_EQ(textoDaParte(docs[2], kDocx.corpo), QStringLiteral("três|"));

    EXPECT_EQ(sys::officeFormat("{\\rtf1 texto}"), sys::OfficeFormat::Other);
    // The zip signature alone does not make a document: with no archive behind it the answer is
    // Other, not an exception.
    EXPECT_EQ(sys::officeFormat("PK\x03\x04 quebrado"), sys::OfficeFormat::Other);
    EXPECT_THROW(sys::mergeOfficeDocument("{\\rtf1 texto}", {}), std::runtime_error);
    // a container whose text part is no XML
    const QByteArray ruim = sys::ZipArchive::replaced(modelo, {{QStringLiteral("word/document.xml"), "<w:document"}});
    // The container can be read but its XML breaks off. The refusal comes even with an empty row,
    // so having nothing to replace does not skip the parsing.
    EXPECT_THROW(sys::mergeOfficeDocument(ruim, {}), std::runtime_error);
}

} // namespace
