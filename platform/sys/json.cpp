#include "platform/sys/json.h"
#include <QStringDecoder>
#include <QtGlobal>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sys::json {

namespace {

// RFC 8259 number grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
qsizetype numberLength(const char* p, qsizetype n)
{
    // Measures the longest number at the start of the bytes and returns 0 when there is none or
    // when a part begun is incomplete, as in "1." or "1e". What follows the number is left to the
    // caller: "-0.5," gives 4.
    qsizetype i = 0;
    const auto digit = [&](qsizetype at) { return at < n && p[at] >= '0' && p[at] <= '9'; };
    if (i < n && p[i] == '-')
        ++i;
    if (!digit(i))
        return 0;
    // Nothing may follow a leading 0 in the integer part, so "012" measures 1. Value::number then
    // refuses it because 1 is not 3, and the parser stops at the "1" as stray text.
    if (p[i] == '0')
        ++i;
    else
        while (digit(i))
            ++i;
    if (i < n && p[i] == '.') {
        ++i;
        if (!digit(i))
            return 0;
        while (digit(i))
            ++i;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-'))
            ++i;
        if (!digit(i))
            return 0;
        while (digit(i))
            ++i;
    }
    return i;
}

void writeString(QByteArray& out, const QString& text)
{
    out += '"';
    // Working on UTF-8 bytes is enough, because the bytes of a multi-byte character are all 0x80
    // or above and cannot be mistaken for a quote, a backslash or a control character.
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned copy prevents that.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeValue(QByteArray& out, const Value& v, bool indented, int level)
{
    // The level passed in is that of the value itself: its children go one level deeper and its
    // closing bracket returns to its own level.
    const auto newline = [&](int depth) {
        if (indented) {
            out += '\n';
            out += QByteArray(depth * 2, ' ');
        }
    };
    switch (v.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += v.toBool() ? "true" : "false"; break;
    // The text was checked against the number grammar when the value was made, so it is plain
    // ASCII and goes out unchanged.
    case Value::Type::Number: out += v.text().toLatin1(); break;
    case Value::Type::String: writeString(out, v.text()); break;
    case Value::Type::Array:
    case Value::Type::Object: {
        const bool object = v.isObject();
        out += object ? '{' : '[';
        for (int i = 0; i < v.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(level + 1);
            if (object) {
                writeString(out, v.nameAt(i));
                out += indented ? ": " : ":";
            }
            writeValue(out, v.at(i), indented, level + 1);
        }
        // An empty array or object stays "[]" or "{}" on one line, even when indented.
        if (v.size() > 0)
            newline(level);
        out += object ? '}' : ']';
        break;
    }
    }
}

// Recursive descent parser with one shared position, i_. Each parsing method starts with i_ on the
// first byte of its item and leaves it just past the last one, and fail reports i_ as the place of
// the fault. The bytes are not copied, so the array given to the constructor must outlive the
// parser.
class Parser {
public:
    Parser(const QByteArray& text, const ParseLimits& limits) : p_(text.constData()), n_(text.size()), limits_(limits)
    {
    }

    Value document()
    {
        // The size is checked before any byte is read, so an oversized document costs no parsing.
        if (n_ > limits_.maxBytes)
            throw ParseError(QStringLiteral("documento maior que o limite de %1 bytes").arg(limits_.maxBytes), 0);
        skipBlanks();
        Value v = value(0);
        skipBlanks();
        if (i_ != n_)
            fail(QStringLiteral("texto depois do fim do documento"));
        return v;
    }

private:
    [[noreturn]] void fail(const QString& what) const { throw ParseError(what, i_); }

    void skipBlanks()
    {
        while (i_ < n_ && (p_[i_] == ' ' || p_[i_] == '\t' || p_[i_] == '\n' || p_[i_] == '\r'))
            ++i_;
    }

    bool literal(const char* word)
    {
        // The position moves only on a match, so several words can be tried in turn. The end of
        // the word is not checked here: "truex" matches "true", and the caller then fails on the
        // "x".
        const qsizetype len = qsizetype(std::strlen(word));
        if (n_ - i_ >= len && std::memcmp(p_ + i_, word, size_t(len)) == 0) {
            i_ += len;
            return true;
        }
        return false;
    }

    Value value(int depth)
    {
        if (i_ >= n_)
            fail(QStringLiteral("fim inesperado do documento"));
        const char c = p_[i_];
        if (c == '{' || c == '[') {
            // The depth is the number of arrays and objects already open around this one. With a
            // limit of 64 the 65th nested level is refused, which also bounds the recursion of
            // value, object and array.
            if (depth >= limits_.maxDepth)
                fail(QStringLiteral("documento com mais de %1 níveis").arg(limits_.maxDepth));
            return c == '{' ? object(depth + 1) : array(depth + 1);
        }
        if (c == '"')
            return Value::string(string());
        if (literal("true"))
            return Value::boolean(true);
        if (literal("false"))
            return Value::boolean(false);
        if (literal("null"))
            return Value();
        const qsizetype len = numberLength(p_ + i_, n_ - i_);
        if (len == 0)
            fail(QStringLiteral("valor inválido"));
        Value v = Value::number(QString::fromLatin1(p_ + i_, len));
        i_ += len;
        return v;
    }

    Value object(int depth)
    {
        Value v = Value::object();
        ++i_;
        skipBlanks();
        // The empty object is handled before the loop because the loop requires a name on each
        // pass. That is also why a comma right before "}" is refused.
        if (i_ < n_ && p_[i_] == '}') {
            ++i_;
            return v;
        }
        for (;;) {
            skipBlanks();
            if (i_ >= n_ || p_[i_] != '"')
                fail(QStringLiteral("nome de membro esperado"));
            const QString name = string();
            skipBlanks();
            if (i_ >= n_ || p_[i_] != ':')
                fail(QStringLiteral("\":\" esperado"));
            ++i_;
            skipBlanks();
            // Using appendMember rather than insert keeps repeated names, and it avoids a search
            // through the earlier names for each member.
            v.appendMember(name, value(depth));
            skipBlanks();
            if (i_ < n_ && p_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < n_ && p_[i_] == '}') {
                ++i_;
                return v;
            }
            fail(QStringLiteral("\",\" ou \"}\" esperado"));
        }
    }

    Value array(int depth)
    {
        Value v = Value::array();
        ++i_;
        skipBlanks();
        if (i_ < n_ && p_[i_] == ']') {
            ++i_;
            return v;
        }
        for (;;) {
            skipBlanks();
            // After a comma an element is required: in "[1,]" value meets the "]" and fails.
            v.append(value(depth));
            skipBlanks();
            if (i_ < n_ && p_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < n_ && p_[i_] == ']') {
                ++i_;
                return v;
            }
            fail(QStringLiteral("\",\" ou \"]\" esperado"));
        }
    }

    unsigned hex4()
    {
        // This test covers all four digits, so the loop can read without checking the end again.
        if (n_ - i_ < 4)
            fail(QStringLiteral("escape \\u incompleto"));
        unsigned value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = p_[i_++];
            // Each digit shifts the earlier ones up by four bits: "00e9" goes through 0, 0 and 0xE
            // to 0xE9.
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                fail(QStringLiteral("escape \\u inválido"));
        }
        return value;
    }

    QString string()
    {
        // The position of the opening quote is kept so that a missing closing quote or invalid
        // UTF-8 is reported there and not at the end of the text.
        const qsizetype start = i_;
        ++i_; // the quote
        // Bytes are gathered first and decoded together at the end, since a multi-byte character
        // is spread over several passes of the loop. Escapes are added as UTF-8 to match.
        QByteArray bytes;
        for (;;) {
            if (i_ >= n_) {
                i_ = start;
                fail(QStringLiteral("texto sem aspas de fechamento"));
            }
            const char c = p_[i_];
            if (c == '"') {
                ++i_;
                break;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                fail(QStringLiteral("caractere de controle dentro de um texto"));
            if (c != '\\') {
                bytes += c;
                ++i_;
                continue;
            }
            ++i_;
            if (i_ >= n_)
                fail(QStringLiteral("escape incompleto"));
            const char e = p_[i_++];
            switch (e) {
            case '"': bytes += '"'; break;
            case '\\': bytes += '\\'; break;
            case '/': bytes += '/'; break;
            case 'b': bytes += '\b'; break;
            case 'f': bytes += '\f'; break;
            case 'n': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'u': {
                char32_t code = hex4();
                // A character above U+FFFF is written as two escapes, high half first. For D83D
                // and DE00 the sum below is 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its
                // partner is an error.
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!literal("\\u"))
                        fail(QStringLiteral("par substituto incompleto"));
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail(QStringLiteral("par substituto inválido"));
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail(QStringLiteral("par substituto inválido"));
                }
                bytes += QString::fromUcs4(&code, 1).toUtf8();
                break;
            }
            default: fail(QStringLiteral("escape inválido"));
            }
        }
        // Stateless makes a sequence cut off at the end count as an error instead of being held
        // back for a further call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        if (decoder.hasError()) {
            i_ = start;
            fail(QStringLiteral("texto que não é UTF-8"));
        }
        return text;
    }

    const char* p_;
    qsizetype n_;
    qsizetype i_ = 0;
    ParseLimits limits_;
};

} // namespace

