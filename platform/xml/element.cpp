/*
 * Builds an XML tree in memory and writes it as UTF-8 bytes. Callers grow the tree with append and
 * setAttribute; toBytes then runs write, which calls itself for each child and adds to one shared
 * buffer, passing text and attribute values through escape. An element with neither text nor
 * children is written as a single empty tag.
 */
#include "platform/xml/element.h"

namespace xml {

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

void Element::setAttribute(const QString& name, const QString& value)
{
    for (auto& a : attributes_)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes_.emplace_back(name, value);
}

QString Element::attribute(const QString& name) const
{
    for (const auto& a : attributes_)
        if (a.first == name)
            return a.second;
    return {};
}

Element& Element::append(const QString& name)
{
    // The reference points into the children_ vector, so a later append to the same parent may
    // move the elements and leave it dangling. Fill in one element before adding the next.
    children_.emplace_back(name);
    return children_.back();
}

Element& Element::append(const QString& name, const QString& text)
{
    Element& e = append(name);
    e.setText(text);
    return e;
}

Element* Element::child(const QString& name)
{
    for (auto& c : children_)
        if (c.name_ == name)
            return &c;
    return nullptr;
}

QByteArray escape(const QString& text, bool attribute)
{
    const QByteArray utf8 = text.toUtf8();
    bool plain = true;
    for (char c : utf8)
        if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\r' || c == '\t' || c == '\n') {
            plain = false;
            break;
        }
    if (plain)
        return utf8;
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        // A parser would read a raw carriage return back as a line feed, and a raw tab or line
        // feed in an attribute as a space; the references keep them as they were.
        case '\r': out += "&#13;"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        default: out += c;
        }
    }
    return out;
}

void Element::write(QByteArray& out) const
{
    const QByteArray name = name_.toUtf8();
    out += '<';
    out += name;
    for (const auto& [key, value] : attributes_) {
        out += ' ';
        out += key.toUtf8();
        out += "=\"";
        out += escape(value, true);
        out += '"';
    }
    if (text_.isEmpty() && children_.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    out += escape(text_);
    for (const auto& c : children_)
        c.write(out);
    out += "</";
    out += name;
    out += '>';
}

QByteArray Element::toBytes(bool withDeclaration) const
{
    QByteArray out;
    if (withDeclaration)
        out += declaration;
    write(out);
    return out;
}

} // namespace xml
