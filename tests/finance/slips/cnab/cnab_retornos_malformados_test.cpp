// Returns that are not whole or not of one account are refused by every bank's reader before any title is handed
// out; the same file with LF line ends reads as with CR LF.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include "tests/finance/slips/cnab/cnab_fixture.h"
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;
using cnabtest::fixture;
using cnabtest::mensagem;

namespace {

// Where one reader's fixture has the fields that the cases spoil or quote. Positions count from 1
// and include both ends, while detalhe and ultimoDetalhe are line indexes from 0, so the messages
// add 1 to them.
struct Leitor {
    const char* nome;
    const char* arquivo;
    const char* banco; // written into the header when not empty (653 reads the 341 layout)
    int tamanho;
    int detalhe;                                    // index of a detail line (0-based)
    int agenciaIni, agenciaFim, contaIni, contaFim; // agency and account in that detail
    int contaCabecalhoIni, contaCabecalhoFim;       // the account in the header
    int ultimoDetalhe;                              // index of the last detail read
    int valorIni, valorFim;                         // its document amount
    int contagemIni;                                // the trailer's count (on the last line)
};

// 341 and 653 share one fixture and the same columns; they differ in the bank code that linhasDe
// puts into the header.
const Leitor kLeitores[] = {
    {"341", "retorno_341.ret", "", 400, 2, 18, 21, 24, 28, 33, 37, 6, 153, 165, 395},
    {"653", "retorno_341.ret", "653", 400, 2, 18, 21, 24, 28, 33, 37, 6, 153, 165, 395},
    {"104 CNAB 400", "retorno_104_400.ret", "", 400, 1, 18, 21, 22, 32, 31, 41, 2, 153, 165, 395},
    {"104 CNAB 240", "retorno_104_240.ret", "", 240, 2, 18, 22, 24, 35, 59, 70, 6, 82, 96, 24},
};

QStringList linhasDe(const Leitor& l)
{
    QStringList linhas = cnab::lerLinhas(fixture(l.arquivo));
    // Tests the first character, so an empty banco leaves the header alone. Positions 77 to 79
    // hold the bank in the 400-character header.
    if (*l.banco)
        linhas[0].replace(76, 3, QString::fromLatin1(l.banco));
    return linhas;
}

// Returns void because ASSERT_TRUE needs that. A failed ASSERT leaves this function but not the
// test that called it.
void gravar(const QString& nome, const QStringList& linhas, const char* fim)
{
    QByteArray dados;
    // Windows-1252 has one byte per character, so a line keeps its length in the file; accents in
    // UTF-8 would make it longer.
    for (const QString& linha : linhas)
        dados += cnab::paraWindows1252(linha) + fim;
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// One way to damage a return: estraga changes the lines in place, mensagem tells the refusal
// expected.
struct Caso {
    const char* nome;
    std::function<void(const Leitor&, QStringList&)> estraga;
    // The refusal, given the reader and the lines as they were before the change.
    std::function<QString(const Leitor&, const QStringList&)> mensagem;
};

// Changes the last digit and nothing else, so length and format stay valid and the account alone
// is wrong: 12345 becomes 12346, and 12349 becomes 12348 because 9 has no next digit. The account
// must not be empty.
QString contaTrocada(QString conta)
{
    conta[conta.size() - 1] =
        conta.at(conta.size() - 1) == u'9' ? u'8' : QChar(conta.at(conta.size() - 1).unicode() + 1);
    return conta;
}

} // namespace

class CnabRetornoMalformadoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(CnabRetornoMalformadoTest, EveryReaderRefusesTheWholeFileAndHandsOutNothing)
{
    const Caso casos[] = {
        {"a detail one character short", [](const Leitor& l, QStringList& s) { s[l.detalhe].chop(1); },
         [](const Leitor& l, const QStringList&) {
             return u"Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes (linha %3)"_s.arg(l.tamanho)
                 .arg(l.tamanho - 1)
                 .arg(l.detalhe + 1);
         }},
        {"a detail one character long", [](const Leitor& l, QStringList& s) { s[l.detalhe].insert(100, u'0'); },
         [](const Leitor& l, const QStringList&) {
             return u"Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes (linha %3)"_s.arg(l.tamanho)
                 .arg(l.tamanho + 1)
                 .arg(l.detalhe + 1);
         }},
        {"cut after the last detail",
         [](const Leitor& l, QStringList& s) {
             // Takes off the file trailer, in CNAB 240 the batch trailer too, and then whatever
             // still follows the last detail, so that the file ends in a detail record.
             s.removeLast();
             if (l.tamanho == 240)
                 s.removeLast(); // the batch trailer too
             while (s.size() - 1 > l.ultimoDetalhe)
                 s.removeLast();
         },
         [](const Leitor& l, const QStringList&) {
             // The record type quoted is that of a detail, 3 in CNAB 240 and 1 in CNAB 400.
             return u"O arquivo não termina com o registro trailer: a última linha (%1) é um registro do tipo \"%2\""_s
                 .arg(l.ultimoDetalhe + 1)
                 .arg(l.tamanho == 240 ? u"3"_s : u"1"_s);
         }},
        {"a trailer counting one record more",
         [](const Leitor& l, QStringList& s) {
             // The count is six digits wide and is written back with its zeros, so the length
             // check passes and the count itself is what gets refused.
             const int n = cnab::posicoes(s.last(), l.contagemIni, l.contagemIni + 5).toInt();
             s.last().replace(l.contagemIni - 1, 6, QString::number(n + 1).rightJustified(6, u'0'));
         },
         [](const Leitor& l, const QStringList& s) {
             // CNAB 240 has two headers and two trailers around the details, CNAB 400 one of each.
             // In CNAB 240 the lines are segments, so this counts segments and not titles.
             const qsizetype detalhes = s.size() - (l.tamanho == 240 ? 4 : 2);
             return u"O %1 informa %2 registros de detalhe, mas o arquivo tem %3"_s
                 .arg(l.tamanho == 240 ? u"trailer do arquivo"_s : u"trailer"_s)
                 .arg(detalhes + 1)
                 .arg(detalhes);
         }},
        {"a detail of another account",
         [](const Leitor& l, QStringList& s) {
             // contaTrocada gives the same result here and in the message below, which starts from
             // the undamaged lines.
             const QString conta = cnab::posicoes(s[l.detalhe], l.contaIni, l.contaFim);
             s[l.detalhe].replace(l.contaIni - 1, conta.size(), contaTrocada(conta));
         },
         [](const Leitor& l, const QStringList& s) {
             // The detail is quoted from its own columns and the header from others: the agency of
             // the header is at 53 to 57 in CNAB 240 and at 27 to 30 in CNAB 400.
             const QString agencia = cnab::posicoes(s[l.detalhe], l.agenciaIni, l.agenciaFim);
             const QString conta = cnab::posicoes(s[l.detalhe], l.contaIni, l.contaFim);
             return u"O detalhe da linha %1 é da agência %2, conta %3, e não da agência %4, conta %5 do cabeçalho"_s
                 .arg(l.detalhe + 1)
                 .arg(agencia, contaTrocada(conta),
                      l.tamanho == 240 ? cnab::posicoes(s[0], 53, 57) : cnab::posicoes(s[0], 27, 30),
                      cnab::posicoes(s[0], l.contaCabecalhoIni, l.contaCabecalhoFim));
         }},
        {"a letter in the last detail's amount",
         // its second digit
         [](const Leitor& l, QStringList& s) { s[l.ultimoDetalhe][l.valorIni] = u'X'; },
         [](const Leitor& l, const QStringList& s) {
             // valorIni counts from 1, so used as an index it hits the second digit, which is
             // index 1 of the quoted field. The damage is in the last detail on purpose: the
             // titles before it read well and must still not be handed out.
             return u"Valor inválido na linha %1, posições %2 a %3: '%4'"_s.arg(l.ultimoDetalhe + 1)
                 .arg(l.valorIni)
                 .arg(l.valorFim)
                 .arg(cnab::posicoes(s[l.ultimoDetalhe], l.valorIni, l.valorFim).replace(1, 1, u"X"_s));
         }},
    };
    for (const Leitor& l : kLeitores) {
        const QStringList bom = linhasDe(l);
        for (const Caso& caso : casos) {
            // Spoils a copy, because bom is needed intact for the next case and for the expected
            // message.
            QStringList linhas = bom;
            caso.estraga(l, linhas);
            // The hash makes a file name out of a case name with spaces and an apostrophe. The
            // next reader overwrites the file.
            const QString nome = dir.filePath(u"ret_%1.ret"_s.arg(qHash(QString::fromLatin1(caso.nome))));
            gravar(nome, linhas, "\r\n");
            TgbCobranca c;
            c.NomeArquivo = nome;
            EXPECT_EQ(mensagem([&] { c.LerRetorno(); }), caso.mensagem(l, bom)) << l.nome << ": " << caso.nome;
            // Zero titles, not the ones read before the error: the collection must not hold part
            // of a file.
            EXPECT_EQ(c.Titulos().Count(), 0) << l.nome << ": " << caso.nome;
        }
    }
}

TEST_F(CnabRetornoMalformadoTest, LineFeedEndsReadAsCarriageReturnLineFeed)
{
    for (const Leitor& l : kLeitores) {
        const QStringList linhas = linhasDe(l);
        TgbCobranca crlf, lf;
        crlf.NomeArquivo = dir.filePath(u"crlf.ret"_s);
        lf.NomeArquivo = dir.filePath(u"lf.ret"_s);
        gravar(crlf.NomeArquivo, linhas, "\r\n");
        gravar(lf.NomeArquivo, linhas, "\n");
        ASSERT_TRUE(crlf.LerRetorno()) << l.nome;
        ASSERT_TRUE(lf.LerRetorno()) << l.nome;
        // More than one title, so the loop below really compares something. The equal counts
        // checked next keep its index valid in both collections.
        ASSERT_GT(crlf.Titulos().Count(), 1) << l.nome;
        ASSERT_EQ(lf.Titulos().Count(), crlf.Titulos().Count()) << l.nome;
        for (int i = 0; i < crlf.Titulos().Count(); ++i) {
            EXPECT_EQ(lf.Titulos()[i].NossoNumero, crlf.Titulos()[i].NossoNumero) << l.nome;
            EXPECT_EQ(lf.Titulos()[i].ValorDocumento, crlf.Titulos()[i].ValorDocumento) << l.nome;
        }
    }
}

TEST_F(CnabRetornoMalformadoTest, TheDriverRefusesARecordOfAnotherLengthForAnyBank)
{
    // A bank without file processing reads nothing, but a file of mixed lengths is refused before it is asked.
    QStringList linhas = cnab::lerLinhas(fixture("retorno_341.ret"));
    // Puts another bank into the header of a 341 file, whose lines are otherwise whole.
    linhas[0].replace(76, 3, u"237"_s);
    linhas[4].chop(3);
    const QString nome = dir.filePath(u"237.ret"_s);
    gravar(nome, linhas, "\r\n");
    TgbCobranca c;
    c.NomeArquivo = nome;
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }),
              u"Tamanho de registro diferente de 400 bytes. Tamanho = 397 bytes (linha 5)"_s);
    // Three blanks restore the length but not the content. The file is then accepted, since
    // nothing reads its details for this bank: the call returns true and leaves no titles.
    linhas[4] += u"   "_s;
    gravar(nome, linhas, "\r\n");
    EXPECT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.Titulos().Count(), 0);
}
