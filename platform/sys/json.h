#pragma once
// JSON (RFC 8259) that keeps the order of an object's members as written or read, and numbers as their
// text: bodies whose member order a service fixes, and searches "in document order", come out as given.
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

namespace sys::json {

class Value {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Value() = default; // null
    static Value boolean(bool value);
    // A number from its JSON text ("12", "-0.5", "1e3"); raises std::invalid_argument for any other text.
    static Value number(const QString& text);
    static Value number(qint64 value);
    static Value number(double value); // shortest text that reads back the same; raises for NaN and infinities
    static Value string(const QString& value);
    static Value array();
    static Value object();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    bool toBool() const { return bool_; }
    // A string's text, a number's text as written; empty for the other types.
    const QString& text() const { return text_; }
    // A number's value; 0 for other types.
    double toDouble() const;

    // Arrays and objects: the elements or members in order.
    int size() const { return int(items_.size()); }
    const Value& at(int index) const { return items_.at(size_t(index)); }
    Value& at(int index) { return items_.at(size_t(index)); }
    // An object's member names, in the order of at().
    const QString& nameAt(int index) const { return names_.at(size_t(index)); }

    // Arrays: appends an element. Objects: appends a member, or gives an existing member of that name its
    // new value in its place. Both raise std::logic_error on a value of another type.
    Value& append(Value value);
    Value& insert(const QString& name, Value value);
    // Objects: appends a member even when one of that name exists (a document read keeps its duplicates).
    Value& appendMember(const QString& name, Value value);
    // The first member of that name, or nullptr (also for a value that is not an object).
    const Value* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }

    bool operator==(const Value& other) const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    QString text_;
    std::vector<Value> items_;
    std::vector<QString> names_;
};

enum class Format { Compact, Indented };

// UTF-8 text; Indented puts each member and element on a line of its own, two blanks a level.
QByteArray write(const Value& value, Format format = Format::Compact);

struct ParseLimits {
    int maxDepth = 64;               // nested arrays and objects
    qint64 maxBytes = 16 * 1024 * 1024;
};

// A fault in a document: what and at which byte (0-based).
class ParseError : public std::runtime_error {
public:
    ParseError(const QString& what, qint64 offset);
    qint64 offset() const { return offset_; }
    const QString& message() const { return message_; }

private:
    QString message_;
    qint64 offset_;
};

// One JSON value in UTF-8 text, blanks around it allowed and nothing else. Duplicate names are kept in
// order. Raises ParseError.
Value parse(const QByteArray& utf8, const ParseLimits& limits = {});

} // namespace sys::json
