// Remittance writers refuse a value that does not fit its field, naming the title, and write no file; bank 104's
// files carry the slip's own number whole, there and back.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include "tests/finance/slips/cnab/cnab_fixture.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;
using cnabtest::mensagem;

namespace {

// A title of the bank in the given layout, ready to be written.
std::unique_ptr<TgbTitulo> titulo(const QString& banco)
{
    // The shared title is the base for each bank. Banks 341 and 653 keep its agency, account and
    // own number; bank 104 gets its own below, because its own number has 17 digits where the
    // others have 8.
    auto t = slipstest::tituloItauComPagador();
    TgbContaBancaria& c = t->Cedente().ContaBancaria();
    c.Banco().setCodigo(banco);
    t->Cedente().TipoInscricao = tiPessoaJuridica;
    t->TipoOcorrencia = toRemessaRegistrar;
    t->SeuNumero = u"SN-0001"_s;
    // 22300 units with two decimals are 223.00, far inside the amount field of each layout.
    t->ValorDocumento = db::Decimal::fromUnits(22300, 2);
    t->EmissaoBoleto = ebClienteEmite;
    if (banco == u"104"_s) {
        c.CodigoAgencia = u"1234"_s;
        c.NumeroConta = u"123456"_s;
        t->Cedente().CodigoCedente = u"290274"_s;
        t->SeuNumero = u"12345"_s;
        t->Carteira = u"14"_s;
        t->NossoNumero = u"14000000000012345"_s;
    }
    return t;
}

// One writer under test with the widths of its fields. The cases derive from these widths both the
// value that is one digit too long and the width quoted in the message, so a wrong width here
// fails the test.
struct Escritor {
    const char* nome;
    const char* banco;
    TLayoutArquivo layout;
    int largValor;     // digits of the document amount
    int largNosso;     // digits of the own number
    int largAgencia;   // digits of the agency
    bool escreveJuros; // the layout writes the interest amount
};

// Bank 104 appears twice because its layouts differ: CNAB 240 has 15 digits for the amount and 5
// for the agency, CNAB 400 has 13 and 4 and does not write the interest.
const Escritor kEscritores[] = {
    {"341", "341", laCNAB400, 13, 8, 4, true},
    {"653", "653", laCNAB400, 13, 8, 4, true},
    {"104 CNAB 400", "104", laCNAB400, 13, 17, 4, false},
    {"104 CNAB 240", "104", laCNAB240, 15, 17, 5, true},
};

// Ones rather than zeros, so that each digit counts: leading zeros beyond the width would be
// accepted.
QString digitos(int n) { return QString(n, u'1'); }

} // namespace

class CnabRemessaRecusaTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(CnabRemessaRecusaTest, AValueThatDoesNotFitIsRefusedNamingTheTitleAndNoFileIsWritten)
{
    // Each case spoils a title with muda and builds the expected message from the spoiled title,
    // so the message shows the value exactly as it was set.
    const struct {
        const char* nome;
        std::function<void(const Escritor&, TgbTitulo&)> muda;
        std::function<QString(const Escritor&, const TgbTitulo&)> mensagem;
        // Set for a case that needs the interest amount to be written; a layout that leaves it out
        // has nothing to refuse.
        bool soComJuros;
    } casos[] = {
        {"amount zero", [](const Escritor&, TgbTitulo& t) { t.ValorDocumento = db::Decimal(); },
         [](const Escritor&, const TgbTitulo&) { return u"O valor do documento (0,00) deve ser maior que zero"_s; },
         false},
        {"negative amount", [](const Escritor&, TgbTitulo& t) { t.ValorDocumento = db::Decimal(-1); },
         [](const Escritor&, const TgbTitulo&) { return u"O valor do documento (-1,00) deve ser maior que zero"_s; },
         false},
        {"amount one digit too long",
         [](const Escritor& e, TgbTitulo& t) {
             // For 13 digits the loop multiplies 11 times and gives 100000000000 reais, which is
             // 10000000000000 cents, 14 digits. For 15 digits it gives 16, still well within
             // qint64.
             qint64 reais = 1; // 1 and as many zeros as the field has digits, in cents
             for (int i = 2; i < e.largValor; ++i)
                 reais *= 10;
             t.ValorDocumento = db::Decimal(reais);
         },
         [](const Escritor& e, const TgbTitulo& t) {
             return u"O valor %1 não cabe nos %2 dígitos do campo"_s
                 .arg(db::formatDecimal(u"#,##0.00"_s, t.ValorDocumento))
                 .arg(e.largValor);
         },
         false},
        {"own number one digit too long",
         [](const Escritor& e, TgbTitulo& t) { t.NossoNumero = digitos(e.largNosso + 1); },
         [](const Escritor& e, const TgbTitulo& t) {
             return u"O número \"%1\" não cabe nos %2 dígitos do campo"_s.arg(t.NossoNumero).arg(e.largNosso);
         },
         false},
        {"agency one digit too long",
         [](const Escritor& e, TgbTitulo& t) {
             // Gives 11111 for a field of 4 digits and 111111 for one of 5.
             t.Cedente().ContaBancaria().CodigoAgencia = digitos(e.largAgencia + 1);
         },
         [](const Escritor& e, const TgbTitulo& t) {
             return u"O número \"%1\" não cabe nos %2 dígitos do campo"_s.arg(t.Cedente().ContaBancaria().CodigoAgencia)
                 .arg(e.largAgencia);
         },
         false},
        {"negative interest", [](const Escritor&, TgbTitulo& t) { t.ValorMoraJuros = db::Decimal::fromUnits(-150, 2); },
         [](const Escritor&, const TgbTitulo&) { return u"O valor -1,50 é negativo"_s; }, true},
    };
    // Runs each case against each writer, except the interest case where the layout does not write
    // interest.
    for (const Escritor& e : kEscritores) {
        for (const auto& caso : casos) {
            if (caso.soComJuros && !e.escreveJuros)
                continue;
            TgbCobranca c;
            c.LayoutArquivo = e.layout;
            c.DataArquivo = QDateTime(QDate(2026, 6, 1), QTime(8, 0));
            // A good title goes in first, under another SeuNumero. The message must therefore name
            // the second title, and a writer that put out records as it went would leave a file
            // with the first one in it.
            auto bom = titulo(QString::fromLatin1(e.banco));
            bom->SeuNumero = u"12344"_s;
            c.Titulos().Add(*bom);
            auto t = titulo(QString::fromLatin1(e.banco));
            caso.muda(e, *t);
            c.Titulos().Add(*t);
            // The name is shared by all cases in the directory. That works because no case may
            // create the file; if one did, the existence check of the later ones would fail as
            // well.
            c.NomeArquivo = dir.filePath(u"recusada.rem"_s);
            // The call after the stream operator runs when the comparison has failed, since
            // googletest evaluates the streamed text just then. It repeats the whole GerarRemessa
            // to show the message.
            EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
                      u"Título %1 (Nosso Número: %2): "_s.arg(t->SeuNumero, t->NossoNumero) + caso.mensagem(e, *t))
                << e.nome << ": " << caso.nome << ": " << mensagem([&] { c.GerarRemessa(); }).toStdString();
            EXPECT_FALSE(QFile::exists(c.NomeArquivo)) << e.nome << ": " << caso.nome;
        }
    }
}

TEST_F(CnabRemessaRecusaTest, LeadingZerosBeyondTheWidthAreNoCut)
{
    for (const Escritor& e : kEscritores) {
        TgbCobranca c;
        c.LayoutArquivo = e.layout;
        auto t = titulo(QString::fromLatin1(e.banco));
        const QString agencia = t->Cedente().ContaBancaria().CodigoAgencia;
        // For bank 104 the agency 1234 becomes 0001234, seven characters whose value still fits.
        // The writer must drop the surplus zeros and pad to its own width: 1234 in CNAB 400, 01234
        // in CNAB 240.
        t->Cedente().ContaBancaria().CodigoAgencia = u"000"_s + agencia;
        c.Titulos().Add(*t);
        c.NomeArquivo = dir.filePath(u"zeros.rem"_s);
        EXPECT_TRUE(c.GerarRemessa()) << e.nome;
        const QStringList linhas = cnab::lerLinhas(c.NomeArquivo);
        // The detail (segment P in CNAB 240) has the agency from position 18.
        EXPECT_EQ(cnab::posicoes(linhas.at(e.layout == laCNAB240 ? 2 : 1), 18, 18 + e.largAgencia - 1),
                  agencia.rightJustified(e.largAgencia, u'0'))
            << e.nome;
    }
}

