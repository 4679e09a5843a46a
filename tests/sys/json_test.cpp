// Ordered JSON: member order and number texts through a read and a write, the writers, and what the
// parser refuses.
#include "platform/sys/json.h"
#include <gtest/gtest.h>

using sys::json::Value;

TEST(Json, MembersKeepTheirOrderAndNumbersTheirTextThroughReadAndWrite)
{
    const QByteArray text = R"({"zeta":1,"alfa":[1.50,-0,2e10,1E-3],"meio":{"b":true,"a":null},"texto":"ç\"\\\n\t/"})";
    const Value v = sys::json::parse(text);
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v.nameAt(0), QStringLiteral("zeta"));
    EXPECT_EQ(v.nameAt(1), QStringLiteral("alfa"));
    // The number keeps its text: going through a double would turn 1.50 into 1.5.
    EXPECT_EQ(v.at(1).at(0).text(), QStringLiteral("1.50"));
    EXPECT_EQ(v.at(1).at(2).text(), QStringLiteral("2e10"));
    EXPECT_DOUBLE_EQ(v.at(1).at(3).toDouble(), 0.001);
    EXPECT_EQ(v.find(QStringLiteral("meio"))->nameAt(0), QStringLiteral("b"));
    EXPECT_EQ(v.find(QStringLiteral("texto"))->text(), QStringLiteral("ç\"\\\n\t/"));
    // The compact writer must give back the input byte for byte, so it leaves the slash and the ç
    // unescaped.
    EXPECT_EQ(sys::json::write(v),
              QByteArray(R"({"zeta":1,"alfa":[1.50,-0,2e10,1E-3],"meio":{"b":true,"a":null},"texto":"ç\"\\\n\t/"})"));
    EXPECT_EQ(sys::json::parse(sys::json::write(v, sys::json::Format::Indented)), v);
}

TEST(Json, IndentedWriterPutsEachMemberOnALine)
{
    Value v = Value::object();
    v.insert(QStringLiteral("b"), Value::number(qint64(2)));
    // insert() returns a reference to the value inside v, so the append below changes v itself.
    // The reference is last used before the next insert.
    Value& lista = v.insert(QStringLiteral("a"), Value::array());
    lista.append(Value::string(QStringLiteral("x")));
    v.insert(QStringLiteral("vazio"), Value::object());
    v.insert(QStringLiteral("b"), Value::boolean(false)); // replaced in its place
    EXPECT_EQ(sys::json::write(v, sys::json::Format::Indented),
              QByteArray("{\n  \"b\": false,\n  \"a\": [\n    \"x\"\n  ],\n  \"vazio\": {}\n}"));
}

TEST(Json, EscapesAndSurrogatePairs)
{
    // The two escapes d83d and de00 are one surrogate pair: 10000 + (3D << 10) + 200 in
    // hexadecimal gives 1F600, a single character.
    EXPECT_EQ(sys::json::parse(R"("\u00e7\ud83d\ude00\u0041")").text(), QStringLiteral("ç😀A"));
    // The literal is split because \x takes as many hex digits as follow: "\x01b" would be read as
    // one character.
    EXPECT_EQ(sys::json::write(Value::string(QStringLiteral("a\x01" "b"))), QByteArray("\"a\\u0001b\""));
    EXPECT_EQ(sys::json::write(Value::number(0.1)), QByteArray("0.1"));
    EXPECT_THROW(Value::number(QStringLiteral("01")), std::invalid_argument);
    EXPECT_THROW(Value::number(QStringLiteral("1.")), std::invalid_argument);
}

TEST(Json, RefusesWhatIsNotOneJsonValue)
{
    // Each case pairs a text with the zero-based offset the error must report. In {"a" 1} the
    // missing colon is noticed at the 1, offset 5. An unfinished string or word is reported where
    // it begins, at 0, and a lone surrogate just after its escape, at 7.
    const std::vector<std::pair<QByteArray, qint64>> casos{
        {"", 0},           {"{", 1},          {"{\"a\" 1}", 5},   {"[1,]", 3},      {"01", 1},
        {"{} {}", 3},      {"\"abc", 0},      {"\"\\x\"", 3},     {"\"\\ud800\"", 7}, {"tru", 0},
        {"\"a\tb\"", 2},   {"{'a':1}", 1},    {"\"\xff\"", 0},    {"[1 2]", 3},     {"-", 0},
    };
    for (const auto& [texto, posicao] : casos) {
        try {
            sys::json::parse(texto);
            ADD_FAILURE() << "accepted " << texto.constData();
        } catch (const sys::json::ParseError& e) {
            EXPECT_EQ(e.offset(), posicao) << texto.constData() << ": " << e.what();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("JSON inválido: ")));
        }
    }
}

TEST(Json, DepthAndSizeLimits)
{
    // Without explicit limits, 64 nested arrays are accepted and 65 are refused.
    const QByteArray fundo = QByteArray(64, '[') + QByteArray(64, ']');
    EXPECT_NO_THROW(sys::json::parse(fundo));
    EXPECT_THROW(sys::json::parse(QByteArray(65, '[') + QByteArray(65, ']')), sys::json::ParseError);
    // A deep document is refused before it can exhaust the stack.
    EXPECT_THROW(sys::json::parse(QByteArray(200000, '[')), sys::json::ParseError);
    // The limits are depth, then size. This text is 7 bytes long against 5 allowed, though its
    // depth of 1 is within 64.
    EXPECT_THROW(sys::json::parse("[1,2,3]", {64, 5}), sys::json::ParseError);
    // Here the size fits, 5 bytes of 100, but two nested arrays exceed the depth of 1.
    EXPECT_THROW(sys::json::parse("[[1]]", {1, 100}), sys::json::ParseError);
}
