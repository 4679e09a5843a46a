/*
 * Checks the remittances and returns of bank 104 in CNAB 240 and CNAB 400 against stored files and
 * expected messages. The remittance tests fill a TgbCobranca with the same two titles, write it
 * and compare the bytes with a fixture, or cut single fields out of the lines. The return tests go
 * the other way: LerRetorno fills an empty collection from a fixture and the titles are compared
 * value by value. Refusals go through mensagem, which turns the exception into its text, so a call
 * that raises nothing fails the comparison too.
 */
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/cnab/cnab240_104.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include "tests/finance/slips/cnab/cnab_fixture.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;
using cnabtest::bytes;
using cnabtest::fixture;
using cnabtest::mensagem;

namespace {

// Fills the same cedente into each title. Agency 1234 and account 123456 are the input of the
// check digit worked out in the CNAB 240 test, so changing either one touches that digit as well
// as the fixtures.
void cedente104(TgbTitulo& t)
{
    TgbCedente& c = t.Cedente();
    c.Nome = u"Transportes Ação Ltda"_s;
    c.TipoInscricao = tiPessoaJuridica;
    c.NumeroCPFCGC = u"12345678000190"_s;
    c.CodigoCedente = u"290274"_s;
    c.DigitoCodigoCedente = u"5"_s;
    TgbContaBancaria& k = c.ContaBancaria();
    k.Banco().setCodigo(u"104"_s);
    k.CodigoAgencia = u"1234"_s;
    k.DigitoAgencia = u"0"_s;
    k.NumeroConta = u"123456"_s;
    k.DigitoConta = u"7"_s;
}

// The two titles of the fixtures.
void doisTitulos(TgbCobranca& c)
{
    // A registration with interest, a discount, protest 10 days after the due date and write-off
    // 15 days after it.
    TgbTitulo a;
    cedente104(a);
    a.TipoOcorrencia = toRemessaRegistrar;
    a.NossoNumero = u"14000000001"_s;
    a.SeuNumero = u"12345"_s;
    a.Carteira = u"14"_s;
    a.EmissaoBoleto = ebClienteEmite;
    a.DataVencimento = QDate(2026, 7, 10);
    a.ValorDocumento = db::Decimal(250);
    a.EspecieDocumento = edDuplicataMercantil;
    a.AceiteDocumento = adNao;
    a.DataDocumento = QDate(2026, 6, 1);
    a.ValorMoraJuros = db::Decimal::fromUnits(50, 2);
    a.DataMoraJuros = QDate(2026, 7, 11);
    a.ValorDesconto = db::Decimal(10);
    a.DataDesconto = QDate(2026, 7, 5);
    a.DataProtesto = QDate(2026, 7, 20);
    a.DataBaixa = QDate(2026, 7, 25);
    a.Instrucoes = QStringList{u"A"_s, u"B"_s};
    TgbPessoa& sa = a.Sacado();
    sa.TipoInscricao = tiPessoaFisica;
    sa.NumeroCPFCGC = u"12345678901"_s;
    sa.Nome = u"Cliente São João"_s;
    sa.Endereco().Rua = u"Rua das Flores"_s;
    sa.Endereco().Numero = u"12"_s;
    sa.Endereco().Complemento = u"sala 3"_s;
    sa.Endereco().Bairro = u"Centro"_s;
    sa.Endereco().CEP = u"01310100"_s;
    sa.Endereco().Cidade = u"São Paulo"_s;
    sa.Endereco().Estado = u"SP"_s;
    c.Titulos().Add(a);

    // A write-off request whose codes differ from the first title: reissued by the bank, a
    // receipt, accepted, a company as payer. Interest, discount and write-off date stay unset, and
    // the CEP has five digits instead of eight.
    TgbTitulo b;
    cedente104(b);
    b.TipoOcorrencia = toRemessaBaixar;
    b.NossoNumero = u"14000000002"_s;
    b.SeuNumero = u"12346"_s;
    b.Carteira = u"14"_s;
    b.EmissaoBoleto = ebBancoReemite;
    b.DataVencimento = QDate(2026, 8, 15);
    b.ValorDocumento = db::Decimal::fromUnits(9990, 2);
    b.EspecieDocumento = edRecibo;
    b.AceiteDocumento = adSim;
    b.DataDocumento = QDate(2026, 6, 2);
    b.ValorIOF = db::Decimal::fromUnits(38, 2);
    b.ValorAbatimento = db::Decimal::fromUnits(150, 2);
    // Protest on the due date itself counts as no protest: SegmentPRules expects 300 for it,
    // against 110 for ten days later.
    b.DataProtesto = b.DataVencimento;
    TgbPessoa& sb = b.Sacado();
    sb.TipoInscricao = tiPessoaJuridica;
    sb.NumeroCPFCGC = u"98765432000110"_s;
    sb.Nome = u"Empresa Fictícia S/A"_s;
    sb.Endereco().Rua = u"Avenida Paulista"_s;
    sb.Endereco().Numero = u"1000"_s;
    sb.Endereco().Bairro = u"Bela Vista"_s;
    sb.Endereco().CEP = u"01310"_s;
    sb.Endereco().Cidade = u"São Paulo"_s;
    sb.Endereco().Estado = u"SP"_s;
    c.Titulos().Add(b);
    // A fixed date, time and number keep the output the same on every run, which a byte-for-byte
    // comparison needs.
    c.DataArquivo = QDateTime(QDate(2026, 6, 1), QTime(8, 30, 15));
    c.NumeroArquivo = 7;
}

} // namespace

