/*
 * Writes CNAB remittance files from titles built in memory and reads return files back into
 * titles, checking bytes, report lines and the wording of refusals. Small helpers fill the titles
 * and add them to a TgbCobranca, whose GerarRemessa writes to a temporary directory for comparison
 * with a stored fixture. For the way back, a stored return file is changed at fixed offsets, saved
 * under a new name and given to LerRetorno. File name, date and number have to be set on the
 * object before either call. Offsets in the code count from 0, while positions in messages count
 * from 1.
 */
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include "frame/routines/conversion_error.h"
#include "tests/finance/slips/cnab/cnab_fixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;
using cnabtest::bytes;
using cnabtest::fixture;
using cnabtest::mensagem;

namespace {

// The assertion needs a void function and leaves only this helper when it fails; the calling test
// goes on. The file is closed when f goes out of scope, so the data is complete before anyone
// reads it.
void escrever(const QString& arquivo, const QByteArray& dados)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// The same company is used for each title and only the bank code varies. This lets one set of
// titles serve banks 341, 653, 237 and 001.
void cedente(TgbTitulo& t, const QString& banco)
{
    TgbCedente& c = t.Cedente();
    c.Nome = u"Transportes Ação Ltda"_s;
    c.TipoInscricao = tiPessoaJuridica;
    c.NumeroCPFCGC = u"12345678000190"_s;
    c.CodigoCedente = u"53678"_s;
    c.DigitoCodigoCedente = u"9"_s;
    c.Endereco().Rua = u"Rua A"_s;
    c.Endereco().Numero = u"1"_s;
    c.Endereco().Bairro = u"Centro"_s;
    c.Endereco().Cidade = u"Campinas"_s;
    c.Endereco().Estado = u"SP"_s;
    c.Endereco().CEP = u"13010000"_s;
    c.ContaBancaria().Banco().setCodigo(banco);
    c.ContaBancaria().CodigoAgencia = u"0810"_s;
    c.ContaBancaria().NumeroConta = u"53678"_s;
    c.ContaBancaria().DigitoConta = u"9"_s;
}

// Texts are decoded as UTF-8 so that accents such as those in "São João" reach the generator
// intact. Mind the order of the many like-typed arguments: numero is the tax number and nr the
// house number, and the postal code comes before the city.
void pagador(TgbTitulo& t, TTipoInscricao tipo, const char* numero, const char* nome, const char* rua, const char* nr,
             const char* complemento, const char* bairro, const char* cep, const char* cidade, const char* uf)
{
    TgbPessoa& s = t.Sacado();
    s.TipoInscricao = tipo;
    s.NumeroCPFCGC = QString::fromUtf8(numero);
    s.Nome = QString::fromUtf8(nome);
    s.Endereco().Rua = QString::fromUtf8(rua);
    s.Endereco().Numero = QString::fromUtf8(nr);
    s.Endereco().Complemento = QString::fromUtf8(complemento);
    s.Endereco().Bairro = QString::fromUtf8(bairro);
    s.Endereco().CEP = QString::fromUtf8(cep);
    s.Endereco().Cidade = QString::fromUtf8(cidade);
    s.Endereco().Estado = QString::fromUtf8(uf);
}

// The three titles of the remittance fixture.
void tresTitulos(TgbCobranca& c, const QString& banco = u"341"_s)
{
    // The first title is a plain registration for a natural person, with the address filled in
    // completely.
    TgbTitulo t1;
    cedente(t1, banco);
    t1.TipoOcorrencia = toRemessaRegistrar;
    t1.SeuNumero = u"SN-0001"_s;
    t1.NossoNumero = u"12345678"_s;
    t1.Carteira = u"175"_s;
    t1.NumeroDocumento = u"CTE-1001"_s;
    t1.DataDocumento = QDate(2026, 6, 1);
    t1.DataVencimento = QDate(2026, 7, 10);
    // fromUnits takes the unscaled digits and the number of decimals: 123456 with 2 is 1234.56,
    // and 41 with 2 is 0.41. This keeps amounts exact, with no floating point involved.
    t1.ValorDocumento = db::Decimal::fromUnits(123456, 2);
    t1.ValorMoraJuros = db::Decimal::fromUnits(41, 2);
    t1.EspecieDocumento = edDuplicataMercantil;
    t1.AceiteDocumento = adSim;
    t1.Instrucoes = QStringList{u"Não receber após vencimento"_s};
    pagador(t1, tiPessoaFisica, "12345678901", "Cliente São João", "Rua das Flores", "12", "sala 3", "Centro",
            "01310100", "São Paulo", "SP");
    c.Titulos().Add(t1);

    // The second title is a write-off for a company and carries the optional amounts: a discount
    // with its date, 0.38 of IOF and a rebate of 1.50. Its postal code has five digits and its
    // complement is empty, which tests the padding of short fields.
    TgbTitulo t2;
    cedente(t2, banco);
    t2.TipoOcorrencia = toRemessaBaixar;
    t2.SeuNumero = u"SN-0002"_s;
    t2.NossoNumero = u"258281"_s;
    t2.Carteira = u"175"_s;
    t2.NumeroDocumento = u"CTE-1002"_s;
    t2.DataDocumento = QDate(2026, 6, 2);
    t2.DataVencimento = QDate(2026, 8, 15);
    t2.DataCredito = QDate(2026, 8, 20);
    t2.ValorDocumento = db::Decimal(100);
    t2.DataDesconto = QDate(2026, 8, 10);
    t2.ValorDesconto = db::Decimal(5);
    t2.ValorIOF = db::Decimal::fromUnits(38, 2);
    t2.ValorAbatimento = db::Decimal::fromUnits(150, 2);
    t2.EspecieDocumento = edDuplicataServico;
    pagador(t2, tiPessoaJuridica, "98765432000110", "Empresa Fictícia S/A", "Avenida Paulista", "1000", "",
            "Bela Vista", "01310", "São Paulo", "SP");
    c.Titulos().Add(t2);

    // The third title is sparse on purpose: no SeuNumero, a discount without a date, a payer of
    // type tiOutro, and no district, postal code or state. The fixture thus fixes what is written
    // for missing values.
    TgbTitulo t3;
    cedente(t3, banco);
    t3.TipoOcorrencia = toRemessaProtestar;
    t3.NossoNumero = u"34230"_s;
    t3.Carteira = u"175"_s;
    t3.NumeroDocumento = u"CTE-1003"_s;
    t3.DataDocumento = QDate(2026, 6, 3);
    t3.DataVencimento = QDate(2026, 9, 1);
    t3.ValorDocumento = db::Decimal::fromUnits(7550, 2);
    t3.ValorDesconto = db::Decimal(2);
    t3.EspecieDocumento = edRecibo;
    pagador(t3, tiOutro, "123", "Outro Pagador", "Rua sem nome", "1", "", "", "", "Niterói", "");
    c.Titulos().Add(t3);
}

// Loads the expected report as lines. One empty piece after the final line break is removed, while
// blank lines inside the report stay. The file name differs on each run, so the fixture holds
// <ARQUIVO> in its place.
QStringList esperado(const char* nome, const QString& arquivo)
{
    QFile f(fixture(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QString& l : linhas)
        l.replace(u"<ARQUIVO>"_s, arquivo);
    return linhas;
}

} // namespace

// Gives each test a directory of its own, since the framework builds a new fixture object for each
// one; the directory is removed with the object. arquivo only forms a path and creates nothing, so
// a test can check that a file was not written.
class Cnab341Test : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString arquivo(const char* nome) const { return dir.filePath(QString::fromLatin1(nome)); }
};