Value Value::boolean(bool value)
{
    Value v;
    v.type_ = Type::Bool;
    v.bool_ = value;
    return v;
}

Value Value::number(const QString& text)
{
    // The grammar must cover the whole text: "12 " measures 2 of 3 and is refused. Empty text
    // needs its own test because its measured length 0 equals its size.
    const QByteArray latin = text.toLatin1();
    if (text.isEmpty() || numberLength(latin.constData(), latin.size()) != latin.size()
        || QString::fromLatin1(latin) != text)
        throw std::invalid_argument("not a JSON number: " + text.toStdString());
    Value v;
    v.type_ = Type::Number;
    v.text_ = text;
    return v;
}

Value Value::number(qint64 value) { return number(QString::number(value)); }

Value Value::number(double value)
{
    // These have no JSON form, and to_chars would write words such as "nan" or "inf".
    if (!std::isfinite(value))
        throw std::invalid_argument("JSON has no NaN or infinity");
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // which fits well within 32 bytes. It adds no terminating zero, so the length comes from
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return number(QString::fromLatin1(buffer, result.ptr - buffer));
}

Value Value::string(const QString& value)
{
    Value v;
    v.type_ = Type::String;
    v.text_ = value;
    return v;
}

Value Value::array()
{
    Value v;
    v.type_ = Type::Array;
    return v;
}

