// The enveloped signature made over the text itself: one pass reads the document, checks that it is in the
// compact form (below) and writes the canonical form (C14N 2001-03-15) of the signed element as it goes; the
// digest, SignedInfo and the signature follow, and the Signature element is put into the text where the parsed
// road would have appended it. A text in that form is what the parsed road gives back byte for byte, so both
// roads give the same bytes; any other text goes the parsed road.
//
// The compact form: the declaration <?xml version="1.0" encoding="UTF-8"?> (or none), then the root and
// nothing after it; names without prefixes; attributes after one blank each, in double quotes, xmlns first;
// element text and attribute values of valid UTF-8 XML characters with the escapes the writers use (text:
// &amp; &lt; &gt; &#13;, values: those and &quot; &#9; &#10;), no literal '>', carriage return, or (in a value)
// tab or line feed; an element without content written <a/>; no comment, processing instruction, CDATA or
// doctype.
#include "platform/xml/signature.h"
#include "platform/xml/compact_form.h"
#include "platform/xml/element.h"
#include <QMutex>
#include <algorithm>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>
#include <vector>

namespace xml {

namespace {

using compact::characterLength;
using compact::nameChar;
using compact::nameStart;

using compact::Escape;
using compact::textEscapes;
using compact::valueEscapes;

// Canonical escapes of a character in text or in an attribute value (nothing: written as it is).
const char* canonicalEscape(char c, bool value)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return value ? nullptr : "&gt;";
    case '"': return value ? "&quot;" : nullptr;
    case '\r': return "&#xD;";
    case '\t': return value ? "&#x9;" : nullptr;
    case '\n': return value ? "&#xA;" : nullptr;
    default: return nullptr;
    }
}

struct Attribute {
    QByteArrayView name;
    QByteArrayView raw; // as written, between the quotes
};

struct Frame {
    QByteArrayView name;
    QByteArrayView ns; // default namespace in scope, as written (plain: no escapes)
};

class CompactReader {
public:
    CompactReader(QByteArrayView body, QByteArrayView wantedName, QByteArrayView wantedId)
        : b_(body.data())
        , size_(body.size())
        , wantedName_(wantedName)
        , wantedId_(wantedId)
    {
        canonical_.reserve(body.size());
    }

    // Whether the whole text is in the compact form and holds the element wanted, below the root.
    bool read()
    {
        if (!at("<"))
            return false;
        while (p_ < size_) {
            if (b_[p_] != '<') {
                if (stack_.empty() || !text())
                    return false;
                continue;
            }
            if (p_ + 1 < size_ && b_[p_ + 1] == '/') {
                if (!endTag())
                    return false;
                if (stack_.empty())
                    break;
                continue;
            }
            if (!startTag())
                return false;
            if (stack_.empty())
                break; // a root written <a/>
        }
        return stack_.empty() && p_ == size_ && targetDepth_ >= 0 && insertAt_ >= 0;
    }

    const std::string& canonical() const { return canonical_; }
    QByteArrayView id() const { return id_; }
    qsizetype insertAt() const { return insertAt_; }

private:
    bool at(const char* s) const
    {
        const qsizetype n = qsizetype(std::strlen(s));
        return p_ + n <= size_ && std::memcmp(b_ + p_, s, size_t(n)) == 0;
    }

    bool inTarget() const { return targetDepth_ >= 0 && !targetDone_; }

    QByteArrayView name()
    {
        const qsizetype start = p_;
        if (p_ >= size_ || !nameStart(b_[p_]))
            return {};
        while (p_ < size_ && nameChar(b_[p_]))
            ++p_;
        return QByteArrayView(b_ + start, p_ - start);
    }