TEST_F(Cnab341Test, RemittanceOfThreeTitlesByteForByte)
{
    TgbCobranca c;
    tresTitulos(c);
    c.NomeArquivo = arquivo("remessa.rem");
    // A fixed date and number, because both go into the generated data and the comparison is byte
    // for byte.
    c.DataArquivo = QDateTime(QDate(2026, 6, 1), QTime(8, 30));
    c.NumeroArquivo = 7;
    EXPECT_TRUE(c.GerarRemessa());
    EXPECT_EQ(c.TipoMovimento, tmRemessa); // the default tmRetorno is generated as a remittance
    const QByteArray gerado = bytes(c.NomeArquivo);
    EXPECT_EQ(gerado, bytes(fixture("remessa_341_tres_titulos.rem")));
    // Header, three details and trailer make five lines. The empty piece after the last CR LF is
    // left out, and the CR stays on each line because the split is at LF.
    for (const QByteArray& linha : gerado.split('\n').mid(0, 5))
        EXPECT_EQ(linha.size(), 401); // 400 and the CR

    EXPECT_EQ(*c.Relatorio(), esperado("relatorio_remessa_341.txt", c.NomeArquivo));
}

TEST_F(Cnab341Test, RemittanceOfBank653AndOneTitle)
{
    TgbCobranca c;
    TgbCobranca todos;
    tresTitulos(todos, u"653"_s);
    // Copies the first of the three titles into a second object, so the file has a single detail.
    c.Titulos().Add(todos.Titulos()[0]);
    c.NomeArquivo = arquivo("653.rem");
    c.DataArquivo = QDateTime(QDate(2026, 6, 1), QTime(8, 30));
    c.TipoMovimento = tmRemessaTeste;
    EXPECT_TRUE(c.GerarRemessa());
    // A test remittance keeps its type, whereas the default return type is turned into tmRemessa,
    // as the test above shows.
    EXPECT_EQ(c.TipoMovimento, tmRemessaTeste);
    const QByteArray gerado = bytes(c.NomeArquivo);
    EXPECT_EQ(gerado, bytes(fixture("remessa_653_um_titulo.rem")));
    const QList<QByteArray> linhas = gerado.split('\n');
    EXPECT_EQ(linhas.size(), 4); // three lines and the empty rest after the last CR LF
    // Offset 394 is position 395, the start of the six-digit record number that ends the line. The
    // header is record 1, so the detail is 2 and the trailer 3.
    EXPECT_EQ(linhas[1].mid(394, 6), "000002");
    EXPECT_EQ(linhas[2].mid(394, 6), "000003");
}

