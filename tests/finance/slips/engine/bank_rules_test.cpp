/*
 * Checks the bank rules that turn a title into its own-number digit, the free field of its bar
 * code and the texts printed on the slip. The tests build a title with tituloFixture, change the
 * fields under test, then ask either the title itself or the helpers formatar and campoLivre,
 * which fetch the rule from regraBanco by bank code. The rules sit in one registry shared by the
 * tests, so a rule added for a test must be removed again. Some results depend on the current
 * year, so those tests keep a RelogioFixo alive while they evaluate the title.
 */
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/banks/tgb_banco399.h"
#include "finance/slips/engine/boleto_erro.h"
#include "frame/routines/conversion_error.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;
using slipstest::tituloFixture;

namespace {

// The fields follow the order of FormatarBoleto's output arguments. The table fills them by
// position, so reordering them would silently swap expected texts.
struct TextosBoleto {
    QString agencia, nossoNumero, carteira, especie, usoBanco;
};

// One bank's expected results. In row 237 the free field splits as 1234 (agency), 09 (carteira),
// 00012345678 (own number filled to 11), 0012345 (account filled to 7) and a closing 0, which
// makes 25 digits.
struct LinhaBanco {
    const char* codigo;
    // The digit is text because it need not be one numeral: bank 021 gives the pair 90, and the
    // rule of bank 237 can give P.
    QString nome, digito, campoLivre;
    // A placeholder in an expected text means the rule left that argument alone, as with CA for
    // bank 399 or UB for bank 748. An empty text means the rule overwrote the placeholder with
    // nothing.
    TextosBoleto textos; // FormatarBoleto from "AG", "NN", "CA", "ES", "UB"
};

// Each row worked out from the banks' tables by a separate calculation for the fixture title (clock in 2026).
const LinhaBanco kBancos[] = {
    {"707",
     u"DAYCOVAL"_s,
     u"7"_s,
     u"1234109012345600123456787"_s,
     {u"1234-5/7654321-8"_s, u"12345/109/0012345678-7"_s, u"109"_s, u"DM"_s, u""_s}},
    {"237",
     u"BRADESCO S.A."_s,
     u"8"_s,
     u"1234090001234567800123450"_s,
     {u"1234-5/7654321-8"_s, u"09/00012345678-8"_s, u"09"_s, u"DM"_s, u""_s}},
    {"001",
     u"Banco do Brasil SA"_s,
     u"9"_s,
     u"0001234567812340765432109"_s,
     {u"1234-5/07654321-8"_s, u"00012345678"_s, u"09"_s, u"DM"_s, u""_s}},
    {"004",
     u"BANCO DO NORDESTE"_s,
     u"7"_s,
     u"1234001234562345678709000"_s,
     {u"1234-5/7654321-8"_s, u"2345678-7"_s, u"09"_s, u"DM"_s, u""_s}},
    {"275",
     u"Banco Real S.A."_s,
     u"7"_s,
     u"1234001234560000012345678"_s,
     {u"1234/0012345-6"_s, u"000000012345678-7"_s, u"9"_s, u""_s, u""_s}},
    {"356",
     u"Banco Real ABN AMRO"_s,
     u"7"_s,
     u"1234001234570000012345678"_s,
     {u"1234/0012345-9"_s, u"2345678"_s, u"09"_s, u"DM"_s, u""_s}},
    {"033",
     u"Santander"_s,
     u"9"_s,
     u"9765432100001234567890109"_s,
     {u"1234/7654321"_s, u"000012345678-9"_s, u"109"_s, u"DM"_s, u""_s}},
    {"341",
     u"Banco Itaú S.A."_s,
     u"4"_s,
     u"1091234567841234123451000"_s,
     {u"1234/54321-8"_s, u"109/12345678-4"_s, u"109"_s, u"DM"_s, u""_s}},
    {"453",
     u"BANCO RURAL"_s,
     u"1"_s,
     u"0234021234567323456781000"_s,
     {u"1234 01.0012345-6"_s, u"2345678-1"_s, u"CV"_s, u"DM"_s, u"0000000000"_s}},
    {"422",
     u"Banco Safra"_s,
     u"9"_s,
     u"7012340001234581234567892"_s,
     {u"01234/07654321-8"_s, u"12345678-9"_s, u"09"_s, u"DM"_s, u""_s}},
    {"399",
     u"HSBC"_s,
     u"5"_s,
     u"0012345678512341234506001"_s,
     {u"1234/12345-06"_s, u"0012345678-5"_s, u"CA"_s, u""_s, u""_s}},
    {"479",
     u"Bank Boston"_s,
     u"9"_s,
     u"0076543210000001234567898"_s,
     {u"1234/7654321"_s, u"      12345678-9"_s, u"109"_s, u"DM"_s, u""_s}},
    {"409",
     u"UNIBANCO"_s,
     u"9"_s,
     u"0425031512345001234567892"_s,
     {u"1234-5/654321-8"_s, u"1/00123456789/2"_s, u"109"_s, u"DM"_s, u""_s}},
    {"347",
     u"SUDAMERIS"_s,
     u"6"_s,
     u"1234765432160000012345678"_s,
     {u"1234.7654321.6"_s, u"0000012345678"_s, u"10"_s, u"01"_s, u""_s}},
    {"653",
     u"Banco Indusval S. A. - Voiter"_s,
     u"2"_s,
     u"3000012345678001122330000"_s,
     {u"1234/007654321-8"_s, u"12345678"_s, u"109"_s, u"DM"_s, u""_s}},
    {"745",
     u"CITIBANK"_s,
     u"9"_s,
     u"3109000123456000123456789"_s,
     {u"1234/000123456"_s, u"0012345678-9"_s, u"CA"_s, u"DM"_s, u""_s}},
    {"748",
     u"SICREDI"_s,
     u"3"_s,
     u"1912345678312340754321105"_s,
     {u"1234.07.54321"_s, u"12/345678-3"_s, u"109"_s, u"DM"_s, u"UB"_s}},
    {"756",
     u"SICOOB"_s,
     u"0"_s,
     u"9123409654321823456780100"_s,
     {u"1234/6543218"_s, u"2345678"_s, u"9"_s, u"DM"_s, u""_s}},
    {"104",
     u"Caixa Econ. Federal"_s,
     u"9"_s,
     u"6543218000000000123456787"_s,
     {u"1234/654321-8"_s, u"00000000012345678-9"_s, u"10"_s, u"DM"_s, u""_s}},
    {"246",
     u"ABC do Brasil"_s,
     u"7"_s,
     u"1234109012345600123456787"_s,
     {u"01234/076543218"_s, u"12345/109/0012345678-7"_s, u"109"_s, u"DM"_s, u""_s}},
    {"212",
     u" Banco Original S/A"_s,
     u"7"_s,
     u"1234109012345600123456787"_s,
     {u"01234/076543218"_s, u"12345/109/0012345678-7"_s, u"109"_s, u"DM"_s, u""_s}},
    {"643",
     u"Banco Pine S/A"_s,
     u"7"_s,
     u"1234109012345600123456787"_s,
     {u"1234/7654321"_s, u"1234/109/00123456787"_s, u"109"_s, u"DM"_s, u""_s}},
    {"224",
     u"BANCO FIBRA"_s,
     u"7"_s,
     u"1234109012345600123456787"_s,
     {u"1234/0076543218"_s, u"1234/109/0012345678-7"_s, u"109"_s, u"DM"_s, u""_s}},
    {"021",
     u"BANESTES"_s,
     u"90"_s,
     u"1234567800000123456402158"_s,
     {u"1234/00007654321-8"_s, u"12345678-90"_s, u"09"_s, u"DM"_s, u""_s}},
    {"604",
     u"BANCO INDUSTRIAL DO BRASIL"_s,
     u"7"_s,
     u"1234109012345600123456787"_s,
     {u"12345/076543218"_s, u"12345/109/0012345678-7"_s, u"109"_s, u"DM"_s, u""_s}},
    {"329",
     u"QI SCD"_s,
     u"8"_s,
     u"1234090001234567800123450"_s,
     {u"1234/7654321-8"_s, u"00012345678-8"_s, u"109"_s, u"DM"_s, u"UB"_s}},
    {"457",
     u"UY3"_s,
     u"8"_s,
     u"1234090001234567800123450"_s,
     {u"1234-5/7654321-8"_s, u"09/00012345678-8"_s, u"09"_s, u"DM"_s, u""_s}},
    {"094",
     u"Banco FINAXIS"_s,
     u"6"_s,
     u"0000076543210012345678093"_s,
     {u"1234-5/7654321-8"_s, u"0012345678-6"_s, u"09"_s, u"DM"_s, u"UB"_s}},
    {"274",
     u"Banco BMP"_s,
     u"8"_s,
     u"1234090001234567800123450"_s,
     {u"1234-5/7654321-8"_s, u"09/00012345678-8"_s, u"09"_s, u"DM"_s, u""_s}},
};

// Runs the slip formatting of the title's bank and returns all five texts, including those the
// rule did not write.
TextosBoleto formatar(const TgbTitulo& t)
{
    // The arguments start with recognisable values because FormatarBoleto works on references.
    // Starting from empty strings would hide the difference between a text that was cleared and
    // one that was not touched.
    TextosBoleto x{u"AG"_s, u"NN"_s, u"CA"_s, u"ES"_s, u"UB"_s};
    // The two templates are the messages for a bank without a rule class and for a rule that does
    // not offer the operation; %s stands for the bank code.
    regraBanco(t.Cedente().ContaBancaria().Banco().Codigo(), OperacaoBanco::FormatarBoleto, u"sem classe %s"_s,
               u"sem operação %s"_s)
        ->FormatarBoleto(t, x.agencia, x.nossoNumero, x.carteira, x.especie, x.usoBanco);
    return x;
}

// Asks the rule directly, so the 25 digits can be compared without the rest of the bar code around
// them.
QString campoLivre(const TgbTitulo& t)
{
    return regraBanco(t.Cedente().ContaBancaria().Banco().Codigo(), OperacaoBanco::GetCampoLivreCodigoBarra, u"%s"_s,
                      u"%s"_s)
        ->GetCampoLivreCodigoBarra(t);
}

// Turns an expected failure into a comparable text. Only ErroBoleto is caught; any other exception
// leaves the helper and fails the test in the framework.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroBoleto& e) {
        return e.message();
    }
    // An ordinary return value, so a call that wrongly succeeds shows up as a readable mismatch
    // with the expected message.
    return u"(nothing raised)"_s;
}

