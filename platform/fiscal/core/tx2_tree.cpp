/*
 * Holds the element tree that the TX2 converters fill, turns it into XML bytes, and checks an
 * access key against the document's fields. Tx2Node::insert keeps children in order while the tree
 * is built, so writing is one depth-first walk by Writer::node with no sorting. Writer works in a
 * byte array stretched beyond its content and cuts it back in its destructor, so the array is
 * right only once the writer is gone. checkAccessKey compares the key piece by piece before it
 * recomputes the check digit.
 */
#include "platform/fiscal/core/tx2_tree.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/xml/element.h"
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace fiscal {

Tx2Node* Tx2Node::child(const QString& childName) const
{
    for (const auto& c : children)
        if (c->name == childName)
            return c.get();
    return nullptr;
}

// A missing child gives the shared empty string, so a reference can be returned in both cases; it
// is valid no longer than the child it came from.
const QString& Tx2Node::childText(const QString& childName) const
{
    static const QString none;
    const Tx2Node* c = child(childName);
    return c ? c->text : none;
}

// With ranks 3, 5, 5 a new rank 5 goes to the end, or with before to index 1. The returned pointer
// stays good through later inserts, since the vector moves only the unique_ptrs.
Tx2Node* Tx2Node::insert(const QString& childName, int childRank, int childLine, bool before)
{
    if (children.empty())
        children.reserve(8); // one allocation for most elements' children
    auto pos = children.begin();
    while (pos != children.end() && ((*pos)->rank < childRank || (!before && (*pos)->rank == childRank)))
        ++pos;
    auto node = std::make_unique<Tx2Node>();
    node->name = childName;
    node->rank = childRank;
    node->line = childLine;
    return children.insert(pos, std::move(node))->get();
}

namespace {

// Writes into the end of a byte array through a pointer, growing it as needed; the array gets its size when the
// writer ends.
class Writer {
public:
    explicit Writer(QByteArray& out)
        : out_(out)
        , used_(out.size())
    {
        out_.resize(std::max<qsizetype>(out_.capacity(), used_ + 4096));
    }
    ~Writer() { out_.resize(used_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Makes n bytes free and returns where they start, without counting them as used: the caller
    // adds to used_ what it wrote. The pointer is stale after the next call that grows the array.
    char* room(qsizetype n)
    {
        if (out_.size() - used_ < n)
            out_.resize(std::max(out_.size() * 2, used_ + n));
        return out_.data() + used_;
    }
    void put(const char* s, qsizetype n)
    {
        std::memcpy(room(n), s, size_t(n));
        used_ += n;
    }
    template <size_t N>
    void put(const char (&s)[N])
    {
        put(s, N - 1);
    }
    // A layout name (ASCII) as it is.
    void name(const QString& name)
    {
        const qsizetype n = name.size();
        char* d = room(n);
        const auto* c = reinterpret_cast<const char16_t*>(name.constData());
        for (qsizetype i = 0; i < n; ++i)
            d[i] = char(c[i]);
        used_ += n;
    }
    // A value escaped as the XML writer escapes it: printable ASCII here, anything else through xml::escape.
    void value(const QString& value, bool attribute)
    {
        const auto* c = reinterpret_cast<const char16_t*>(value.constData()); // no copy of a raw value
        const qsizetype n = value.size();
        char* const begin = room(6 * n); // "&quot;" is the longest escape
        char* d = begin;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = c[i];
            if (u >= 0x80 || u < 0x20) {
                // The whole value starts over here. used_ has not moved yet, so put overwrites
                // what the loop already wrote.
                const QByteArray escaped = xml::escape(value, attribute);
                put(escaped.constData(), escaped.size());
                return;
            }
            switch (u) {
            case u'&': d = std::copy_n("&amp;", 5, d); break;
            case u'<': d = std::copy_n("&lt;", 4, d); break;
            case u'>': d = std::copy_n("&gt;", 4, d); break;
            case u'"':
                if (attribute) {
                    d = std::copy_n("&quot;", 6, d);
                    break;
                }
                [[fallthrough]];
            default: *d++ = char(u);
            }
        }
        used_ += d - begin;
    }

    void node(const Tx2Node& n);

private:
    QByteArray& out_;
    qsizetype used_;
};

} // namespace

QByteArray documentWithQrCode(const char* root, const char* ns, const Tx2Node& inf, const QString& qrAddress,
                              const QString& key, const QString& tpAmb)
{
    const QByteArray name(root);
    QByteArray out(xml::declaration);
    out.reserve(8192);
    out += "<" + name + " xmlns=\"" + QByteArray(ns) + "\">";
    inf.write(out);
    // For root "CTe" the names come out as infCTeSupl, qrCodCTe and the parameter chCTe. The
    // address is escaped as a whole because an "&" joins its parameters.
    out += "<inf" + name + "Supl><qrCod" + name + ">"
           + xml::escape(qrAddress + "?ch" + QString::fromLatin1(name) + "=" + key + "&tpAmb=" + tpAmb) + "</qrCod" + name
           + "></inf" + name + "Supl></" + name + ">";
    return out;
}

// For "12" the sum is 2*2 + 1*3 = 7 and the digit 11 - 7 = 4. After weight 9 the count goes back
// to 2, so the ninth digit from the right weighs 2 again.
int accessKeyCheckDigit(const QString& key43)
{
    int sum = 0, weight = 2;
    for (qsizetype i = key43.size() - 1; i >= 0; --i) {
        sum += key43.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

void Writer::node(const Tx2Node& n)
{
    if (n.empty())
        return;
    put("<");
    name(n.name);
    for (const auto& [key, value] : n.attributes) {
        put(" ");
        name(key);
        put("=\"");
        // this-> is needed: the binding named value hides the method.
        this->value(value, true);
        put("\"");
    }
    put(">");
    if (!n.text.isEmpty())
        value(n.text, false);
    for (const auto& c : n.children)
        node(*c);
    put("</");
    name(n.name);
    put(">");
}

void Tx2Node::write(QByteArray& out) const
{
    Writer w(out);
    w.node(*this);
}

void checkAccessKey(const QString& key, const AccessKeyFields& f, int idLine)
{
    // "2024-05-17" gives "2405". A date shorter than seven characters leaves it empty, which then
    // shows up as a difference.
    const QString yearMonth = f.dhEmi.size() >= 7 ? f.dhEmi.mid(2, 2) + f.dhEmi.mid(5, 2) : QString();
    struct Part {
        const char* field;
        QString value;
        int at, size;
    };
    // Offsets into the 44 characters, the parts lying end to end. Padding only lengthens, so "7"
    // becomes "007" for serie, while a value that is too long stays so and differs.
    const Part parts[] = {
        {"cUF", f.cUF, 0, 2},
        {"dhEmi", yearMonth, 2, 4},
        {f.emitterName, f.emitter.rightJustified(14, QLatin1Char('0')), 6, 14},
        {"mod", f.mod.rightJustified(2, QLatin1Char('0')), 20, 2},
        {"serie", f.serie.rightJustified(3, QLatin1Char('0')), 22, 3},
        {f.numberName, f.number.rightJustified(9, QLatin1Char('0')), 25, 9},
        {"tpEmis", f.tpEmis, 34, 1},
        {f.codeName, f.code.rightJustified(8, QLatin1Char('0')), 35, 8},
        {"cDV", f.cDV, 43, 1},
    };
    QStringList differ;
    for (const Part& p : parts)
        if (p.value != key.mid(p.at, p.size))
            differ << QStringLiteral("%1 (chave: %2, campo: \"%3\")")
                          .arg(QString::fromLatin1(p.field), key.mid(p.at, p.size), p.value);
    if (!differ.isEmpty())
        throw FiscalError(
            QStringLiteral("TX2, linha %1: a chave de acesso não corresponde ao campo %2 do documento; nada foi gerado")
                .arg(idLine)
                .arg(differ.join(QStringLiteral(", "))));
    const int digit = accessKeyCheckDigit(key.left(43));
    if (key.right(1) != QString::number(digit))
        throw FiscalError(QStringLiteral("TX2, linha %1: o dígito verificador da chave de acesso %2 é %3, o calculado "
                                         "é %4; nada foi gerado")
                              .arg(idLine)
                              .arg(key, key.right(1))
                              .arg(digit));
}

} // namespace fiscal