TEST_F(Cnab341Test, RemittanceRefusalsWriteNoFile)
{
    const QString nome = arquivo("anterior.rem");
    // A file already stands under the target name, so the test can show that a refused generation
    // does not overwrite or empty it.
    escrever(nome, "arquivo anterior\r\n");

    TgbCobranca c;
    tresTitulos(c);
    c.NomeArquivo = nome;
    TgbTitulo desconto;
    // The bad title comes last, after three valid ones. The refusal therefore arises when earlier
    // titles have already been accepted, and still nothing may reach the file.
    desconto.Assign(c.Titulos()[0]);
    desconto.TipoOcorrencia = toRemessaConcederDesconto;
    desconto.NossoNumero = u"999"_s;
    desconto.SeuNumero = u"SEU-9"_s;
    c.Titulos().Add(desconto);
    EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
              u"Ocorrência inválida em remessa - Nosso número: 999 / Seu número: SEU-9"_s);
    EXPECT_EQ(bytes(nome), QByteArray("arquivo anterior\r\n"));

    TgbCobranca outro;
    tresTitulos(outro);
    // The first title sets the bank, 341; the third now belongs to 104, and the whole remittance
    // is refused.
    outro.Titulos()[2].Cedente().ContaBancaria().Banco().setCodigo(u"104"_s);
    outro.NomeArquivo = arquivo("outro.rem");
    EXPECT_EQ(mensagem([&] { outro.GerarRemessa(); }), u"Titulo não pertence ao banco 341 - Banco Itaú S.A."_s);
    EXPECT_FALSE(QFile::exists(outro.NomeArquivo));
    // The one file left is anterior.rem.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left either

    TgbCobranca vazio;
    vazio.NomeArquivo = arquivo("vazio.rem");
    EXPECT_EQ(mensagem([&] { vazio.GerarRemessa(); }),
              u"Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"_s);
}

// Two kinds of missing support are told apart: bank 237 returns false without an error, while bank
// 001 raises a message naming the bank. A caller must therefore check the result as well as catch
// the error.
TEST_F(Cnab341Test, BanksWithoutFiles)
{
    TgbCobranca bradesco;
    tresTitulos(bradesco, u"237"_s);
    bradesco.NomeArquivo = arquivo("237.rem");
    EXPECT_FALSE(bradesco.GerarRemessa());
    EXPECT_FALSE(QFile::exists(bradesco.NomeArquivo));

    TgbCobranca brasil;
    tresTitulos(brasil, u"001"_s);
    brasil.NomeArquivo = arquivo("001.rem");
    EXPECT_EQ(mensagem([&] { brasil.GerarRemessa(); }),
              u"Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA"_s);

    // A return of bank 237 reads as nothing; one of 001 is refused.
    QByteArray ret = bytes(fixture("retorno_341.ret"));
    QByteArray ret237 = ret;
    // Bytes 76 to 78 of the header hold the bank code that selects the reader. The replacement has
    // the same length, so no other field moves.
    ret237.replace(76, 3, "237");
    escrever(arquivo("237.ret"), ret237);
    TgbCobranca r;
    r.NomeArquivo = arquivo("237.ret");
    // For bank 237 the read succeeds with no titles, so true alone does not mean that anything was
    // read.
    EXPECT_TRUE(r.LerRetorno());
    EXPECT_EQ(r.Titulos().Count(), 0);
    QByteArray ret001 = ret;
    ret001.replace(76, 3, "001");
    escrever(arquivo("001.ret"), ret001);
    r.NomeArquivo = arquivo("001.ret");
    EXPECT_EQ(mensagem([&] { r.LerRetorno(); }),
              u"Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA"_s);
}

