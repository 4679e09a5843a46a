// The promissory note: due date and amount in words in two lines filled with asterisks, one note per title of
// list 0 with the titles it settled.
#include "finance/receivable/tf_rrelatorio_nota_promissoria.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/report/label_item.h"
#include "tests/finance/finance_fixture.h"
#include <QDir>
#include <QRegularExpression>

namespace {

// Checks how the promissory note report words a title's due date and value and how it prints the
// titles a note settled. The fixture stores two notes and two ordinary titles, the latter tied to
// the first note through receipts. The test puts the notes' keys in list 0, opens the report's
// query, then steps through it calling the band's before-print handler by hand, so the label texts
// can be read without printing. Rendering comes last and checks the texts and page image of the
// finished document.
class NotaPromissoriaTest : public TitulosTest {
protected:
    void SetUp() override
    {
        TitulosTest::SetUp();
        // Old receipts go first, so the only settlements are the two inserted below. City and
        // state are set because the issue line is built from them: "CAMPO GRANDE/MS, 01/02/2026".
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo;"
                            "UPDATE talmo_fis.empresa SET cidade = 'CAMPO GRANDE', uf = 'MS' WHERE codigo_empresa = 1;"));
        addTitulo(201, {{QStringLiteral("numero_titulo"), QStringLiteral("'NP-201'")},
                        {QStringLiteral("valor"), QStringLiteral("2.50")},
                        {QStringLiteral("data_vencimento"), QStringLiteral("DATE '2026-03-05'")},
                        {QStringLiteral("data_emissao"), QStringLiteral("DATE '2026-02-01'")}});
        // The value is this large so that its wording cannot fit in one line and the wrap has to
        // be used.
        addTitulo(202, {{QStringLiteral("numero_titulo"), QStringLiteral("'NP-202'")},
                        {QStringLiteral("valor"), QStringLiteral("987654321777.77")},
                        {QStringLiteral("data_vencimento"), QStringLiteral("DATE '2026-12-31'")}});
        // 203 and 204 were settled by note 201 (through their receipts)
        addTitulo(203, {{QStringLiteral("numero_titulo"), QStringLiteral("'OR-203'")}});
        addTitulo(204, {{QStringLiteral("numero_titulo"), QStringLiteral("'OR-204'")}, {QStringLiteral("valor"), QStringLiteral("50")}});
        // The path is title 203 to receipt 9801 to note 201, and 204 to 9802 to 201. The two net
        // values, 1.25 each, add up to the note's 2.50. Note 202 gets no link, so it has no
        // settled title to print.
        exec(QStringLiteral(
            "INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo, sequencial_titulo_receber,"
            " valor_bruto, valor_liquido) VALUES (9801, 203, 100, 1.25), (9802, 204, 50, 1.25);"
            "INSERT INTO talmo_fin.link_recebimento_nota (id_recebimento_titulo, sequencial_titulo_receber) VALUES"
            " (9801, 201), (9802, 201);"));
    }

    // Each note's two texts as the labels hold them before it prints, by title number.
    static QMap<QString, QStringList> textos(finance::TF_RRelatorioNotaPromissoria& nota)
    {
        // Keyed by title number, so the checks don't depend on the order in which the query
        // returns the notes.
        QMap<QString, QStringList> t;
        db::Query& q = *nota.Q_Relatorio;
        for (q.first(); !q.eof(); q.next()) {
            // The handler words the current record, so it has to run after each move of the cursor
            // and before the labels are copied.
            nota.DetailBand1BeforePrint();
            // Positions 0 and 1 are the date lines, 2 and 3 the amount lines, 4 and 5 the
            // unwrapped date and amount.
            t[q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString()] =
                QStringList{nota.Linha1ExtensoData->text, nota.Linha2ExtensoData->text, nota.Linha1ValorExtenso->text,
                            nota.Linha2ValorExtenso->text, nota.textoData, nota.textoValor};
        }
        return t;
    }
};

QString semEnchimento(QString linha)
{
    // Takes the fill off one blank-asterisk pair at a time: "reais * * *" becomes "reais". A line
    // made only of such pairs ends up empty, which is how the test sees that no words reached it.
    while (linha.endsWith(QStringLiteral(" *")))
        linha.chop(2);
    return linha;
}

