/*
 * Checks the way from a title to its 44-digit code, the typed line and the bar picture, and back
 * from the line to the code. CodigoBarra reads the title's fields, with the bank code choosing the
 * rules, and returns an object whose Codigo feeds LinhaDigitavel, PadraoBarras and Imagem.
 * Published slips fix exact results for three banks, while a loop over the registered rules checks
 * only form and validity for the rest. The remaining tests cover the due-date factor, the amount,
 * the general digit and the titles that must be refused.
 */
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/codigo_barras.h"
#include "frame/routines/check_digits.h"
#include "frame/routines/conversion_error.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include <QImage>
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;
using slipstest::tituloFixture;

TEST(CodigoBarras, DueDateFactor)
{
    // The factor is the number of days since 1997-10-07, which is "0000" itself. It reaches 9999
    // on 2025-02-21 and starts again at 1000 the next day, so 2029-05-20, 1548 days after that
    // restart, gives 2548.
    const struct {
        QDate data;
        const char* fator;
    } casos[] = {{QDate(2000, 7, 3), "1000"},  {QDate(2025, 2, 21), "9999"}, {QDate(2025, 2, 22), "1000"},
                 {QDate(2025, 2, 23), "1001"}, {QDate(2029, 5, 20), "2548"}, {QDate(1997, 10, 7), "0000"},
                 {QDate(2009, 8, 14), "4329"}};
    for (const auto& c : casos)
        EXPECT_EQ(FatorVencimento(c.data), QString::fromLatin1(c.fator)) << c.data.toString(Qt::ISODate).toStdString();
    // One minute before midnight still counts as the same day: the time plays no part in the
    // factor.
    EXPECT_EQ(FatorVencimento(QDateTime(QDate(2025, 2, 22), QTime(23, 59))), u"1000"_s);
    // Before the base date the factor is negative and no code can be made of it.
    EXPECT_TRUE(FatorVencimento(QDate(1997, 10, 6)).startsWith(u'-'));
    // An invalid date comes out negative too and does not throw here; the exception comes later,
    // when CodigoBarra tries to build a code with it.
    EXPECT_TRUE(FatorVencimento(QDate()).startsWith(u'-'));
}

namespace {

// One published slip. The function sets just the fields in which the slip differs from the fixture
// title, and the loop sets due date and amount.
struct Publicado {
    const char* banco;
    std::function<void(TgbTitulo&)> preenche;
    QDate vencimento;
    const char* valor;
    const char* codigo;
    const char* linha;
};

// Shared by the two slips that differ only in own number, due date and amount.
void itau0810(TgbTitulo& t, const char* nossoNumero)
{
    t.Cedente().ContaBancaria().CodigoAgencia = "0810";
    t.Cedente().ContaBancaria().NumeroConta = "53678";
    t.Carteira = "175";
    t.NossoNumero = QString::fromLatin1(nossoNumero);
}

} // namespace