    // Reads escaped characters up to the stop byte; writes them canonically when out is given.
    template <size_t N>
    bool characters(char stop, const Escape (&escapes)[N], bool value, std::string* out)
    {
        const auto* end = reinterpret_cast<const unsigned char*>(b_ + size_);
        while (p_ < size_) {
            // A run of ASCII that is written as it stands.
            qsizetype run = p_;
            while (run < size_) {
                const unsigned char c = static_cast<unsigned char>(b_[run]);
                if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || (value && c == '"'))
                    break;
                ++run;
            }
            if (out && run > p_)
                out->append(b_ + p_, run - p_);
            p_ = run;
            if (p_ >= size_ || b_[p_] == stop)
                break;
            const char c = b_[p_];
            if (c == '&') {
                const Escape* e = std::find_if(std::begin(escapes), std::end(escapes), [&](const Escape& x) {
                    return at(x.text);
                });
                if (e == std::end(escapes))
                    return false;
                p_ += qsizetype(std::strlen(e->text));
                if (out) {
                    const char* canon = canonicalEscape(e->character, value);
                    canon ? out->append(canon) : out->append(1, e->character);
                }
                continue;
            }
            if (c == '>' || c == '<' || (value && (c == '"' || c == '\t' || c == '\n')))
                return false;
            const int n = characterLength(reinterpret_cast<const unsigned char*>(b_ + p_), end);
            if (n == 0)
                return false;
            if (out)
                out->append(b_ + p_, n); // tab and line feed in text, and UTF-8 sequences, stand as they are
            p_ += n;
        }
        return p_ < size_;
    }

    bool text()
    {
        return characters('<', textEscapes, false, inTarget() ? &canonical_ : nullptr);
    }

    void writeAttribute(QByteArrayView attrName, QByteArrayView raw)
    {
        canonical_ += ' ';
        canonical_.append(attrName.data(), attrName.size());
        canonical_ += "=\"";
        // raw was read through characters(): its escapes are known ones and its characters valid.
        for (qsizetype i = 0; i < raw.size();) {
            char c = raw[i];
            qsizetype n = 1;
            if (c == '&') {
                const Escape* e = std::find_if(std::begin(valueEscapes), std::end(valueEscapes), [&](const Escape& x) {
                    return raw.sliced(i).startsWith(QByteArrayView(x.text));
                });
                c = e->character;
                n = qsizetype(std::strlen(e->text));
            }
            const char* canon = canonicalEscape(c, true);
            canon ? canonical_.append(canon) : canonical_.append(1, c);
            i += n;
        }
        canonical_ += '"';
    }

    bool startTag()
    {
        ++p_;
        const QByteArrayView element = name();
        if (element.isEmpty())
            return false;
        std::vector<Attribute> attributes;
        while (p_ < size_ && b_[p_] == ' ') {
            ++p_;
            Attribute a;
            a.name = name();
            if (a.name.isEmpty() || !at("=\""))
                return false;
            p_ += 2;
            const qsizetype start = p_;
            if (!characters('"', valueEscapes, true, nullptr))
                return false;
            a.raw = QByteArrayView(b_ + start, p_ - start);
            ++p_;
            if (a.name == "xmlns" && !attributes.empty())
                return false; // the writers put the namespace declaration first
            for (const Attribute& other : attributes)
                if (other.name == a.name)
                    return false;
            attributes.push_back(a);
        }
        const bool empty = at("/>");
        if (!empty && !at(">"))
            return false;
        p_ += empty ? 2 : 1;

        const QByteArrayView parentNs = stack_.empty() ? QByteArrayView() : stack_.back().ns;
        QByteArrayView ns = parentNs;
        const bool declares = !attributes.empty() && attributes.front().name == "xmlns";
        if (declares) {
            ns = attributes.front().raw;
            if (ns.contains('&'))
                return false;
        }
        if (!empty && p_ + 2 + element.size() < size_ && b_[p_] == '<' && b_[p_ + 1] == '/'
            && QByteArrayView(b_ + p_ + 2, element.size()) == element && b_[p_ + 2 + element.size()] == '>')
            return false; // <a></a>: the parsed road writes it <a/>

        bool target = false;
        if (targetDepth_ < 0) {
            const auto id = std::find_if(attributes.begin(), attributes.end(),
                                         [](const Attribute& a) { return a.name == "Id"; });
            if (!wantedName_.isEmpty())
                target = element == wantedName_;
            else
                target = id != attributes.end() && id->raw == wantedId_;
            if (target && stack_.empty())
                return false; // the root signed: the parsed road puts the signature inside it
            if (target) {
                if (id == attributes.end() || id->raw.isEmpty()
                    || !std::all_of(id->raw.begin(), id->raw.end(), [](char c) { return nameChar(c); }))
                    return false;
                id_ = id->raw;
                targetDepth_ = int(stack_.size());
            }
        }
        if (inTarget()) {
            canonical_ += '<';
            canonical_.append(element.data(), element.size());
            // The apex renders the default namespace in scope; below it, a declaration that changes it.
            if (target ? !ns.isEmpty() : declares && ns != parentNs) {
                canonical_ += " xmlns=\"";
                canonical_.append(ns.data(), ns.size());
                canonical_ += '"';
            }
            std::vector<const Attribute*> sorted;
            for (const Attribute& a : attributes)
                if (a.name != "xmlns")
                    sorted.push_back(&a);
            std::sort(sorted.begin(), sorted.end(), [](const Attribute* x, const Attribute* y) {
                return std::lexicographical_compare(x->name.begin(), x->name.end(), y->name.begin(), y->name.end());
            });
            for (const Attribute* a : sorted)
                writeAttribute(a->name, a->raw);
            canonical_ += '>';
            if (empty) {
                canonical_ += "</";
                canonical_.append(element.data(), element.size());
                canonical_ += '>';
            }
        }
        if (empty) {
            if (target)
                targetDone_ = true;
            return true;
        }
        stack_.push_back({element, ns});
        return true;
    }

    bool endTag()
    {
        p_ += 2;
        const QByteArrayView element = name();
        if (element.isEmpty() || stack_.empty() || element != stack_.back().name || !at(">"))
            return false;
        ++p_;
        const int depth = int(stack_.size()) - 1;
        if (inTarget()) {
            canonical_ += "</";
            canonical_.append(element.data(), element.size());
            canonical_ += '>';
            if (depth == targetDepth_)
                targetDone_ = true;
        } else if (targetDone_ && insertAt_ < 0 && depth == targetDepth_ - 1) {
            insertAt_ = p_ - element.size() - 3; // before the parent's end tag
        }
        stack_.pop_back();
        return true;
    }

    const char* b_;
    qsizetype size_;
    qsizetype p_ = 0;
    QByteArrayView wantedName_, wantedId_;
    std::vector<Frame> stack_;
    int targetDepth_ = -1;
    bool targetDone_ = false;
    qsizetype insertAt_ = -1;
    QByteArrayView id_;
    std::string canonical_; // appended to in small pieces: std::string does that inline
};