TEST_F(Cnab341Test, ReturnFileReadIntoTitles)
{
    TgbCobranca c;
    c.NomeArquivo = fixture("retorno_341.ret");
    ASSERT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.LayoutArquivo, laCNAB400);
    EXPECT_EQ(c.TipoMovimento, tmRetorno);
    EXPECT_EQ(c.NumeroArquivo, 42);
    EXPECT_EQ(c.DataArquivo.date(), QDate(2026, 6, 15));
    // Five titles from eight records: the header, the trailer and one record of another type yield
    // none.
    ASSERT_EQ(c.Titulos().Count(), 5);
    const TgbTitulo& t1 = c.Titulos()[0];
    EXPECT_EQ(t1.TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_EQ(t1.ValorDocumento, db::Decimal::fromUnits(123456, 2));
    EXPECT_EQ(t1.EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(t1.Cedente().Nome, u"TRANSPORTES ACAO LTDA"_s);
    EXPECT_EQ(t1.Cedente().TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(t1.Cedente().CodigoCedente, u"53678"_s);
    EXPECT_EQ(t1.Cedente().ContaBancaria().Banco().Codigo(), u"341"_s);
    EXPECT_EQ(t1.Sacado().TipoInscricao, tiOutro);
    EXPECT_EQ(t1.Sacado().Nome, u"CLIENTE SAO JOAO"_s);
    const TgbTitulo& t2 = c.Titulos()[1];
    EXPECT_EQ(t2.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(t2.EspecieDocumento, edNotaDebito);
    // Together with the 2069 date two checks below, this fixes the century for two-digit years: 70
    // is read as 1970 and 69 as 2069.
    EXPECT_EQ(t2.DataCredito, QDate(1970, 6, 20));
    EXPECT_EQ(t2.ValorOutrosCreditos, db::Decimal::fromUnits(30, 2));
    EXPECT_EQ(c.Titulos()[2].TipoOcorrencia, toRetornoBaixado);
    EXPECT_EQ(c.Titulos()[2].DataCredito, QDate(2069, 1, 31));
    EXPECT_EQ(c.Titulos()[3].TipoOcorrencia, toRetornoOutrasOcorrencias);
    EXPECT_EQ(c.Titulos()[3].EspecieDocumento, edOutros);
    EXPECT_EQ(c.Titulos()[4].TipoOcorrencia, toRetornoDespesasSustacaoProtesto);

    EXPECT_EQ(*c.Relatorio(), esperado("relatorio_retorno_341.txt", c.NomeArquivo));

    // The same file with LF endings reads the same.
    QByteArray lf = bytes(fixture("retorno_341.ret"));
    // Taking out the CR shortens each line by one byte, so a reader working with fixed 402-byte
    // steps would drift. Comparing the fifth title shows that the lines are still found correctly
    // near the end.
    lf.replace("\r\n", "\n");
    escrever(arquivo("lf.ret"), lf);
    TgbCobranca d;
    d.NomeArquivo = arquivo("lf.ret");
    ASSERT_TRUE(d.LerRetorno());
    ASSERT_EQ(d.Titulos().Count(), 5);
    EXPECT_EQ(d.Titulos()[4].NossoNumero, c.Titulos()[4].NossoNumero);
}

TEST_F(Cnab341Test, ReturnRefusals)
{
    const QByteArray ret = bytes(fixture("retorno_341.ret"));
    const QList<QByteArray> linhas = ret.split('\n');
    // Writes the given bytes to a file in the test's directory and returns its path, ready to be
    // assigned to NomeArquivo.
    auto arquivoCom = [&](const char* nome, const QByteArray& dados) {
        escrever(arquivo(nome), dados);
        return arquivo(nome);
    };
    TgbCobranca c;
    ASSERT_EQ(linhas.size(), 9); // eight records and the empty rest
    QByteArray trailer3 = linhas[7];
    // The trailer carries its own record number. The shortened file has three records, so the
    // number is set to 000003 to match. The pieces still end in CR, and adding LF restores the
    // original line ends.
    trailer3.replace(394, 6, "000003");
    c.NomeArquivo = arquivoCom("cabecalho_trailer.ret", linhas[0] + "\n" + linhas[4] + "\n" + trailer3 + "\n");
    // Header, a record of another type and the trailer counting the three: no title.
    EXPECT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.Titulos().Count(), 0);

    // With fewer than three lines the read returns false and raises nothing.
    c.NomeArquivo = arquivoCom("duas.ret", linhas[0] + "\n" + linhas[1] + "\n");
    EXPECT_FALSE(c.LerRetorno());
    c.NomeArquivo = arquivoCom("uma.ret", linhas[0] + "\n");
    EXPECT_FALSE(c.LerRetorno());

    // Two more lines bring each of the next files to three, so they get past the length check and
    // are refused for their header.
    const QByteArray resto = "\n" + linhas[1] + "\n" + linhas[2] + "\n";
    // The length of the first line decides which layout the message names: 240, 400 or, for any
    // other length such as 300, both.
    QByteArray l240(240, ' ');
    l240[142] = '1';
    c.NomeArquivo = arquivoCom("240.ret", l240 + resto);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              c.NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB240"_s);
    c.NomeArquivo = arquivoCom("400.ret", QByteArray(400, ' ') + resto);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              c.NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB400"_s);
    c.NomeArquivo = arquivoCom("300.ret", QByteArray(300, ' ') + resto);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              c.NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"_s);
    EXPECT_EQ(c.LayoutArquivo, laOutro);

    QByteArray de653 = ret;
    de653.replace(76, 3, "653");
    c.NomeArquivo = arquivoCom("653.ret", de653);
    EXPECT_TRUE(c.LerRetorno()); // read by 653 itself
    // A 653 header handed to the reader of 341.
    TgbCobranca d;
    // Calls the reader of 341 directly, since LerRetorno on the object would choose the one for
    // 653 by the header and never reach this refusal.
    d.NomeArquivo = arquivo("653.ret");
    QStringList lidas = finance::slips::cnab::lerLinhas(d.NomeArquivo);
    EXPECT_EQ(
        mensagem([&] { regraBanco(u"341"_s, OperacaoBanco::LerRetorno, u"%s"_s, u"%s"_s)->LerRetorno(d, lidas); }),
        u"Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A."_s);

    c.NomeArquivo = arquivo("nao_existe.ret");
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }), u"O arquivo "_s + c.NomeArquivo + u" não foi localizado"_s);

    // A letter in the third detail's amount: the message names the place, and the two titles read before it are
    // not handed out.
    QByteArray quebrado = ret;
    // Three lines of 402 bytes put the third detail at byte 1206. Offset 158 in it is position
    // 159, the seventh character of the field at 153 to 165, which is where the X appears in the
    // message. The line number is 4 because the header counts as the first.
    const int inicioTerceiro = 3 * 402; // header and two details before it, each 400 bytes and CR LF
    quebrado[inicioTerceiro + 158] = 'X';
    c.NomeArquivo = arquivoCom("quebrado.ret", quebrado);
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }), u"Valor inválido na linha 4, posições 153 a 165: '000000X007550'"_s);
    // c is reused throughout the test, so zero also rules out titles left over from an earlier
    // read.
    EXPECT_EQ(c.Titulos().Count(), 0);
}

TEST_F(Cnab341Test, ReportOfAnEmptyListHasTheNineFileLines)
{
    TgbCobranca c;
    // No file is created here: the report is built from the object's properties, and Relatorio
    // needs neither a read nor a generation first.
    c.NomeArquivo = u"/tmp/x.ret"_s;
    c.NumeroArquivo = 3;
    c.DataArquivo = QDateTime(QDate(2026, 6, 1), QTime(14, 5, 9));
    c.LayoutArquivo = laOutro;
    c.TipoMovimento = tmRetornoTeste;
    const QString igual(80, u'=');
    // With no titles the report is the file block alone: two rules of 80 signs, two blank lines
    // and five labelled values. The time checks zero padding, 14:05:09 and not 14:5:9.
    EXPECT_EQ(*c.Relatorio(),
              (QStringList{igual, QString(), u"Nome do arquivo  : /tmp/x.ret"_s, u"Número do arquivo: 3"_s,
                           u"Data do arquivo  : 01/06/2026 14:05:09"_s, u"Layout do arquivo: Outro"_s,
                           u"Tipo de movimento: Retorno - Teste"_s, QString(), igual}));
}
