// The checks of a modality line before it is posted, one row per case, on a line held in memory.
#include "finance/payable/modality/verificacoes_linha.h"
#include "frame/routines/check_digits.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "tests/finance/finance_fixture.h"
#include <QMap>

namespace {

using finance::ContextoVerificacaoLinha;
using finance::FocoRecusaLinha;
using finance::RecusaLinha;

// A line of every column the checks read, the given ones set.
struct LinhaVerificacao {
    db::MemTable t{QStringLiteral("mtLinhaVerificacao")};
    // Appends one row and fills it: VALOR first with its default, then the columns named in
    // valores, so a VALOR in the map would win. A column that is not named stays null, which is
    // how a case says that a field was left empty. A new column read by the checks has to be added
    // to the fields here.
    explicit LinhaVerificacao(const QMap<QString, QVariant>& valores)
    {
        for (const char* c : {"CODIGO_BANCO_MODALIDADE", "MODALIDADE_PAGAMENTO", "FINALIDADE_DOC", "TIPO_CHAVE", "CHAVE_PIX",
                              "TIPO_CONTA", "PIX_QRCODE", "RAZAO_SOCIAL_FAVORECIDO", "CNPJ_CPF_FAVORECIDO",
                              "TIPO_PESSOA_FAVORECIDO", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR",
                              "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR",
                              "CODIGO_BARRA_BOLETO", "CODIGO_BANCO", "NUMERO_REFERENCIA_TRIBUTO"})
            t.addField(QLatin1String(c), db::FieldType::String, 100);
        t.addField(QStringLiteral("VALOR"), db::FieldType::Numeric);
        t.addField(QStringLiteral("VALOR_DOCUMENTO"), db::FieldType::Numeric);
        t.addField(QStringLiteral("DATA_VENCIMENTO_BOLETO"), db::FieldType::Date);
        t.addField(QStringLiteral("DATA_PAGAMENTO_BOLETO"), db::FieldType::Date);
        t.addField(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"), db::FieldType::LargeInt);
        t.createDataSet();
        t.append();
        // 10.00, a tenth of the 100.00 that the default context gives the title, so a case that
        // says nothing about money does not run into the total check.
        t.fieldByName(QStringLiteral("VALOR")).setAsDecimal(db::Decimal::fromUnits(1000, 2));
        for (auto it = valores.begin(); it != valores.end(); ++it)
            t.fieldByName(it.key()).setValue(it.value());
    }
    QString v(const char* c) const { return t.fieldByName(QLatin1String(c)).asString(); }
};

// The context the cases start from: the document check on and the four title values at 100.00. It
// returns a new object, so a test can change its copy without touching the next case.
ContextoVerificacaoLinha contextoPadrao()
{
    ContextoVerificacaoLinha c;
    c.validarCnpjCpf = true;
    c.valorLiquidoTitulo = db::Decimal::fromUnits(10000, 2); // 100.00
    c.valorTitulo = c.valorAbertoTitulo = c.valorAtualizadoTitulo = db::Decimal::fromUnits(10000, 2);
    return c;
}

class VerificacoesLinhaTest : public TitulosTest {};

// The check digits 81 follow from 112223330001: the weighted sum 102 leaves 3 modulo 11, so the
// first digit is 11 - 3 = 8; with that 8 added the sum is 120, which leaves 10, so the second is
// 1.
const char kCnpjValido[] = "11222333000181";
// Only the last digit differs from the valid number, so the length and the first check digit are
// still right.
const char kCnpjInvalido[] = "11222333000182";

// Runs each row of the table through VerificaLinhaModalidade with the default context. An empty
// expected message means that the line is accepted. The message is compared whole, so a changed
// accent, space or line break fails the case.
TEST_F(VerificacoesLinhaTest, EachCaseOfTheChecksByBankAndLaunchForm)
{
    const QString pix4 = QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45.\r\nFavor Verificar!");
    const QString mesmo = QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco");
    const QString diferentes = QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes");
    // For person type J; the row with type F gets the CPF wording. Its 111.111.111-11 satisfies
    // the modulo 11 sums (54 and 65 both leave 10, giving 1 and 1), so it is refused only if
    // repeated digits are turned down apart from the arithmetic.
    const QString cnpj = QStringLiteral("CNPJ do Favorecido inválido !");
    struct Caso {
        const char* nome;
        QMap<QString, QVariant> linha;
        QString mensagem;
        bool erro;
    };
    const auto pix = [](const char* banco, const char* tipo, const char* chave, const char* conta) {
        return QMap<QString, QVariant>{{"CODIGO_BANCO_MODALIDADE", banco}, {"MODALIDADE_PAGAMENTO", "45"}, {"TIPO_CHAVE", tipo},
                                       {"CHAVE_PIX", chave}, {"TIPO_CONTA", conta}, {"FINALIDADE_DOC", "01"}};
    };
    // Some rows work in pairs: the same line without account type is refused at 237 and accepted
    // at 341, and the same wrong CNPJ is refused at 275 and passed over at 356. The key "
    // 123456789012 " is 14 characters with its two spaces and 12 without them; its refusal shows
    // that the spaces are cut before the length is compared with 11 or 14.
    const Caso casos[] = {
        {"237/45 e-mail without @", pix("237", "02", "fulano.exemplo.com", "1"),
         QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."), true},
        {"237/45 e-mail with @", pix("237", "02", "fulano@exemplo.com", "1"), {}, false},
        {"237/45 key type without key", pix("237", "02", "", "1"),
         QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."), false},
        {"237/45 CPF/CNPJ key of 12", pix("237", "03", " 123456789012 ", "1"),
         QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."), true},
        {"237/45 CPF/CNPJ key of 11", pix("237", "03", "12345678901", "1"), {}, false},
        {"237/45 CPF/CNPJ key of 14", pix("237", "03", kCnpjValido, "1"), {}, false},
        {"237/45 no account type", pix("237", "04", "chave-aleatoria", ""), pix4, false},
        {"341/45 no account type passes", pix("341", "04", "chave-aleatoria", ""), {}, false},
        {"237/47 QR code without service type",
         {{"CODIGO_BANCO_MODALIDADE", "237"}, {"MODALIDADE_PAGAMENTO", "47"}, {"PIX_QRCODE", "000201"}, {"TIPO_CONTA", "2"}},
         QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47.\r\nFavor Verificar!"),
         false},
        {"399/03 favoured 399", {{"CODIGO_BANCO_MODALIDADE", "399"}, {"MODALIDADE_PAGAMENTO", "03"}, {"CODIGO_BANCO_FORNECEDOR", "399"}},
         diferentes, false},
        {"399/01 favoured 237", {{"CODIGO_BANCO_MODALIDADE", "399"}, {"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BANCO_FORNECEDOR", "237"}},
         mesmo, false},
        {"399/01 no favoured bank", {{"CODIGO_BANCO_MODALIDADE", "399"}, {"MODALIDADE_PAGAMENTO", "01"}}, mesmo, false},
        {"399 service 22 skips the CNPJ",
         {{"CODIGO_BANCO_MODALIDADE", "399"}, {"MODALIDADE_PAGAMENTO", "03"}, {"FINALIDADE_DOC", "22"},
          {"TIPO_PESSOA_FAVORECIDO", "J"}, {"CNPJ_CPF_FAVORECIDO", kCnpjInvalido}, {"CODIGO_BANCO_FORNECEDOR", "237"}},
         {}, false},
        {"399 service 01 checks the CNPJ",
         {{"CODIGO_BANCO_MODALIDADE", "399"}, {"MODALIDADE_PAGAMENTO", "03"}, {"FINALIDADE_DOC", "01"},
          {"TIPO_PESSOA_FAVORECIDO", "J"}, {"CNPJ_CPF_FAVORECIDO", kCnpjInvalido}, {"CODIGO_BANCO_FORNECEDOR", "237"}},
         cnpj, true},
        {"a punctuated valid CNPJ passes",
         {{"CODIGO_BANCO_MODALIDADE", "1"}, {"MODALIDADE_PAGAMENTO", "03"}, {"TIPO_PESSOA_FAVORECIDO", "J"},
          {"CNPJ_CPF_FAVORECIDO", "11.222.333/0001-81"}},
         {}, false},
        {"a person with an invalid CPF",
         {{"CODIGO_BANCO_MODALIDADE", "1"}, {"MODALIDADE_PAGAMENTO", "03"}, {"TIPO_PESSOA_FAVORECIDO", "F"},
          {"RAZAO_SOCIAL_FAVORECIDO", "FULANO"}, {"CNPJ_CPF_FAVORECIDO", "111.111.111-11"}},
         QStringLiteral("CPF do Favorecido inválido !"), true},
        {"409/03 favoured 237", {{"CODIGO_BANCO_MODALIDADE", "409"}, {"MODALIDADE_PAGAMENTO", "03"}, {"CODIGO_BANCO_FORNECEDOR", "237"}},
         QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."), false},
        {"409/03 favoured 409", {{"CODIGO_BANCO_MODALIDADE", "409"}, {"MODALIDADE_PAGAMENTO", "03"}, {"CODIGO_BANCO_FORNECEDOR", "409"}},
         {}, false},
        {"356 gets no document check",
         {{"CODIGO_BANCO_MODALIDADE", "356"}, {"MODALIDADE_PAGAMENTO", "03"}, {"TIPO_PESSOA_FAVORECIDO", "J"},
          {"CNPJ_CPF_FAVORECIDO", kCnpjInvalido}},
         {}, false},
        {"275 gets the document check",
         {{"CODIGO_BANCO_MODALIDADE", "275"}, {"MODALIDADE_PAGAMENTO", "03"}, {"TIPO_PESSOA_FAVORECIDO", "J"},
          {"CNPJ_CPF_FAVORECIDO", kCnpjInvalido}},
         cnpj, true},
        {"no paying bank", {{"MODALIDADE_PAGAMENTO", "01"}}, QStringLiteral("É necessário informar o Banco! "), true},
        {"756/11 bar code without due date",
         {{"CODIGO_BANCO_MODALIDADE", "756"}, {"MODALIDADE_PAGAMENTO", "11"}, {"CODIGO_BARRA_BOLETO", "7569..."}},
         QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."), true},
        {"237 slip of a third party, account with a dash",
         {{"CODIGO_BANCO_MODALIDADE", "237"}, {"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", "237"},
          {"CONTA_CORRENTE_FORNECEDOR", "1234-5"}},
         QStringLiteral("Atenção! A Conta Corrente informada(1234-5) possui caracteres especiais. Verifique o cadastro de Entidades!"),
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new line per case, because the checks may write into the line they are given.
        LinhaVerificacao l(c.linha);
        const RecusaLinha r = finance::VerificaLinhaModalidade(l.t, contextoPadrao());
        EXPECT_EQ(r.mensagem, c.mensagem);
        if (r.recusada())
            EXPECT_EQ(r.erro, c.erro);
    }
    // The installation's switch off: no CPF/CNPJ message for any bank.
    LinhaVerificacao semCheck({{"CODIGO_BANCO_MODALIDADE", "275"}, {"MODALIDADE_PAGAMENTO", "03"},
                               {"TIPO_PESSOA_FAVORECIDO", "J"}, {"CNPJ_CPF_FAVORECIDO", kCnpjInvalido}});
    // The line has the values of the 275 row that the table expects to be refused, so the switch
    // is the only difference between the two results.
    ContextoVerificacaoLinha desligado = contextoPadrao();
    desligado.validarCnpjCpf = false;
    EXPECT_FALSE(finance::VerificaLinhaModalidade(semCheck.t, desligado).recusada());
}

// The checks are not read-only: on an accepted line they may also rewrite, fill or clear columns.
// Each block first makes sure that the line was accepted and then reads the columns back from the
// same table.
TEST_F(VerificacoesLinhaTest, TheSilentCorrectionsAreWrittenIntoTheLine)
{
    // 237/47: "2" stored as "02"
    LinhaVerificacao qr({{"CODIGO_BANCO_MODALIDADE", "237"}, {"MODALIDADE_PAGAMENTO", "47"}, {"PIX_QRCODE", "000201"},
                         {"TIPO_CONTA", "2"}, {"FINALIDADE_DOC", "01"}});
    EXPECT_FALSE(finance::VerificaLinhaModalidade(qr.t, contextoPadrao()).recusada());
    EXPECT_EQ(qr.v("TIPO_CONTA"), QStringLiteral("02"));
    // 237/31 with digits only: the bank-237 check digits of agency and account
    LinhaVerificacao brd({{"CODIGO_BANCO_MODALIDADE", "237"}, {"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", "237"},
                          {"CODIGO_AGENCIA_FORNECEDOR", "1234"}, {"CONTA_CORRENTE_FORNECEDOR", "12345"}});
    EXPECT_FALSE(finance::VerificaLinhaModalidade(brd.t, contextoPadrao()).recusada());
    // The expected digits come from the frame routine itself, so this checks which number goes
    // into which column and not the digit arithmetic.
    EXPECT_EQ(brd.v("DIGITO_AGENCIA_FORNECEDOR"), frame::DVAgenciaContaBradesco(QStringLiteral("1234")));
    EXPECT_EQ(brd.v("DIGITO_CONTA_FORNECEDOR"), frame::DVAgenciaContaBradesco(QStringLiteral("12345")));
    // 33/03: the bar code is gone
    LinhaVerificacao san({{"CODIGO_BANCO_MODALIDADE", "33"}, {"MODALIDADE_PAGAMENTO", "03"}, {"CODIGO_BARRA_BOLETO", "0339..."}});
    EXPECT_FALSE(finance::VerificaLinhaModalidade(san.t, contextoPadrao()).recusada());
    EXPECT_TRUE(san.t.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).isNull());
    // 237 on "CNAB 240": the slip bank from the paying bank; 756 also, and its INSS fields cleared off "16"
    LinhaVerificacao cnab({{"CODIGO_BANCO_MODALIDADE", "237"}, {"MODALIDADE_PAGAMENTO", "03"}});
    ContextoVerificacaoLinha c240 = contextoPadrao();
    // The layout is the only change to the default context, and CODIGO_BANCO starts null, so the
    // 237 read back was put there by the checks.
    c240.leiautePagfor = QStringLiteral("CNAB 240");
    EXPECT_FALSE(finance::VerificaLinhaModalidade(cnab.t, c240).recusada());
    EXPECT_EQ(cnab.v("CODIGO_BANCO"), QStringLiteral("237"));
    LinhaVerificacao sic({{"CODIGO_BANCO_MODALIDADE", "756"}, {"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BANCO_FORNECEDOR", "756"},
                          {"NUMERO_REFERENCIA_TRIBUTO", "123"}, {"ID_PARAMETRO_PAGAMENTO_INSS", 351}});
    // For 756 the slip bank is filled with the default context too, without a layout being set by
    // the test. The launch form is 01, so the two INSS columns set above have to come back null.
    EXPECT_FALSE(finance::VerificaLinhaModalidade(sic.t, contextoPadrao()).recusada());
    EXPECT_EQ(sic.v("CODIGO_BANCO"), QStringLiteral("756"));
    EXPECT_TRUE(sic.t.fieldByName(QStringLiteral("NUMERO_REFERENCIA_TRIBUTO")).isNull());
    EXPECT_TRUE(sic.t.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).isNull());
}

// Two checks on money. In the first table the line is refused when the open total of the lines,
// less this line's former value, plus its new value goes over the net value: 40.00 - 0 + 60.01 =
// 100.01 against 100.00. In the second loop the slip's value has to equal one of the title's
// values.
TEST_F(VerificacoesLinhaTest, TheLinesTotalAgainstTheNetValueAndTheSlipValue)
{
    const QString excede = QStringLiteral("O valor a pagar não pode ser maior que o valor do título!");
    const auto centavos = [](qint64 c) { return db::Decimal::fromUnits(c, 2); };
    struct Caso {
        const char* nome;
        qint64 abertoOutras, anterior, valor, liquido; // in cents; valor in thousandths when milesimos
        bool milesimos;
        bool recusa;
    };
    // The third row counts its own former 30.00 in the open total: 30.00 - 30.00 + 100.00 just
    // fits, whereas without the subtraction it would be 130.00. In thousandths a half goes to the
    // even cent: 10.005 becomes 10.00 and passes, 10.015 becomes 10.02 and is over 10.01. Rounding
    // 0.125 up would make 0.13 + 0.13 = 0.26 and refuse a line that fits 0.25.
    const Caso casos[] = {
        {"a new line one cent over the rest", 4000, 0, 6001, 10000, false, true},
        {"a new line equal to the rest", 4000, 0, 6000, 10000, false, false},
        {"the only line changed to the full value", 3000, 3000, 10000, 10000, false, false},
        {"0.125 + 0.125 against 0.25 (half to even)", 125, 0, 125, 25, true, false},
        {"10.005 against 10.00", 0, 0, 10005, 1000, true, false},
        {"10.015 against 10.01", 0, 0, 10015, 1001, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first test accepts 356 with 03 even with a wrong CNPJ, so a refusal here comes from
        // the amounts.
        LinhaVerificacao l({{"CODIGO_BANCO_MODALIDADE", "356"}, {"MODALIDADE_PAGAMENTO", "03"}});
        ContextoVerificacaoLinha ctx = contextoPadrao();
        // The scale goes to the three line amounts; the net value stays in cents in every case, so
        // 1001 is 10.01 next to a line value of 10015, which is 10.015.
        const int escala = c.milesimos ? 3 : 2;
        ctx.totalAbertoLinhas = db::Decimal::fromUnits(c.abertoOutras, escala);
        ctx.valorAnteriorLinha = db::Decimal::fromUnits(c.anterior, escala);
        ctx.valorLiquidoTitulo = centavos(c.liquido);
        l.t.fieldByName(QStringLiteral("VALOR")).setAsDecimal(db::Decimal::fromUnits(c.valor, escala));
        const RecusaLinha r = finance::VerificaLinhaModalidade(l.t, ctx);
        EXPECT_EQ(r.mensagem, c.recusa ? excede : QString());
        if (r.recusada())
            EXPECT_EQ(r.foco, FocoRecusaLinha::ValorPagFor);
    }
    // The slip value must equal one of the title's values; the favoured bank 33 skips it.
    const QString difere = QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!");
    ContextoVerificacaoLinha ctx = contextoPadrao();
    // Only the open value moves to 80.00; the other title values stay at 100.00. A slip of 80.00
    // can therefore match nothing but the open value, and 70.00 matches none.
    ctx.valorAbertoTitulo = centavos(8000);
    // A slip value of 0 is not compared. For the favoured bank 33 the same 70.00 that is refused
    // for 237 goes through.
    for (auto [favorecido, documento, esperado] :
         {std::tuple{"237", 7000, difere}, {"237", 8000, QString()}, {"33", 7000, QString()}, {"237", 0, QString()}}) {
        LinhaVerificacao l({{"CODIGO_BANCO_MODALIDADE", "356"}, {"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", favorecido}});
        l.t.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).setAsDecimal(centavos(documento));
        EXPECT_EQ(finance::VerificaLinhaModalidade(l.t, ctx).mensagem, esperado) << favorecido << " " << documento;
    }
}

} // namespace