QByteArray sha1(QByteArrayView data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), md, &size, EVP_sha1(), nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(md), int(size));
}

// The certificate's DER in base64, kept for the certificates last used.
QByteArray certificateBase64(const SigningKey& key)
{
    struct Kept {
        std::shared_ptr<x509_st> certificate;
        QByteArray base64;
    };
    static QMutex mutex;
    static std::vector<Kept> kept;
    QMutexLocker lock(&mutex);
    for (const Kept& k : kept)
        if (k.certificate == key.certificate)
            return k.base64;
    unsigned char* der = nullptr;
    const int size = i2d_X509(key.certificate.get(), &der);
    if (size <= 0)
        return {};
    QByteArray base64 = QByteArray(reinterpret_cast<const char*>(der), size).toBase64();
    OPENSSL_free(der);
    if (kept.size() > 16)
        kept.clear();
    kept.push_back({key.certificate, base64});
    return base64;
}

} // namespace

std::optional<QByteArray> signCompact(const QByteArray& document, const QString& elementName, const QString& id,
                                      const SigningKey& key)
{
    if (key.isNull())
        return std::nullopt;
    QByteArrayView body(document);
    const QByteArrayView decl(declaration);
    if (body.startsWith(decl))
        body = body.sliced(decl.size());
    const QByteArray wantedName = elementName.toUtf8(), wantedId = id.toUtf8();
    CompactReader reader(body, wantedName, wantedId);
    if (!reader.read())
        return std::nullopt;
    const QByteArray digest = sha1(reader.canonical()).toBase64();
    const QByteArray certificate = certificateBase64(key);
    if (digest.isEmpty() || certificate.isEmpty())
        return std::nullopt;

    static const QByteArray c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    static const QByteArray dsig = "http://www.w3.org/2000/09/xmldsig#";
    const QByteArray uri = '#' + reader.id().toByteArray();
    // Written in small pieces into a std::string, which appends them inline.
    const auto signedInfo = [&](bool canonical, std::string& out) {
        const auto add = [&out](QByteArrayView v) { out.append(v.data(), size_t(v.size())); };
        const auto empty = [&](const char* tag, QByteArrayView algorithm, const char* suffix) {
            out.append("<").append(tag).append(" Algorithm=\"");
            add(algorithm);
            out.append(suffix);
            if (canonical)
                out.append("\"></").append(tag).append(">");
            else
                out.append("\"/>");
        };
        out.append("<SignedInfo");
        if (canonical) {
            out.append(" xmlns=\"");
            add(dsig);
            out.append("\"");
        }
        out.append(">");
        empty("CanonicalizationMethod", c14n, "");
        empty("SignatureMethod", dsig, "rsa-sha1");
        out.append("<Reference URI=\"");
        add(uri);
        out.append("\"><Transforms>");
        empty("Transform", dsig, "enveloped-signature");
        empty("Transform", c14n, "");
        out.append("</Transforms>");
        empty("DigestMethod", dsig, "sha1");
        out.append("<DigestValue>");
        add(digest);
        out.append("</DigestValue></Reference></SignedInfo>");
    };
    std::string canonicalInfo;
    canonicalInfo.reserve(1024);
    signedInfo(true, canonicalInfo);
    const QByteArray value =
        rsaSha1(QByteArray(canonicalInfo.data(), qsizetype(canonicalInfo.size())), key).toBase64();
    std::string signature;
    signature.reserve(2048 + size_t(value.size() + certificate.size()));
    signature.append("<Signature xmlns=\"").append(dsig.constData(), size_t(dsig.size())).append("\">");
    signedInfo(false, signature);
    signature.append("<SignatureValue>").append(value.constData(), size_t(value.size()));
    signature.append("</SignatureValue><KeyInfo><X509Data><X509Certificate>");
    signature.append(certificate.constData(), size_t(certificate.size()));
    signature.append("</X509Certificate></X509Data></KeyInfo></Signature>");
    QByteArray out;
    out.reserve(decl.size() + body.size() + qsizetype(signature.size()));
    out.append(decl.data(), decl.size());
    out.append(body.data(), reader.insertAt());
    out.append(signature.data(), qsizetype(signature.size()));
    out.append(body.data() + reader.insertAt(), body.size() - reader.insertAt());
    return out;
}

} // namespace xml
