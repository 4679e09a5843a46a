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

const QString& Tx2Node::childText(const QString& childName) const
{
    static const QString none;
    const Tx2Node* c = child(childName);
    return c ? c->text : none;
}

Tx2Node* Tx2Node::insert(const QString& childName, int childRank, int childLine, bool before)
{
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

// Layout names are ASCII: written as they are, without a conversion of their own, between the given marks.
void appendName(QByteArray& out, const char* before, const QString& name, const char* after)
{
    const qsizetype b = qsizetype(std::strlen(before)), a = qsizetype(std::strlen(after));
    const qsizetype at = out.size();
    out.resize(at + b + name.size() + a);
    char* d = out.data() + at;
    d = std::copy_n(before, b, d);
    for (QChar c : name)
        *d++ = char(c.unicode());
    std::copy_n(after, a, d);
}

// A value escaped as the XML writer escapes it; ASCII without markup characters goes straight in.
void appendValue(QByteArray& out, const QString& value, bool attribute)
{
    for (QChar c : value)
        if (c.unicode() >= 0x80 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c.unicode() < 0x20) {
            out += xml::escape(value, attribute);
            return;
        }
    appendName(out, "", value, "");
}

} // namespace

QByteArray documentWithQrCode(const char* root, const char* ns, const Tx2Node& inf, const QString& qrAddress,
                              const QString& key, const QString& tpAmb)
{
    const QByteArray name(root);
    QByteArray out(xml::declaration);
    out.reserve(8192);
    out += "<" + name + " xmlns=\"" + QByteArray(ns) + "\">";
    inf.write(out);
    out += "<inf" + name + "Supl><qrCod" + name + ">"
           + xml::escape(qrAddress + "?ch" + QString::fromLatin1(name) + "=" + key + "&tpAmb=" + tpAmb) + "</qrCod" + name
           + "></inf" + name + "Supl></" + name + ">";
    return out;
}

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

void Tx2Node::write(QByteArray& out) const
{
    if (empty())
        return;
    if (attributes.empty()) {
        appendName(out, "<", name, ">");
    } else {
        appendName(out, "<", name, "");
        for (const auto& [key, value] : attributes) {
            appendName(out, " ", key, "=\"");
            appendValue(out, value, true);
            out += '"';
        }
        out += '>';
    }
    if (!text.isEmpty())
        appendValue(out, text, false);
    for (const auto& c : children)
        c->write(out);
    appendName(out, "</", name, ">");
}

void checkAccessKey(const QString& key, const AccessKeyFields& f, int idLine)
{
    const QString yearMonth = f.dhEmi.size() >= 7 ? f.dhEmi.mid(2, 2) + f.dhEmi.mid(5, 2) : QString();
    struct Part {
        const char* field;
        QString value;
        int at, size;
    };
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