TEST(CodigoBarras, PublishedSlips)
{
    const Publicado casos[] = {
        {"341", [](TgbTitulo& t) { itau0810(t, "12345678"); }, QDate(2009, 8, 14), "0",
         "34191432900000000001751234567840810536789000", "34191.75124 34567.840813 05367.890000 1 43290000000000"},
        {"341", [](TgbTitulo& t) { itau0810(t, "258281"); }, QDate(2008, 2, 2), "135",
         "34191377000000135001750025828170810536789000", "34191.75009 25828.170818 05367.890000 1 37700000013500"},
        {"341",
         [](TgbTitulo& t) {
             // The expected code shows the padding: 6757.87 becomes 0000675787, and own number
             // 10152 becomes 00010152 behind portfolio 109.
             t.Cedente().ContaBancaria().CodigoAgencia = "1248";
             t.Cedente().ContaBancaria().NumeroConta = "02124";
             t.Carteira = "109";
             t.NossoNumero = "10152";
         },
         QDate(2029, 5, 20), "6757.87", "34194254800006757871090001015271248021246000",
         "34191.09008 01015.271248 80212.460002 4 25480000675787"},
        {"033",
         [](TgbTitulo& t) {
             t.Cedente().CodigoCedente = "1899775";
             t.Carteira = "102";
             t.NossoNumero = "90000267";
         },
         QDate(2011, 10, 9), "25", "03398511500000025009189977500009000026700102",
         "03399.18997 77500.009004 00267.001022 8 51150000002500"},
        {"104",
         [](TgbTitulo& t) {
             // The 17-digit own number does not go into the code in one piece: after 2902745 come
             // 900, 2, 000, 4, 000000132 and a closing digit 2.
             t.Cedente().CodigoCedente = "290274";
             t.Cedente().DigitoCodigoCedente = "5";
             t.NossoNumero = "24900000000000132";
         },
         QDate(2012, 9, 4), "80", "10499544600000080002902745900200040000001322",
         "10492.90271 45900.200044 00000.013227 9 54460000008000"},
    };
    for (const Publicado& c : casos) {
        // A new title for each case, so that nothing set for one bank leaks into the next.
        auto t = tituloFixture(QString::fromLatin1(c.banco));
        c.preenche(*t);
        t->DataVencimento = c.vencimento;
        // A text that does not parse must stop the test here, or the code would be compared for
        // the wrong amount.
        ASSERT_TRUE(db::Decimal::parse(QString::fromLatin1(c.valor), t->ValorDocumento));
        const auto cb = t->CodigoBarra();
        EXPECT_EQ(cb->Codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(cb->LinhaDigitavel(), QString::fromLatin1(c.linha));
        // The two validators belong to the frame routines and not to the slip engine, so they are
        // a second opinion on the digits. The line is passed without its dots and blanks, and the
        // last check turns it back into the code.
        EXPECT_TRUE(frame::ValidaCodigoBarras(cb->Codigo)) << c.codigo;
        EXPECT_TRUE(frame::ValidaLinhaDigitavel(QString(cb->LinhaDigitavel()).remove(u'.').remove(u' '))) << c.linha;
        EXPECT_EQ(CodigoBarrasLinhaDigitavel(cb->LinhaDigitavel()), cb->Codigo);
    }
}

TEST(CodigoBarras, EveryBankGivesA44DigitCodeAndA54CharacterLine)
{
    // Any rule that reads the engine's clock gets the same moment on every run. The object has to
    // live through the whole loop, since its destructor resets the clock.
    slipstest::RelogioFixo relogio(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    for (const QString& classe : regrasBancoRegistradas()) {
        // The last three characters of the registered name serve as the bank code, so a rule must
        // be registered under a name that ends in its code.
        auto t = tituloFixture(classe.right(3));
        t->ValorDocumento = db::Decimal::fromUnits(123456, 2);
        const auto cb = t->CodigoBarra();
        EXPECT_EQ(cb->Codigo.size(), 44) << classe.toStdString();
        // The amount follows bank (3), currency (1), general digit (1) and factor (4), hence
        // position 9; 1234.56 is written in cents over ten places.
        EXPECT_EQ(cb->Codigo.mid(9, 10), u"0000123456"_s) << classe.toStdString();
        EXPECT_TRUE(frame::ValidaCodigoBarras(cb->Codigo)) << classe.toStdString();
        const QString linha = cb->LinhaDigitavel();
        EXPECT_EQ(linha.size(), 54) << classe.toStdString();
        // 54 characters are 47 digits, three dots and four blanks.
        EXPECT_EQ(QString(linha).remove(u'.').remove(u' ').size(), 47) << classe.toStdString();
    }
}

TEST(CodigoBarras, GeneralDigitAmountAndAsbaceKey)
{
    // The 43 digits of the first published Itaú code; remainders 0 and 1 (and 10) give 1.
    EXPECT_EQ(DigitoGeralCodigoBarras(u"3419432900000000001751234567840810536789000"_s), u"1"_s);
    EXPECT_EQ(DigitoGeralCodigoBarras(u"0"_s), u"1"_s); // remainder 0
    EXPECT_EQ(DigitoGeralCodigoBarras(u"6"_s), u"1"_s); // 12 mod 11 = 1
    EXPECT_EQ(DigitoGeralCodigoBarras(u"5"_s), u"1"_s); // 10 mod 11 = 10
    // The digit is 11 minus the remainder: 2 times weight 2 is 4, and 11-4 = 7.
    EXPECT_EQ(DigitoGeralCodigoBarras(u"2"_s), u"7"_s); // 4 mod 11 = 4
    EXPECT_EQ(ValorCodigoBarras(db::Decimal()), u"0000000000"_s);
    EXPECT_EQ(ValorCodigoBarras(db::Decimal::fromUnits(123456, 2)), u"0000123456"_s);
    EXPECT_EQ(ValorCodigoBarras(db::Decimal::fromUnits(9999999999LL, 2)), u"9999999999"_s);
    // Ten places hold at most 99 999 999,99. One cent more needs eleven digits and is refused, as
    // cutting it would print a wrong amount.
    EXPECT_THROW(ValorCodigoBarras(db::Decimal::fromUnits(10000000000LL, 2)), ErroBoleto);

    auto banestes = tituloFixture(u"021"_s);
    const auto cb = banestes->CodigoBarra();
    // CodigoBarra also writes to the title: for this bank it leaves the last 25 digits of the
    // code, from position 19 on, in ChaveASBACE.
    EXPECT_EQ(banestes->ChaveASBACE, cb->Codigo.mid(19));
    EXPECT_EQ(banestes->ChaveASBACE.size(), 25);
    // The same title under another bank: computing the code again must empty the key, or the
    // former bank's key would stay on it.
    banestes->Cedente().ContaBancaria().Banco().setCodigo(u"341"_s);
    banestes->CodigoBarra();
    EXPECT_TRUE(banestes->ChaveASBACE.isEmpty());
}

TEST(CodigoBarras, RefusedTitles)
{
    auto t = tituloFixture(u"341"_s);
    t->ValorDocumento = db::Decimal::fromUnits(10000000000LL, 2);
    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    try {
        t->CodigoBarra();
        FAIL() << "an amount of 100 000 000,00 made a code";
    } catch (const ErroBoleto& e) {
        EXPECT_EQ(e.message(), u"Valor do documento excede o limite do código de barras"_s);
    }
    // Each field is put right before the next one is spoiled, so that every refusal has a single
    // cause.
    t->ValorDocumento = db::Decimal(10);
    t->DataVencimento = QDate();
    EXPECT_THROW(t->CodigoBarra(), frame::ConversionError);
    t->DataVencimento = QDate(1997, 10, 6);
    EXPECT_THROW(t->CodigoBarra(), frame::ConversionError);
    t->DataVencimento = QDate(2025, 3, 15);
    t->NossoNumero = u"12A"_s;
    EXPECT_THROW(t->CodigoBarra(), frame::ConversionError);
}

TEST(CodigoBarras, BarPatternAndPicture)
{
    TgbCobCodBar cb;
    cb.Codigo = u"34191432900000000001751234567840810536789000"_s;
    // Four elements to start, ten for each of the 22 digit pairs and three to end: 4 + 220 + 3 =
    // 227.
    const QString padrao = cb.PadraoBarras();
    EXPECT_EQ(padrao.size(), 227);
    EXPECT_TRUE(padrao.startsWith(u"0000"_s));
    EXPECT_TRUE(padrao.endsWith(u"100"_s));
    // "34": 3 = 11000 in the bars, 4 = 00101 in the spaces.
    EXPECT_EQ(padrao.mid(4, 10), u"1010010001"_s);

    const QImage imagem = cb.Imagem();
    int largura = 0;
    // A wide element is three pixels and a narrow one a single pixel, so the width of the picture
    // depends on the pattern.
    for (QChar c : padrao)
        largura += c == u'1' ? 3 : 1;
    EXPECT_EQ(imagem.width(), largura);
    EXPECT_EQ(imagem.height(), 50);
    EXPECT_EQ(imagem.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(imagem.pixel(1, 49), qRgb(255, 255, 255));
    EXPECT_EQ(imagem.pixel(4, 25), qRgb(0, 0, 0)); // the first wide bar, pixels 4 to 6
    EXPECT_EQ(imagem.pixel(6, 25), qRgb(0, 0, 0));
    // The four narrow start elements take pixels 0 to 3 and the wide bar 4 to 6, so the first
    // space begins at 7.
    EXPECT_EQ(imagem.pixel(7, 25), qRgb(255, 255, 255));

    cb.Codigo.clear();
    // An empty code is not an error: only the start and the end pattern remain.
    EXPECT_EQ(cb.PadraoBarras(), u"0000100"_s);
    cb.Codigo = u"12A4"_s;
    EXPECT_EQ(cb.PadraoBarras(), u"Erro"_s);
    const QImage erro = cb.Imagem();
    EXPECT_EQ(erro.height(), 50);
    // Any pixel that is not white in the top 20 rows counts as text; comparing exact shapes would
    // depend on the installed font.
    bool escrito = false;
    for (int x = 0; x < erro.width() && !escrito; ++x)
        for (int y = 0; y < 20 && !escrito; ++y)
            escrito = erro.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(escrito) << "the picture of an invalid code shows its text";
}

TEST(CodigoBarras, TypedLineBackToTheCode)
{
    EXPECT_EQ(CodigoBarrasLinhaDigitavel(u"34191.75124 34567.840813 05367.890000 1 43290000000000"_s),
              u"34191432900000000001751234567840810536789000"_s);
    EXPECT_EQ(CodigoBarrasLinhaDigitavel(u"341917512434567840813053678900001432900000000000"_s).size(), 0); // 48 digits
    // The last digit of the first field is 5 instead of 4. A wrong check digit gives an empty
    // text, not an exception.
    EXPECT_EQ(CodigoBarrasLinhaDigitavel(u"34191.75125 34567.840813 05367.890000 1 43290000000000"_s), QString());
}