TEST_F(NotaPromissoriaTest, DueDateAndAmountInWordsInTwoFilledLines)
{
    // The list is emptied before it is filled, so keys left by earlier use cannot add notes, and
    // it is filled before the query opens.
    frame::LimpaClausulaIn(0);
    for (qint64 t : {201, 202})
        frame::InsereClausulaIn(0, t);
    finance::TF_RRelatorioNotaPromissoria nota;
    nota.Q_Relatorio->open();
    ASSERT_EQ(nota.Q_Relatorio->recordCount(), 2);
    nota.Q_Relatorio->first();
    EXPECT_EQ(nota.Q_Relatorio->fieldByName(QStringLiteral("DIA_VENCIMENTO")).asString(), QStringLiteral("05"));
    EXPECT_EQ(nota.Q_Relatorio->fieldByName(QStringLiteral("MES_VENCIMENTO")).asString(), QStringLiteral("Março"));
    EXPECT_EQ(nota.Q_Relatorio->fieldByName(QStringLiteral("ANO_VENCIMENTO")).asString(), QStringLiteral("2026"));
    EXPECT_EQ(nota.Q_Relatorio->fieldByName(QStringLiteral("DATA_EMISSAO")).asString(),
              QStringLiteral("CAMPO GRANDE/MS, 01/02/2026"));

    const QMap<QString, QStringList> t = textos(nota);
    const QStringList& curta = t.value(QStringLiteral("NP-201"));
    // A title missing from the map yields an empty list, so the size is asserted before any
    // position is read.
    ASSERT_EQ(curta.size(), 6);
    EXPECT_EQ(curta[4], QStringLiteral("cinco  dia(s) do mês de Março do ano de dois mil e vinte e seis  "));
    EXPECT_EQ(curta[5], QStringLiteral("dois reais e cinquenta centavos"));
    // the wrapped lines: the words, then the fill (the wrap takes runs of blanks as one)
    EXPECT_TRUE(curta[0].startsWith(QStringLiteral("cinco dia(s) do mês de Março do ano de dois mil e vinte e seis * *")))
        << curta[0].toStdString();
    EXPECT_TRUE(curta[2].startsWith(QStringLiteral("dois reais e cinquenta centavos * * *"))) << curta[2].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[ *]+$")).match(curta[3]).hasMatch())
        << "a short text leaves the second line to the asterisks";

    // a long amount goes on in the second line; each line ends in the fill
    const QStringList& longa = t.value(QStringLiteral("NP-202"));
    ASSERT_EQ(longa.size(), 6);
    // Both lines lose their fill and are joined with one blank, so the check holds wherever the
    // wrap breaks the text.
    const QString inteiro = semEnchimento(longa[2]) + QLatin1Char(' ') + semEnchimento(longa[3]);
    EXPECT_TRUE(inteiro.startsWith(QStringLiteral("novecentos e oitenta e sete bilhões, seiscentos e cinquenta e quatro "
                                                  "milhões, trezentos e vinte e um mil, setecentos e setenta e sete reais")))
        << inteiro.toStdString();
    EXPECT_FALSE(semEnchimento(longa[3]).isEmpty()) << longa[2].toStdString();
    EXPECT_TRUE(longa[2].endsWith(QStringLiteral(" *")));

    // rendered: two notes, the settled titles of the first, the header of the second with no line
    const report::Document doc = nota.render();
    const QStringList todos = doc.texts();
    EXPECT_EQ(todos.filter(QStringLiteral("Número Título")).size(), 2);
    EXPECT_EQ(todos.filter(QStringLiteral("Nota Promissória referente ao(s) Título(s) :")).size(), 1)
        << "on the first settled line only";
    EXPECT_TRUE(todos.contains(QStringLiteral("OR-203")));
    EXPECT_TRUE(todos.contains(QStringLiteral("OR-204")));
    EXPECT_TRUE(todos.contains(QStringLiteral("R$2,50"))) << todos.join(QLatin1Char('|')).toStdString();
    // Taking the first page of an empty document would be undefined, hence the fatal check here.
    ASSERT_GE(doc.pageCount(), 1);
    const QString png = QDir::temp().filePath(QStringLiteral("nota_promissoria_test.png"));
    report::DocumentOutput::pageImage(doc.pages.front(), 100).save(png);
    EXPECT_TRUE(QFileInfo::exists(png));
}

} // namespace