// The slip's own number of bank 104 goes into both remittances as the slip prints it, and a return the bank
// makes of it gives the same number back.
TEST_F(CnabRemessaRecusaTest, Bank104OwnNumberFromSlipToRemittanceToReturn)
{
    auto t = titulo(u"104"_s);
    QString agencia, nosso, carteira, especie, uso;
    regraBanco(u"104"_s, OperacaoBanco::FormatarBoleto, u"%s"_s, u"%s"_s)
        ->FormatarBoleto(*t, agencia, nosso, carteira, especie, uso);
    // The slip prints the own number with its check digit after a hyphen; the files are compared
    // with the part before it.
    const QString doBoleto = nosso.section(u'-', 0, 0);
    ASSERT_EQ(doBoleto, u"14000000000012345"_s);

    // CNAB 400: the detail's 57-73; the bank answers with the same head of the record.
    {
        // The return is made out of the remittance just written, so its agency and account match
        // in header and detail, which the reader compares.
        TgbCobranca c;
        c.LayoutArquivo = laCNAB400;
        c.DataArquivo = QDateTime(QDate(2026, 6, 1), QTime(8, 0));
        c.Titulos().Add(*t);
        c.NomeArquivo = dir.filePath(u"104.rem"_s);
        ASSERT_TRUE(c.GerarRemessa());
        const QStringList rem = cnab::lerLinhas(c.NomeArquivo);
        EXPECT_EQ(cnab::posicoes(rem[1], 57, 73), doBoleto);
        QString cabecalho = rem[0];
        // Eleven characters are replaced by eleven, so the header keeps its length and the columns
        // behind it, the account among them.
        cabecalho.replace(0, 11, u"02RETORNO01"_s);
        // Keeps the record through position 73, where the own number ends, and fills it up with
        // blanks to 400.
        QString detalhe = rem[1].left(73) + QString(327, u' ');
        // 021 goes to positions 80 to 82, and zeros to the document amount at 153 to 165.
        detalhe.replace(79, 3, u"021"_s).replace(152, 13, QString(13, u'0'));
        // The positions count from 1 and replace counts from 0, hence the ini - 1. Each is the
        // start of another field of 13 digits that is set to zero instead of blank.
        for (int ini : {176, 215, 228, 241, 267, 280})
            detalhe.replace(ini - 1, 13, QString(13, u'0'));
        // Positions 395 to 400 number the records. The detail is 2 and the trailer 3, which the
        // reader takes as one detail between header and trailer.
        detalhe.replace(394, 6, u"000002"_s);
        const QString trailer = u"9"_s + QString(393, u' ') + u"000003"_s;
        cnab::gravarLinhas(dir.filePath(u"104.ret"_s), {cabecalho, detalhe, trailer});
        // A fresh collection, so the number compared below can have come from nowhere but the
        // file.
        TgbCobranca r;
        r.NomeArquivo = dir.filePath(u"104.ret"_s);
        ASSERT_TRUE(r.LerRetorno());
        ASSERT_EQ(r.Titulos().Count(), 1);
        EXPECT_EQ(r.Titulos()[0].NossoNumero, doBoleto);
        EXPECT_EQ(r.Titulos()[0].TipoOcorrencia, toRetornoLiquidado);
    }
    // CNAB 240: segment P's 41-57, segment T's 41-57.
    {
        TgbCobranca c;
        c.LayoutArquivo = laCNAB240;
        c.DataArquivo = QDateTime(QDate(2026, 6, 1), QTime(8, 0));
        c.Titulos().Add(*t);
        c.NomeArquivo = dir.filePath(u"104_240.rem"_s);
        ASSERT_TRUE(c.GerarRemessa());
        const QStringList rem = cnab::lerLinhas(c.NomeArquivo);
        const QString p = rem[2];
        EXPECT_EQ(cnab::posicoes(p, 14, 14), u"P"_s);
        EXPECT_EQ(cnab::posicoes(p, 41, 57), doBoleto);
        QString cabecalho = rem[0];
        // Position 143 set to 2 and T01 in the batch header turn the two remittance headers into
        // those of a return.
        cabecalho[142] = u'2';
        QString lote = rem[1];
        lote.replace(8, 3, u"T01"_s);
        // Segment T shares the first 57 positions with segment P, apart from the letter and the
        // movement code changed next. The 183 blanks complete the 240.
        QString segT = p.left(57) + QString(183, u' ');
        segT[13] = u'T';
        // Positions 16 and 17 get movement 06, which the test expects back as a paid title, 74 to
        // 81 the due date and 82 to 96 the amount as zeros.
        segT.replace(15, 2, u"06"_s).replace(73, 8, u"10072026"_s).replace(81, 15, QString(15, u'0'));
        segT.replace(198, 15, QString(15, u'0'));
        // The batch trailer counts three records: batch header, segment T and itself.
        const QString t5 = u"10400015"_s + QString(9, u' ') + u"000003"_s + QString(217, u' ');
        // The file trailer gives one batch and five records, the number of lines written. There is
        // no segment U, and the title must still be read.
        const QString t9 = u"10499999"_s + QString(9, u' ') + u"000001000005"_s + QString(211, u' ');
        cnab::gravarLinhas(dir.filePath(u"104_240.ret"_s), {cabecalho, lote, segT, t5, t9});
        TgbCobranca r;
        r.NomeArquivo = dir.filePath(u"104_240.ret"_s);
        ASSERT_TRUE(r.LerRetorno());
        ASSERT_EQ(r.Titulos().Count(), 1);
        EXPECT_EQ(r.Titulos()[0].NossoNumero, doBoleto);
        EXPECT_EQ(r.Titulos()[0].TipoOcorrencia, toRetornoLiquidado);
    }
}
