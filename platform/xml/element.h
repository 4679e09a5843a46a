#pragma once
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace xml {

// A small element tree for building documents: elements with attributes and either text or children,
// written out as compact UTF-8 (no blanks between tags).
class Element {
public:
    explicit Element(QString name)
        : name_(std::move(name))
    {
    }

    const QString& name() const { return name_; }
    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    // Sets or replaces an attribute; attributes keep the order of their first setting.
    void setAttribute(const QString& name, const QString& value);
    QString attribute(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& attributes() const { return attributes_; }

    std::vector<Element>& children() { return children_; }
    const std::vector<Element>& children() const { return children_; }
    Element& append(const QString& name);
    Element& append(const QString& name, const QString& text);
    Element* child(const QString& name);
    bool empty() const { return text_.isEmpty() && attributes_.empty() && children_.empty(); }

    // The element as text; with the declaration <?xml version="1.0" encoding="UTF-8"?> in front when asked.
    QByteArray toBytes(bool declaration = false) const;

private:
    void write(QByteArray& out) const;
    QString name_;
    QString text_;
    std::vector<std::pair<QString, QString>> attributes_;
    std::vector<Element> children_;
};

// Escapes a text for element content or, with attribute set, for a double-quoted attribute value.
QByteArray escape(const QString& text, bool attribute = false);

extern const char* const declaration; // <?xml version="1.0" encoding="UTF-8"?>

} // namespace xml
