/*
 * Fills "<<NAME>>" markers in ODT and DOCX files. mergeOfficeDocument detects the format,
 * upper-cases the row's names and passes the parts that hold text to mergePart, which parses the
 * XML, lets a Merger edit the tree in place and serializes it again. Merger joins the text of a
 * paragraph's runs into one string, finds the markers there and maps their offsets back to the
 * text nodes through a list of pieces. That list and the joined string are shared state, rebuilt
 * for each paragraph, so collect must run before replace.
 */
#include "platform/sys/office_merge.h"
#include "platform/sys/zip_archive.h"
#include "platform/xml/document.h"
#include <QHash>
#include <QRegularExpression>
#include <libxml/tree.h>
#include <map>
#include <stdexcept>

namespace sys {

namespace {

const char* const kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char* const kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
// Stands in the joined text of a paragraph for a tab, a break or a space element: no marker spans it.
const QChar kStop(0x1);

// Compares the namespace URI and not the prefix, since a document may bind any prefix to it. A
// null node, a text node or an element without a namespace gives false.
bool is(const xmlNode* n, const char* ns, const char* name)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href && xmlStrEqual(n->ns->href, BAD_CAST ns)
           && xmlStrEqual(n->name, BAD_CAST name);
}

QString contentOf(const xmlNode* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text->content)); }

// On a text node libxml2 stores the string as it stands; "&" and "<" are escaped when the tree is
// serialized, so values must not be escaped beforehand.
void setContent(xmlNode* text, const QString& value) { xmlNodeSetContent(text, BAD_CAST value.toUtf8().constData()); }

// Maps one text node to the characters [start, start + length) of joined_. The numbers describe
// the text as collected and are not updated when replace changes the node.
struct Piece {
    xmlNode* text; // a text node
    int start;
    int length;
};

class Merger {
public:
    Merger(xmlDoc* doc, bool word, const QHash<QString, QString>& values)
        : doc_(doc)
        , word_(word)
        , values_(values)
    {
    }

    void run(xmlNode* node)
    {
        for (xmlNode* c = node; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (isParagraph(c))
                paragraph(c);
            run(c->children); // nested paragraphs (text boxes, notes) are paragraphs of their own
        }
    }

private:
    bool isParagraph(const xmlNode* n) const
    {
        return word_ ? is(n, kWordNs, "p") : (is(n, kTextNs, "p") || is(n, kTextNs, "h"));
    }
    bool isStop(const xmlNode* n) const
    {
        if (word_)
            return is(n, kWordNs, "tab") || is(n, kWordNs, "br") || is(n, kWordNs, "cr") || is(n, kWordNs, "sym");
        return is(n, kTextNs, "s") || is(n, kTextNs, "tab") || is(n, kTextNs, "line-break");
    }
    // This leaves the element out of the enclosing paragraph's text only. run still descends into
    // it, so paragraphs inside a note or an annotation are merged on their own.
    bool skipped(const xmlNode* n) const
    {
        // comments and notes' citations carry text that is not the paragraph's
        return !word_ && (is(n, kOfficeNs, "annotation") || is(n, kTextNs, "note"));
    }