Value Value::object()
{
    Value v;
    v.type_ = Type::Object;
    return v;
}

// Conversion can round: 9007199254740993 gives 9007199254740992, while text() still holds every
// digit.
double Value::toDouble() const { return type_ == Type::Number ? text_.toDouble() : 0.0; }

Value& Value::append(Value value)
{
    if (type_ != Type::Array)
        throw std::logic_error("JSON append on a value that is not an array");
    // The reference returned points into items_ and may dangle after the next append to the same
    // value.
    items_.push_back(std::move(value));
    return items_.back();
}

Value& Value::insert(const QString& name, Value value)
{
    if (type_ != Type::Object)
        throw std::logic_error("JSON insert on a value that is not an object");
    // The search is linear, and with repeated names only the first one gets the new value.
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            items_[i] = std::move(value);
            return items_[i];
        }
    return appendMember(name, std::move(value));
}

Value& Value::appendMember(const QString& name, Value value)
{
    if (type_ != Type::Object)
        throw std::logic_error("JSON insert on a value that is not an object");
    // Both lists must grow together, as a member's name and value share the same index.
    names_.push_back(name);
    items_.push_back(std::move(value));
    return items_.back();
}

const Value* Value::find(const QString& name) const
{
    if (type_ != Type::Object)
        return nullptr;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return &items_[i];
    return nullptr;
}

bool Value::operator==(const Value& other) const
{
    // Numbers are compared as text, so "1.0" and "1" differ, and objects with the same members in
    // another order are unequal.
    return type_ == other.type_ && bool_ == other.bool_ && text_ == other.text_ && names_ == other.names_
           && items_ == other.items_;
}

QByteArray write(const Value& value, Format format)
{
    QByteArray out;
    writeValue(out, value, format == Format::Indented, 0);
    return out;
}

ParseError::ParseError(const QString& what, qint64 offset)
    : std::runtime_error(QStringLiteral("JSON inválido: %1 (posição %2)").arg(what).arg(offset).toStdString()),
      message_(QStringLiteral("JSON inválido: %1 (posição %2)").arg(what).arg(offset)), offset_(offset)
{
}

// The parser lives only for this call, and the Value returned owns its strings, so the input bytes
// may be released afterwards.
Value parse(const QByteArray& utf8, const ParseLimits& limits) { return Parser(utf8, limits).document(); }

} // namespace sys::json