// A rule class that offers none of the optional operations.
class RegraSemOperacoes : public RegraBanco {
public:
    // The lookup has to ask this before it uses an operation. The overrides below return empty
    // strings without raising, so the messages expected for bank 998 can only come from this
    // answer.
    bool Oferece(OperacaoBanco op) const override { return op == OperacaoBanco::GetNomeBanco; }
    QString GetNomeBanco() const override { return u"Banco de teste"_s; }
    QString GetCampoLivreCodigoBarra(const TgbTitulo&) const override { return {}; }
    QString CalcularDigitoNossoNumero(const TgbTitulo&) const override { return {}; }
};

} // namespace

TEST(BankRules, EveryRegisteredBankByItsTables)
{
    // Keeps the table valid in any year the tests run.
    slipstest::RelogioFixo relogio(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    for (const LinhaBanco& b : kBancos) {
        auto t = tituloFixture(QString::fromLatin1(b.codigo));
        // Adds the bank code to each failure in this pass of the loop, since the rows share the
        // same expectation lines.
        SCOPED_TRACE(b.codigo);
        EXPECT_EQ(t->Cedente().ContaBancaria().Banco().Nome(), b.nome);
        EXPECT_EQ(t->DigitoNossoNumero(), b.digito);
        EXPECT_EQ(campoLivre(*t), b.campoLivre);
        const TextosBoleto x = formatar(*t);
        EXPECT_EQ(x.agencia, b.textos.agencia);
        EXPECT_EQ(x.nossoNumero, b.textos.nossoNumero);
        EXPECT_EQ(x.carteira, b.textos.carteira);
        EXPECT_EQ(x.especie, b.textos.especie);
        EXPECT_EQ(x.usoBanco, b.textos.usoBanco);
    }
}

TEST(BankRules, RegistryHoldsTheTwentyNineInOrderAndASecondCallChangesNothing)
{
    const QStringList esperado = {
        u"TgbBanco707"_s, u"TgbBanco237"_s, u"TgbBanco001"_s, u"TgbBanco004"_s, u"TgbBanco275"_s, u"TgbBanco356"_s,
        u"TgbBanco033"_s, u"TgbBanco341"_s, u"TgbBanco453"_s, u"TgbBanco422"_s, u"TgbBanco399"_s, u"TgbBanco479"_s,
        u"TgbBanco409"_s, u"TgbBanco347"_s, u"TgbBanco653"_s, u"TgbBanco745"_s, u"TgbBanco748"_s, u"TgbBanco756"_s,
        u"TgbBanco104"_s, u"TgbBanco246"_s, u"TgbBanco212"_s, u"TgbBanco643"_s, u"TgbBanco224"_s, u"TgbBanco021"_s,
        u"TgbBanco604"_s, u"TgbBanco329"_s, u"TgbBanco457"_s, u"TgbBanco094"_s, u"TgbBanco274"_s};
    // Read before this test registers anything, so it shows the state the registry already has.
    // The names are the class names, TgbBanco plus the three-digit code, in registration order.
    EXPECT_EQ(regrasBancoRegistradas(), esperado);
    // Registering again must neither duplicate names nor move them.
    registrarRegrasBanco();
    EXPECT_EQ(regrasBancoRegistradas(), esperado);
}

TEST(BankRules, LookupMessages)
{
    // Bank 229 has no rule of its own. Through the digit and the bar code the message names bank
    // 237, while the bank's name reports 229, so the wording depends on the route taken.
    auto t229 = tituloFixture(u"229"_s);
    EXPECT_EQ(mensagemDe([&] { t229->DigitoNossoNumero(); }), u"Os boletos para o banco 237 não estão disponíveis"_s);
    EXPECT_EQ(mensagemDe([&] { t229->CodigoBarra(); }), u"Os boletos para o banco 237 não estão disponíveis"_s);
    EXPECT_EQ(mensagemDe([&] { t229->Cedente().ContaBancaria().Banco().Nome(); }), u"O banco 229 não está disponível"_s);
    TgbBanco banco;
    banco.setCodigo(u"999"_s);
    EXPECT_EQ(mensagemDe([&] { banco.Nome(); }), u"O banco 999 não está disponível"_s);

    // The factory builds a new rule object on each call. The name must be TgbBanco followed by the
    // code for the title of bank 998 to find it.
    registrarRegraBanco(u"TgbBanco998"_s, [] { return std::make_unique<RegraSemOperacoes>(); });
    auto t998 = tituloFixture(u"998"_s);
    EXPECT_EQ(t998->Cedente().ContaBancaria().Banco().Nome(), u"Banco de teste"_s);
    EXPECT_EQ(mensagemDe([&] { t998->DigitoNossoNumero(); }),
              u"O cálculo do dígito do nosso número para o banco 998 não está disponível"_s);
    EXPECT_EQ(mensagemDe([&] { t998->CodigoBarra(); }),
              u"A geração de código de barras para títulos do banco 998 não está disponível"_s);
    // Without this the count below would be 30, and the test of the registered list could fail
    // depending on the order in which tests run.
    removerRegraBanco(u"TgbBanco998"_s);
    EXPECT_EQ(regrasBancoRegistradas().size(), 29);
    // The failing title is left as it was.
    EXPECT_EQ(t229->NossoNumero, u"12345678"_s);
    EXPECT_EQ(t229->Cedente().ContaBancaria().Banco().Codigo(), u"229"_s);
}

TEST(BankRules, BankCodeAndDigit)
{
    // The code keeps the last three digits and fills with zeros on the left: 1237 becomes 237 and
    // 33 becomes 033. A value of only zeros counts as no code and has no digit. The digits fit
    // modulus 11 with weights 2, 3, 4 from the right: 237 gives 14 + 9 + 8 = 31, remainder 9,
    // digit 2. For 104 the sum 12 leaves 1, and 11 - 1 = 10 is written as 0.
    const struct {
        const char* entrada;
        const char* codigo;
        const char* digito;
    } casos[] = {{"", "", ""},       {"0", "", ""},         {"000", "", ""},
                 {"33", "033", "7"}, {"02100", "100", "7"}, {"1237", "237", "2"},
                 {"1", "001", "9"},  {"341", "341", "7"},   {"104", "104", "0"}};
    for (const auto& c : casos) {
        TgbBanco b;
        b.setCodigo(QString::fromLatin1(c.entrada));
        EXPECT_EQ(b.Codigo(), QString::fromLatin1(c.codigo)) << c.entrada;
        EXPECT_EQ(b.Digito(), QString::fromLatin1(c.digito)) << c.entrada;
    }
    // The loop uses a new object per case, so only this one shows that an empty input erases a
    // code set earlier.
    TgbBanco b;
    b.setCodigo(u"341"_s);
    b.setCodigo(u""_s);
    EXPECT_EQ(b.Codigo(), QString());
}

TEST(BankRules, PublishedFreeFieldsAndOwnNumberDigits)
{
    auto itau = tituloFixture(u"341"_s);
    itau->Cedente().ContaBancaria().CodigoAgencia = u"0810"_s;
    itau->Cedente().ContaBancaria().NumeroConta = u"53678"_s;
    itau->Carteira = u"175"_s;
    // The first field splits as 175, 12345678, own-number digit 4, agency 0810, account 53678,
    // digit 9 and 000. The 9 is modulus 10 over agency and account: the weighted digits add up to
    // 31, and 40 - 31 = 9. Shorter numbers are filled to eight digits, so 258281 appears as
    // 00258281.
    const struct {
        const char* nossoNumero;
        const char* digito;
        const char* campo;
    } itauCasos[] = {{"12345678", "4", "1751234567840810536789000"},
                     {"258281", "7", "1750025828170810536789000"},
                     {"34230", "5", "1750003423050810536789000"}};
    for (const auto& c : itauCasos) {
        itau->NossoNumero = QString::fromLatin1(c.nossoNumero);
        EXPECT_EQ(itau->DigitoNossoNumero(), QString::fromLatin1(c.digito)) << c.nossoNumero;
        EXPECT_EQ(campoLivre(*itau), QString::fromLatin1(c.campo)) << c.nossoNumero;
    }
    // Agency, account, carteira and number all change here, because the same title still carries
    // the values of the cases above.
    itau->Cedente().ContaBancaria().CodigoAgencia = u"1248"_s;
    itau->Cedente().ContaBancaria().NumeroConta = u"02124"_s;
    itau->Carteira = u"109"_s;
    itau->NossoNumero = u"10152"_s;
    EXPECT_EQ(campoLivre(*itau), u"1090001015271248021246000"_s);

    auto santander = tituloFixture(u"033"_s);
    santander->Cedente().CodigoCedente = u"1899775"_s;
    santander->Carteira = u"102"_s;
    santander->NossoNumero = u"90000267"_s;
    // Splits as 9, 1899775, the number filled to 12 digits plus its digit 0, a fixed-looking 0 and
    // carteira 102. The digit comes from 14 + 18 + 8 + 81 = 121, which 11 divides evenly, so it is
    // 0.
    EXPECT_EQ(campoLivre(*santander), u"9189977500009000026700102"_s);
    santander->NossoNumero = u"90002720"_s;
    EXPECT_EQ(campoLivre(*santander), u"9189977500009000272070102"_s);

    auto caixa = tituloFixture(u"104"_s);
    caixa->Cedente().CodigoCedente = u"290274"_s;
    caixa->Cedente().DigitoCodigoCedente = u"5"_s;
    caixa->NossoNumero = u"24900000000000132"_s;
    // The 17-digit number is taken apart: after 290274 and 5 come its digits 3 to 5 (900), its
    // first digit 2, digits 6 to 8 (000), its second digit 4 and the last nine (000000132). The
    // final 2 is a check digit.
    EXPECT_EQ(campoLivre(*caixa), u"2902745900200040000001322"_s);
    caixa->Cedente().CodigoCedente = u"123456"_s;
    caixa->Cedente().DigitoCodigoCedente = u"7"_s;
    // Only the start is compared: beneficiary code and its digit must lead the field.
    EXPECT_TRUE(campoLivre(*caixa).startsWith(u"1234567"_s));
}

// The variants of the tables, each worked out separately for the fixture with one field changed.
TEST(BankRules, VariantsOfTheTables)
{
    slipstest::RelogioFixo relogio(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    const struct {
        const char* nome;
        const char* banco;
        // Applied to a newly built title for each case, so a change cannot reach the next one.
        std::function<void(TgbTitulo&)> muda;
        // Null skips this check. The 021 case skips it because its point lies in the two digits
        // that end the free field: modulus 10 gives 5, modulus 11 over the result then leaves
        // remainder 1, so the first digit is raised to 6 and the second becomes 8.
        const char* digito;
        // Null skips this check too. With the seven-digit agreement of bank 001 the field is six
        // zeros, the own number filled to 17 digits and 09; the agreement itself does not appear.
        const char* campo;
    } casos[] = {
        {"Bradesco rule remainder 1", "237",
         [](TgbTitulo& t) {
             t.Carteira = "09";
             // Modulus 11 over carteira and number, with weights 2 to 7 repeating from the right:
             // the 9 of the carteira adds 63 and the 2 adds 4. The sum 67 leaves 1, which is
             // written as P because 11 - 1 has two digits.
             t.NossoNumero = "00000000002";
         },
         "P", nullptr},
        {"Bradesco rule remainder 0", "237",
         [](TgbTitulo& t) {
             t.Carteira = "09";
             // 63 + 14 = 77 leaves 0, and the digit is 0 rather than 11.
             t.NossoNumero = "00000000007";
         },
         "0", nullptr},
        {"Bradesco rule remainder 10", "237",
         [](TgbTitulo& t) {
             t.Carteira = "09";
             // 63 + 2 = 65 leaves 10, so the digit is 11 - 10 = 1.
             t.NossoNumero = "00000000001";
         },
         "1", nullptr},
        {"001 agreement of 7", "001", [](TgbTitulo& t) { t.Cedente().CodigoConvenio = "1234567"; }, "9",
         "0000000000000001234567809"},
        {"033 own number of 7", "033", [](TgbTitulo& t) { t.NossoNumero = "1234567"; }, "9",
         "9765432100000123456790109"},
        {"021 first digit raised", "021", [](TgbTitulo& t) { t.NossoNumero = "00000003"; }, nullptr,
         "0000000300000123456402168"},
        {"756 empty instalment", "756", [](TgbTitulo& t) { t.Parcela.clear(); }, "0", "9123409654321823456780000"},
        {"399 unregistered", "399", [](TgbTitulo& t) { t.CobrancaRegistrada = 0; }, "9", "7654321000000001234507452"},
        {"399 correspondent 637", "399",
         [](TgbTitulo& t) {
             t.Cedente().ContaBancaria().BancoCorrespondente = "637";
             // The account is one digit longer than in the table row, so 1234566 follows the
             // agency where the row has 1234506.
             t.Cedente().ContaBancaria().NumeroConta = "123456";
         },
         "5", "0012345678512341234566001"},
        {"748 beneficiary 00000", "748", [](TgbTitulo& t) { t.Cedente().CodigoCedente = "00000"; }, "1",
         "1912345678112340712345106"},
        {"237 no correspondent", "237", [](TgbTitulo& t) { t.Carteira = "09"; }, "8", "1234090001234567800123450"},
        {"237 correspondent 320", "237",
         [](TgbTitulo& t) {
             t.Carteira = "09";
             t.Cedente().ContaBancaria().BancoCorrespondente = "320";
             // Only the own-number digit moves, from 8 to 3; the free field equals that of the
             // case without a correspondent.
             t.Cedente().ContaBancaria().CodigoAgenciaCorrespondente = "34";
         },
         "3", "1234090001234567800123450"},
        {"237 correspondent 229", "237",
         [](TgbTitulo& t) {
             t.Carteira = "09";
             // The account part becomes 7654321 instead of 0012345, while the digit stays 8.
             t.Cedente().ContaBancaria().BancoCorrespondente = "229";
         },
         "8", "1234090001234567876543210"},
        {"237 correspondent 707", "237",
         [](TgbTitulo& t) {
             t.Carteira = "09";
             t.Cedente().ContaBancaria().BancoCorrespondente = "707";
         },
         "8", "1234090001234567876543210"},
        {"237 correspondent 422 in 2026", "237",
         [](TgbTitulo& t) {
             t.Carteira = "09";
             // The number becomes 26 (year), 12345678 and 9, the digit bank 422 itself gives that
             // number. Over 09 and these 11 digits the weighted sum is 279, remainder 4, digit 7.
             t.Cedente().ContaBancaria().BancoCorrespondente = "422";
         },
         "7", "1234092612345678900123450"},
    };
    for (const auto& c : casos) {
        auto t = tituloFixture(QString::fromLatin1(c.banco));
        c.muda(*t);
        if (c.digito)
            EXPECT_EQ(t->DigitoNossoNumero(), QString::fromLatin1(c.digito)) << c.nome;
        if (c.campo)
            EXPECT_EQ(campoLivre(*t), QString::fromLatin1(c.campo)) << c.nome;
    }

    // The same 422 correspondent title a year earlier.
    slipstest::RelogioFixo outroAno(QDateTime(QDate(2025, 12, 31), QTime(23, 0)));
    auto t = tituloFixture(u"237"_s);
    t->Carteira = u"09"_s;
    t->Cedente().ContaBancaria().BancoCorrespondente = u"422"_s;
    // With 25 instead of 26 the weighted sum drops from 279 to 274, remainder 10, digit 1. The
    // title is the same, so the result hangs on the clock alone.
    EXPECT_EQ(t->DigitoNossoNumero(), u"1"_s);
    EXPECT_EQ(campoLivre(*t), u"1234092512345678900123450"_s);
}

TEST(BankRules, NonDigitFieldsRaiseTheConversionError)
{
    auto t = tituloFixture(u"341"_s);
    // A letter must stop the calculation rather than be skipped or read as zero. The error is a
    // conversion error, not the ErroBoleto of the lookups.
    t->NossoNumero = u"12A"_s;
    EXPECT_THROW(t->DigitoNossoNumero(), frame::ConversionError);
}

TEST(BankRules, JulianDateOfBank399)
{
    // Day of the year followed by the last digit of the year: 31 + 28 + 15 = 74 and 5 give 745. A
    // leap year reaches 366, hence 3664, and a null date gives 0.
    EXPECT_EQ(TgbBanco399::DataJuliano(QDate(2025, 3, 15)), 745);
    EXPECT_EQ(TgbBanco399::DataJuliano(QDate(2024, 12, 31)), 3664);
    EXPECT_EQ(TgbBanco399::DataJuliano(QDate()), 0);
}

TEST(BankRules, SlipTextEdgeCases)
{
    slipstest::RelogioFixo relogio(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    auto safra = tituloFixture(u"237"_s);
    safra->Carteira = u"09"_s;
    safra->Cedente().ContaBancaria().BancoCorrespondente = u"422"_s;
    // Bank 237 does the formatting; the correspondent 422 only selects its variant.
    const TextosBoleto s = formatar(*safra);
    EXPECT_EQ(s.usoBanco, u"CIP130"_s);
    EXPECT_EQ(s.nossoNumero, u"09/2612345678"
                             "9-7"_s); // the year, [8], the variant digit over the number, DV
    EXPECT_EQ(s.carteira, u"09"_s);

    auto hsbc = tituloFixture(u"399"_s);
    // An unregistered title leaves four of the texts untouched and clears only the species.
    hsbc->CobrancaRegistrada = 0;
    const TextosBoleto h = formatar(*hsbc);
    EXPECT_EQ(h.agencia, u"AG"_s);
    EXPECT_EQ(h.nossoNumero, u"NN"_s);
    EXPECT_EQ(h.carteira, u"CA"_s);
    EXPECT_EQ(h.especie, QString());
    EXPECT_EQ(h.usoBanco, u"UB"_s);

    auto citi = tituloFixture(u"745"_s);
    // This species has no text in the rule of bank 745, so the placeholder survives, unlike the
    // DMI expected below.
    citi->EspecieDocumento = edRecibo;
    const TextosBoleto c = formatar(*citi);
    EXPECT_EQ(c.especie, u"ES"_s);
    EXPECT_EQ(c.carteira, u"CA"_s);
    citi->EspecieDocumento = edDuplicataMercantialIndicacao;
    EXPECT_EQ(formatar(*citi).especie, u"DMI"_s);

    auto boston = tituloFixture(u"479"_s);
    boston->NossoNumero = u"123"_s;
    // The number is set right-aligned in 14 columns with spaces, not zeros: 11 spaces and 123. The
    // digit follows from 6 + 6 + 4 = 16, remainder 5, so 6.
    EXPECT_EQ(formatar(*boston).nossoNumero, QString(11, u' ') + u"123-6"_s);

    auto brasil = tituloFixture(u"001"_s);
    // The digit is printed only on request; the table row for this bank shows the same number
    // without it.
    brasil->Cedente().ContaBancaria().ImprimirDigitoBoleto = 1;
    EXPECT_EQ(formatar(*brasil).nossoNumero, u"00012345678-9"_s);
    brasil->Cedente().CodigoConvenio = u"1234567"_s;
    brasil->Cedente().ContaBancaria().ImprimirDigitoBoleto = 0;
    // A seven-digit agreement widens the number from 11 to 17 digits.
    EXPECT_EQ(formatar(*brasil).nossoNumero, u"00000000012345678"_s);

    // Bank 237 with its alternative own-number rule and a bank-use text.
    auto bradesco = tituloFixture(u"237"_s);
    bradesco->Cedente().ContaBancaria().NossoNumeroRegraPadrao = 1;
    bradesco->Cedente().ContaBancaria().UsoBanco = u"8"_s;
    const TextosBoleto b = formatar(*bradesco);
    // The number is cut to its last seven digits, after carteira and agency. The digit is taken
    // from the title, so this line checks the layout and not the digit's value.
    EXPECT_EQ(b.nossoNumero, u"109/1234/2345678-"_s + bradesco->DigitoNossoNumero());
    EXPECT_EQ(b.carteira, u"109"_s);
    // The bank-use text is filled with zeros to seven places.
    EXPECT_EQ(b.usoBanco, u"0000008"_s);
}