    // Appends the text below parent to joined_ in document order and records a piece for each text
    // node, so a marker split over several runs becomes contiguous.
    void collect(xmlNode* parent)
    {
        for (xmlNode* c = parent->children; c; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                // DOCX: text only inside w:t (not field codes, deleted text)
                if (word_ && !is(parent, kWordNs, "t"))
                    continue;
                const QString t = contentOf(c);
                pieces_.push_back({c, int(joined_.size()), int(t.size())});
                joined_ += t;
            } else if (c->type == XML_ELEMENT_NODE) {
                // run visits a nested paragraph separately. Joining it here would let a marker
                // span two paragraphs and would replace its markers twice.
                if (isParagraph(c) || skipped(c))
                    continue;
                if (isStop(c)) {
                    // The stop takes one position in joined_ but gets no piece, so the pieces
                    // after it start one further on and the offsets still agree.
                    joined_ += kStop;
                    continue;
                }
                collect(c);
            }
        }
    }

    void paragraph(xmlNode* p)
    {
        pieces_.clear();
        joined_.clear();
        collect(p);
        if (!joined_.contains(QLatin1String("<<")))
            return;
        // The name may hold neither angle brackets nor the stop character, so "<<A<<B>>" matches
        // only "<<B>>" and a marker interrupted by a tab is left as it is.
        static const QRegularExpression marker(QStringLiteral("<<([^<>\\x{1}]+)>>"));
        struct Found {
            int start, end;
            QString value;
        };
        // Matches are gathered before the first edit, so a value that itself contains "<<X>>" is
        // inserted as text and not expanded again.
        std::vector<Found> found;
        for (auto it = marker.globalMatch(joined_); it.hasNext();) {
            const auto m = it.next();
            const auto v = values_.constFind(m.captured(1).toUpper());
            if (v != values_.constEnd())
                found.push_back({int(m.capturedStart()), int(m.capturedEnd()), *v});
        }
        // from the last: the offsets of earlier markers stay valid
        for (auto f = found.rbegin(); f != found.rend(); ++f)
            replace(f->start, f->end, f->value);
    }

    // Puts value in place of the characters [start, end) of joined_. With runs "Dear <<NA" and
    // "ME>>, hi" the marker is [5, 13): the first run keeps its 5 leading characters and takes the
    // value, and the second loses 13 - 9 = 4 characters, leaving ", hi".
    void replace(int start, int end, const QString& value)
    {
        size_t first = 0;
        while (first < pieces_.size() && !(pieces_[first].start <= start && start < pieces_[first].start + pieces_[first].length))
            ++first;
        if (first == pieces_.size())
            return;
        Piece& p0 = pieces_[first];
        // Read from the node and not from joined_, because a later marker in the same node may
        // have been replaced already; the text up to that marker is unchanged, so the offsets used
        // here still hold.
        const QString text0 = contentOf(p0.text);
        const int local = start - p0.start;
        QString after;
        if (end <= p0.start + p0.length)
            after = text0.mid(end - p0.start);
        // the marker's rest leaves the following runs; their formatting stays for what follows it
        for (size_t i = first + 1; i < pieces_.size() && pieces_[i].start < end; ++i) {
            Piece& pi = pieces_[i];
            // A piece that lies wholly inside the marker is cut to its full length and stays in
            // the tree as an empty text node.
            const int cut = std::min(end, pi.start + pi.length) - pi.start;
            setContent(pi.text, contentOf(pi.text).mid(cut));
        }
        // "\r\n" comes first in the pattern so that it counts as one break and not two.
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        // An empty value still yields one empty line, so lines.first() exists and the marker is
        // simply removed.
        const QStringList lines = value.split(breaks);
        // In DOCX the new breaks must be siblings of the w:t element, inside its run; in ODT they
        // sit beside the text node itself.
        xmlNode* holder = word_ ? p0.text->parent : p0.text;
        // Without xml:space="preserve" a word processor may drop spaces at the ends of the text.
        if (word_)
            xmlNodeSetSpacePreserve(holder, 1);
        setContent(p0.text, text0.left(local) + lines.first() + (lines.size() == 1 ? after : QString()));
        xmlNode* last = holder;
        // Each further line adds a break and then its text behind the previous node, and the text
        // that followed the marker goes to the last line: "A\nB" before "!" gives "A", a break,
        // "B!".
        for (int i = 1; i < lines.size(); ++i) {
            const QString line = lines[i] + (i == lines.size() - 1 ? after : QString());
            xmlNode* br = element(word_ ? kWordNs : kTextNs, word_ ? "br" : "line-break");
            last = xmlAddNextSibling(last, br);
            xmlNode* next;
            if (word_) {
                next = element(kWordNs, "t");
                xmlNodeSetSpacePreserve(next, 1);
                xmlAddChild(next, xmlNewDocText(doc_, BAD_CAST line.toUtf8().constData()));
            } else {
                next = xmlNewDocText(doc_, BAD_CAST line.toUtf8().constData());
            }
            last = xmlAddNextSibling(last, next);
        }
    }

    xmlNode* element(const char* ns, const char* name)
    {
        xmlNode* n = xmlNewDocNode(doc_, nullptr, BAD_CAST name, nullptr);
        // Uses the declaration found from the root element, so the new element is written with the
        // prefix the document already uses.
        xmlNs* found = xmlSearchNsByHref(doc_, xmlDocGetRootElement(doc_), BAD_CAST ns);
        xmlSetNs(n, found);
        return n;
    }

    xmlDoc* doc_;
    bool word_;
    const QHash<QString, QString>& values_;
    std::vector<Piece> pieces_;
    QString joined_;
};