class Cnab104Test : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so the directory starts empty and goes
    // away with its files afterwards. The checks that no file exists rely on that.
    QTemporaryDir dir;
    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }
};

TEST_F(Cnab104Test, Cnab240RemittanceByteForByte)
{
    TgbCobranca c;
    doisTitulos(c);
    c.LayoutArquivo = laCNAB240;
    c.NomeArquivo = arquivo("240.rem");
    ASSERT_TRUE(c.GerarRemessa());
    const QByteArray gerado = bytes(c.NomeArquivo);
    EXPECT_EQ(gerado, bytes(fixture("remessa_104_240_dois_titulos.rem")));
    const QList<QByteArray> linhas = gerado.split('\n');
    // Each record ends in CR LF, so splitting at LF leaves 240 characters plus the CR, and an
    // empty ninth piece after the last LF. The eight records are two headers, four lines for the
    // two titles and two trailers.
    ASSERT_EQ(linhas.size(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(linhas[i].size(), 241) << i;
    // K of agency 01234 and account 000000123456: weights 2..9 from the right give 147, 147 mod 11 = 4, 11 - 4 = 7.
    EXPECT_EQ(linhas[0].mid(71, 1), "7");
    // Segment P repeats the digit of the file header, at position 37 instead of 72; mid counts
    // from 0.
    EXPECT_EQ(linhas[2].mid(36, 1), "7");

    // The same collection is written again in test mode, so apart from the file name nothing but
    // the mode has changed. The marker is at positions 192 to 204 of the file header.
    c.TipoMovimento = tmRemessaTeste;
    c.NomeArquivo = arquivo("teste.rem");
    ASSERT_TRUE(c.GerarRemessa());
    EXPECT_EQ(bytes(c.NomeArquivo), bytes(fixture("remessa_104_240_teste.rem")));
    EXPECT_EQ(bytes(c.NomeArquivo).mid(191, 13), "REMESSA-TESTE");
}

// Changes the first title in one respect per case and reads back the columns of segment P which
// that change decides.
TEST_F(Cnab104Test, SegmentPRules)
{
    // ini and fim are positions counted from 1, both included. The protest and write-off texts are
    // a code followed by days: 110 is code 1 with 10 days, 300 is code 3 with 00, 1015 is code 1
    // with 015 and 2000 is code 2 with 000.
    const struct {
        const char* nome;
        std::function<void(TgbTitulo&)> muda;
        int ini, fim;
        const char* esperado;
    } casos[] = {
        {"protest 10 days after", [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento.addDays(10); }, 221, 223, "110"},
        {"protest on the due date", [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento; }, 221, 223, "300"},
        {"protest before", [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento.addDays(-2); }, 221, 223, "300"},
        {"write-off 15 days after", [](TgbTitulo& t) { t.DataBaixa = t.DataVencimento.addDays(15); }, 224, 227, "1015"},
        {"no write-off", [](TgbTitulo& t) { t.DataBaixa = QDate(); }, 224, 227, "2000"},
        {"interest without date",
         [](TgbTitulo& t) {
             // The 24 characters are a code, a date of eight digits and an amount of fifteen
             // digits in cents. Without a date the eight digits are zeros, and 1.23 becomes
             // 000000000000123. In the next case, without an amount, the code is 4 and the date is
             // zeros too, although the title still has one.
             t.DataMoraJuros = QDate();
             t.ValorMoraJuros = db::Decimal::fromUnits(123, 2);
         },
         118, 141, "100000000000000000000123"},
        {"no interest", [](TgbTitulo& t) { t.ValorMoraJuros = db::Decimal(); }, 118, 141, "400000000000000000000000"},
        {"discount with date",
         [](TgbTitulo& t) {
             // Same shape as the interest: code 1, then 01072026 as day, month and year, then 3.00
             // as 000000000000300.
             t.DataDesconto = QDate(2026, 7, 1);
             t.ValorDesconto = db::Decimal(3);
         },
         142, 165, "101072026000000000000300"},
        {"bank reissues", [](TgbTitulo& t) { t.EmissaoBoleto = ebBancoReemite; }, 61, 62, "41"},
        {"bank issues", [](TgbTitulo& t) { t.EmissaoBoleto = ebBancoEmite; }, 61, 62, "11"},
    };
    for (const auto& caso : casos) {
        // Built anew for each case, so that no change reaches the next one.
        TgbCobranca c;
        doisTitulos(c);
        // This has to come before muda: afterwards it would wipe the date set by the write-off
        // case, which would then read 2000 instead of 1015.
        c.Titulos()[0].DataBaixa = QDate();
        caso.muda(c.Titulos()[0]);
        QStringList linhas;
        // The writer is called directly and hands back the lines, so neither a file name nor a
        // layout has to be set.
        ASSERT_TRUE(cnab::GerarRemessaCNAB240(c, linhas));
        EXPECT_EQ(cnab::posicoes(linhas[2], caso.ini, caso.fim), QString::fromLatin1(caso.esperado)) << caso.nome;
    }
}

TEST_F(Cnab104Test, Cnab400RemittanceByteForByte)
{
    TgbCobranca c;
    doisTitulos(c);
    c.LayoutArquivo = laCNAB400;
    c.NomeArquivo = arquivo("400.rem");
    ASSERT_TRUE(c.GerarRemessa());
    const QByteArray gerado = bytes(c.NomeArquivo);
    EXPECT_EQ(gerado, bytes(fixture("remessa_104_400_dois_titulos.rem")));
    const QList<QByteArray> linhas = gerado.split('\n');
    // The instructions are joined with two spaces and padded to 30 characters, positions 77 to
    // 106.
    EXPECT_EQ(linhas[1].mid(76, 30), QByteArray("A  B").leftJustified(30, ' '));
    // Occurrence, kind and acceptance are fixed whatever the titles say.
    for (int i : {1, 2}) {
        // The second title is the telling one: it asks for the write-off of an accepted receipt
        // and still gets 01, 09 and N.
        EXPECT_EQ(linhas[i].mid(108, 2), "01");
        EXPECT_EQ(linhas[i].mid(147, 2), "09");
        EXPECT_EQ(linhas[i].mid(149, 1), "N");
    }

    // With laOutro GerarRemessa returns false instead of raising. The new name matters for the
    // check below, because 400.rem already exists.
    c.LayoutArquivo = laOutro;
    c.NomeArquivo = arquivo("outro.rem");
    EXPECT_FALSE(c.GerarRemessa());
    EXPECT_FALSE(QFile::exists(c.NomeArquivo));
}

TEST_F(Cnab104Test, TitlesOfAnotherBankAreRefused)
{
    for (TLayoutArquivo layout : {laCNAB240, laCNAB400}) {
        TgbCobranca c;
        doisTitulos(c);
        // The foreign title is the second one, so the check has to go past the first title, and no
        // file may be left behind with the first one in it.
        c.Titulos()[1].Cedente().ContaBancaria().Banco().setCodigo(u"341"_s);
        c.LayoutArquivo = layout;
        c.NomeArquivo = arquivo("recusado.rem");
        // Each layout has its own wording; the CNAB 240 one also names the title.
        EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
                  layout == laCNAB240
                      ? u"O título (Nosso Número: 14000000002) não pertence ao banco 104 (Caixa Econ. Federal)"_s
                      : u"Titulo não pertence ao banco 104 - Caixa Econ. Federal"_s);
        EXPECT_FALSE(QFile::exists(c.NomeArquivo));
    }
    TgbCobranca c;
    doisTitulos(c);
    // The refused title is identified by both of its numbers, the bank's and the client's.
    c.Titulos()[0].TipoOcorrencia = toRemessaOutrasOcorrencias;
    c.LayoutArquivo = laCNAB240;
    c.NomeArquivo = arquivo("ocorrencia.rem");
    EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
              u"Ocorrência inválida em remessa - Nosso número: 14000000001 / Seu número: 12345"_s);
    // An empty collection is an error for the writer, not a remittance without details.
    TgbCobranca vazio;
    QStringList linhas;
    EXPECT_EQ(mensagem([&] { cnab::GerarRemessaCNAB240(vazio, linhas); }), u"Não há títulos para gerar remessa"_s);
}

TEST_F(Cnab104Test, Cnab240Return)
{
    TgbCobranca c;
    // Neither layout nor file number is set before the call; the reader takes both from the file.
    c.NomeArquivo = fixture("retorno_104_240.ret");
    ASSERT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.LayoutArquivo, laCNAB240);
    EXPECT_EQ(c.NumeroArquivo, 42);
    EXPECT_EQ(c.DataArquivo.date(), QDate(2026, 6, 15));
    ASSERT_EQ(c.Titulos().Count(), 3);
    const TgbTitulo& a = c.Titulos()[0];
    EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(a.NossoNumero, u"14000000000000001"_s);
    EXPECT_EQ(a.ValorDocumento, db::Decimal(250));
    EXPECT_EQ(a.ValorDespesaCobranca, db::Decimal::fromUnits(150, 2));
    EXPECT_EQ(a.ValorMoraJuros, db::Decimal::fromUnits(50, 2));
    EXPECT_EQ(a.ValorDesconto, db::Decimal(10));
    EXPECT_EQ(a.ValorOutrasDespesas, db::Decimal::fromUnits(20, 2));
    EXPECT_EQ(a.ValorOutrosCreditos, db::Decimal::fromUnits(30, 2));
    EXPECT_EQ(a.DataCredito, QDate(2026, 7, 11));
    // The code keeps the width of its field, 16 characters with leading zeros, so it does not
    // compare equal to the 290274 used for the remittances.
    EXPECT_EQ(a.Cedente().CodigoCedente, u"0000000000290274"_s);
    EXPECT_EQ(a.Cedente().Nome, u"TRANSPORTES ACAO LTDA"_s);
    EXPECT_EQ(a.Sacado().TipoInscricao, tiPessoaFisica);
    const TgbTitulo& b = c.Titulos()[1];
    EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroRecusado);
    // The rejection reasons stay together as one string of codes.
    EXPECT_EQ(b.MotivoRejeicaoComando, u"A1B2"_s);
    EXPECT_EQ(b.ValorAbatimento, db::Decimal::fromUnits(150, 2));
    // A missing credit date is an invalid QDate, not some default day.
    EXPECT_FALSE(b.DataCredito.isValid());
    // A T without its U: no amounts of the title before it.
    const TgbTitulo& t = c.Titulos()[2];
    // The title before this one has a rebate of 1.50, so amounts carried over from it would show
    // here as a value other than zero.
    EXPECT_EQ(t.TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_TRUE(t.ValorAbatimento.isZero());
    EXPECT_TRUE(t.ValorIOF.isZero());
    EXPECT_FALSE(t.DataCredito.isValid());
}