QByteArray mergePart(const QByteArray& xmlBytes, const QString& part, bool word, const QHash<QString, QString>& values)
{
    xml::quietParser();
    xml::Document doc = [&] {
        try {
            return xml::Document::parse(xmlBytes, part);
        } catch (const std::exception& e) {
            throw std::runtime_error(QStringLiteral("O modelo não pôde ser lido (%1): %2").arg(part, QString::fromUtf8(e.what())).toStdString());
        }
    }();
    Merger(doc.get(), word, values).run(xmlDocGetRootElement(doc.get()));
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &out, &size, "UTF-8");
    // The dump reports failure through a null buffer. Otherwise the buffer belongs to the caller,
    // and the bytes are copied before xmlFree releases it.
    if (!out)
        throw std::runtime_error(QStringLiteral("O documento não pôde ser gravado (%1).").arg(part).toStdString());
    QByteArray bytes(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    return bytes;
}

} // namespace

OfficeFormat officeFormat(const QByteArray& bytes)
{
    // ZIP files begin with "PK", so other files are turned away before the archive is read. An
    // archive that raises a runtime_error further down also counts as Other.
    if (!bytes.startsWith("PK"))
        return OfficeFormat::Other;
    try {
        const QStringList names = ZipArchive::names(bytes);
        if (names.contains(QStringLiteral("mimetype"))
            && ZipArchive::read(bytes, QStringLiteral("mimetype")).trimmed() == "application/vnd.oasis.opendocument.text"
            && names.contains(QStringLiteral("content.xml")))
            return OfficeFormat::Odt;
        if (names.contains(QStringLiteral("word/document.xml")))
            return OfficeFormat::Docx;
    } catch (const std::runtime_error&) {
    }
    return OfficeFormat::Other;
}

QByteArray mergeOfficeDocument(const QByteArray& document, const MergeRow& row)
{
    const OfficeFormat format = officeFormat(document);
    if (format == OfficeFormat::Other)
        throw std::runtime_error("O modelo não é um documento ODT nem DOCX.");
    QHash<QString, QString> values;
    // Markers are looked up in upper case, so the keys must be too. Columns that differ only in
    // case collapse into one, and the later in map order wins: "nome" over "Nome".
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        values.insert(it.key().toUpper(), it.value());
    const bool word = format == OfficeFormat::Docx;
    // Accepts "word/document.xml" and "word/header2.xml", for example, but not
    // "word/footnotes.xml", whose markers therefore stay.
    static const QRegularExpression wordPart(QStringLiteral("^word/(document|header\\d*|footer\\d*)\\.xml$"));
    std::map<QString, QByteArray> parts;
    for (const QString& name : ZipArchive::names(document)) {
        const bool text = word ? wordPart.match(name).hasMatch()
                               : (name == QLatin1String("content.xml") || name == QLatin1String("styles.xml"));
        if (text)
            parts[name] = mergePart(ZipArchive::read(document, name), name, word, values);
    }
    return ZipArchive::replaced(document, parts);
}

// Each row starts again from the unmodified template, so no row sees another's values. An
// exception in one row ends the whole call and no documents are returned.
std::vector<QByteArray> mergeOfficeDocuments(const QByteArray& document, const std::vector<MergeRow>& rows)
{
    std::vector<QByteArray> out;
    for (const MergeRow& row : rows)
        out.push_back(mergeOfficeDocument(document, row));
    return out;
}

} // namespace sys