TEST_F(Cnab104Test, Cnab400Return)
{
    TgbCobranca c;
    c.NomeArquivo = fixture("retorno_104_400.ret");
    ASSERT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.NumeroArquivo, 42);
    ASSERT_EQ(c.Titulos().Count(), 2);
    EXPECT_EQ(c.Titulos()[0].TipoOcorrencia, toRetornoRegistroRecusado);
    // The reason is text, so its leading zero is kept.
    EXPECT_EQ(c.Titulos()[0].MotivoRejeicaoComando, u"099"_s);
    EXPECT_EQ(c.Titulos()[1].TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(c.Titulos()[1].DataCredito, QDate(1970, 6, 20));
    EXPECT_EQ(c.Titulos()[1].ValorDocumento, db::Decimal::fromUnits(9990, 2));
    EXPECT_EQ(c.Titulos()[1].Cedente().ContaBancaria().Banco().Codigo(), u"104"_s);
}

TEST_F(Cnab104Test, ReturnRefusals)
{
    // Splitting at LF leaves the CR on each line, so com adds LF alone and the copied lines end in
    // CR LF again.
    const QList<QByteArray> l240 = bytes(fixture("retorno_104_240.ret")).split('\n');
    auto com = [&](const char* nome, QByteArray primeira, int resto = 4) {
        QByteArray dados = primeira + "\n";
        for (int i = 1; i < resto; ++i)
            dados += l240[i] + "\n";
        // f is closed when the lambda returns, which puts the data on disk before the caller reads
        // the path.
        QFile f(arquivo(nome));
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        return arquivo(nome);
    };
    auto regra = [] { return regraBanco(u"104"_s, OperacaoBanco::LerRetorno, u"%s"_s, u"%s"_s); };
    TgbCobranca c;
    EXPECT_EQ(mensagem([&] { regra()->LerRetorno(c, {}); }), u"O retorno está vazio. Não há dados para processar"_s);
    // A line of 300 characters is neither 240 nor 400 long, so no layout is recognised and the
    // collection stays at laOutro.
    EXPECT_EQ(mensagem([&] { regra()->LerRetorno(c, {QString(300, u' ')}); }), u"Tamanho de registro inválido: 300"_s);
    EXPECT_EQ(c.LayoutArquivo, laOutro);

    QByteArray h = l240[0].chopped(1); // without its CR
    QByteArray h1 = h;
    // Index 142 is position 143, where a return has 2. This refusal starts with the path of the
    // file.
    h1[142] = '1';
    c.NomeArquivo = com("143.ret", h1);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              c.NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB240"_s);
    QByteArray h341 = h;
    // The bank code is the first three characters. The lines go straight to the rule of bank 104,
    // so that it is this rule which meets the foreign code, whatever bank the header names.
    h341.replace(0, 3, "341");
    c.NomeArquivo = com("341.ret", h341);
    EXPECT_EQ(mensagem([&] { regra()->LerRetorno(c, cnab::lerLinhas(c.NomeArquivo)); }),
              u"Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"_s);
    QByteArray h8 = h;
    // Index 7 is position 8, the record type; with 1 the first line no longer counts as a file
    // header.
    h8[7] = '1';
    c.NomeArquivo = com("pos8.ret", h8);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              u"Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"_s);
    QStringList semT01 = cnab::lerLinhas(fixture("retorno_104_240.ret"));
    // Positions 9 to 11 of the batch header tell a return batch, T01, from a remittance one, R01.
    semT01[1].replace(8, 3, u"R01"_s);
    EXPECT_EQ(mensagem([&] { cnab::LerRetornoCNAB240(c, semT01); }), u"Este não é um lote de retorno de cobrança"_s);
    // Called directly, the reader checks the length itself, and its message has no line number.
    EXPECT_EQ(mensagem([&] { cnab::LerRetornoCNAB240(c, {QString(400, u' ')}); }),
              u"Tamanho de registro diferente de 240 bytes. Tamanho = 400 bytes"_s);
}
