// The save of an imported CTe and the partial import into a trip order, on files imported through the
// launcher and the whole import: what is written, the duplicate test (two stations at once too), a failure
// at each write undoing the whole save, the exit of a code typed and not left.
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/import/cte_xml_fixture.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

using importfx::CteXml;
using Detalhe = cte::TF_CteImportarArquivoXMLDetalhe;
using Lancador = cte::TF_CteImportarArquivoXML;
using namespace ui::testing;

namespace {

using Troca = std::pair<QString, QString>;

// The swaps in the variations test use this as the text to be replaced, so it has to match the
// file's infDoc block character for character. A difference would leave the file as it was, and
// the variation would test the plain case again.
const QString kInfDoc =
    QStringLiteral("<infDoc><infNFe><chave>50190311222333000181550010000000011000000015</chave></infNFe></infDoc>");

// Two invoices that differ where the save could go wrong. The models 01 and 04 are expected back
// as 1 and 4, and just the second has a dPrev, so one row must hold a forecast date and the other
// null.
const QString kNotas = QStringLiteral(
    "<infNF><mod>01</mod><serie>1</serie><nDoc>4521</nDoc><dEmi>2019-03-01</dEmi><vBC>100.50</vBC>"
    "<vICMS>12.06</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>100.50</vProd><vNF>110.25</vNF>"
    "<nCFOP>5352</nCFOP></infNF><infNF><mod>04</mod><serie>2</serie><nDoc>77</nDoc><dEmi>2019-03-02</dEmi>"
    "<vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>20.00</vProd><vNF>20.00</vNF>"
    "<nCFOP>5353</nCFOP><dPrev>2019-03-10</dPrev></infNF>");

// Replaces the whole toma3 block, so the payer comes with its own name, CNPJ and address instead
// of pointing at a party already in the file.
const QString kToma4 = QStringLiteral(
    "<toma4><toma>4</toma><CNPJ>44555666000177</CNPJ><xNome>TOMADOR DO SERVICO LTDA</xNome><enderToma>"
    "<xLgr>AV DO TOMADOR</xLgr><nro>50</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
    "<CEP>01001000</CEP><UF>SP</UF><cPais>1058</cPais><xPais>BRASIL</xPais></enderToma><email>toma@example.com</email>"
    "</toma4>");

// The two cargo quantities of 0 beside the file's own.
const Troca kCargasZeradas{QStringLiteral("</infQ></infCarga>"),
                           QStringLiteral("</infQ><infQ><cUnid>03</cUnid><tpMed>UNIDADES</tpMed><qCarga>0.0000</qCarga>"
                                          "</infQ><infQ><cUnid>00</cUnid><tpMed>VOLUME</tpMed><qCarga>0.0000</qCarga>"
                                          "</infQ></infCarga>")};
// Besides putting leading zeros into the file, this pair marks a case: the variations test looks
// for it in the case's swaps to decide whether to check MRODO_RNTRC and ICMS_CST.
const Troca kRntrc{QStringLiteral("<RNTRC>12345678</RNTRC>"), QStringLiteral("<RNTRC>00739357</RNTRC>")};

// A value of a row as text: numbers normalised, null "<null>".
QString comoTexto(const db::Field& f)
{
    // Null is settled before the type, so a null number cannot pass for 0 nor a null text for an
    // empty one. The comparisons of rows rely on this difference.
    if (f.isNull())
        return QStringLiteral("<null>");
    switch (f.dataType()) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    // The window's query and the table may hold the same number with a different scale.
    // Normalising makes 100.50 and 100.5 the same text, so just a real difference in value fails.
    case db::FieldType::Numeric: return f.asDecimal().normalized().toString();
    default: return f.asString();
    }
}

// Gives each test the same start: trip 901, order 601 and link 9011 joining them, with no CTe on
// the link. Tests go through importaArquivo, fill the review with completa, and compare either
// contagens before and after or the saved row with the window's row.
class CteImportacaoGravacaoTest : public CteImportTest {
public:
    // A static function hides the base's one of the same name, so the base's suite set-up has to
    // be called here by hand, and comes first.
    static void SetUpTestSuite()
    {
        CteImportTest::SetUpTestSuite();
        codigosDoArquivo();
    }

protected:
    // The base runs first, then the register entries the file needs, then the trip data. TearDown
    // undoes them in the reverse order, with the base last.
    void SetUp() override
    {
        CteImportTest::SetUp();
        cadastroDoArquivo(true);
        // The link row refers to both the trip and the order, so it is inserted after them. These
        // fixed keys (901, 601, 9011) are repeated as literals throughout the tests; a change here
        // has to be made there too.
        exec(QStringLiteral(R"SQL(
DELETE FROM talmo_fis.cte_pedido;
INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, situacao, id_emitente, data_emissao, data_saida)
VALUES (901, 1, 'P', 101, current_date, current_date);
INSERT INTO talmo_fis.cte_pedido (id_cte_pedido, situacao, data_emissao, id_remetente, valor_pedido)
VALUES (601, 'P', current_date, 111, 5000);
INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte_pedido)
VALUES (9011, 901, 601);
)SQL"));
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its trigger behind, and the next test's
        // writes to that table would then raise an exception. IF EXISTS lets the same clean-up run
        // after tests that made no trigger. The deletes remove what the partial import and the
        // trip-order saves leave under 9011.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.cte_carga;"
                            "DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.cte_documento;"
                            "DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.cte_viagem_pedido_documento;"
                            "DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.cte_viagem_pedido;"
                            "DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.cte_viagem;"
                            "DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.cte;"
                            "DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.cte_viagem_pedido_carga;"
                            "DROP TRIGGER IF EXISTS tg_falha ON talmo_fis.viagem_pedido_docanterior;"
                            "DELETE FROM talmo_fis.cte_viagem_pedido_documento; DELETE FROM talmo_fis.cte_viagem_pedido_carga;"
                            "DELETE FROM talmo_fis.viagem_pedido_docanterior;"));
        cadastroDoArquivo(false);
        CteImportTest::TearDown();
    }

    using Acao = std::function<void(Detalhe&)>;
    // idCte tells three outcomes apart: -1 when the review was not opened, 0 when it opened but no
    // save succeeded, and above 0 the key of the saved CTe.
    struct Importado {
        Resultado r;
        double idCte = -1;
        bool finalizado = false;
    };
    // The file imported through the launcher for company 1 (antes sets the launcher's inputs), the
    // review handed to acao; "&Sair" when acao leaves it open.
    Importado importaArquivo(const CteXml& c, const Acao& acao,
                             const std::function<void(Lancador&)>& antes = {})
    {
        Importado i;
        // The callback fills idCte and finalizado while importa is still running, and the
        // assignment then fills only r, so neither overwrites the other.
        i.r = importa(
            escreve(QStringLiteral("gravacao.xml"), importfx::cteProc(c)), 1,
            [&](Detalhe& w, Lancador&) {
                if (acao)
                    acao(w);
                // Read after acao and before the window is left, as w is at hand only inside this
                // callback.
                i.idCte = w.id_cte;
                i.finalizado = w.v_ProcessoFinalizado;
                // mrNone means the review is still open, and importa could not come back from it.
                // An ASSERT that fails inside acao returns from acao alone, so this exit is still
                // reached and a failed test does not hang on an open window.
                if (w.modalResult() == ui::mrNone)
                    click(w.B_Sair);
            },
            antes);
        return i;
    }
    static db::Field& campo(Detalhe& w, const char* nome)
    {
        return w.Q_PrincipalTMP_CTE->fieldByName(QLatin1String(nome));
    }
    // What the user gives before a save: category, trip, payment form and exit date, each written back.
    static void completa(Detalhe& w, int viagem = 901)
    {
        // The values go straight into the query's fields, not through the edits, so no exit event
        // of an edit runs. AtualizaTemporario then has to be called for them to count.
        campo(w, "ID_CATEGORIA_CTE").setValue(7001);
        // With 0 the trip already in the row is left alone. That is used when the launcher gave
        // the trip, so that a save with trip 901 proves it came from the launcher and not from
        // here.
        if (viagem)
            campo(w, "ID_CTE_VIAGEM").setValue(viagem);
        campo(w, "FORMA_PAGAMENTO").setValue(1);
        campo(w, "DATA_SAIDA").setValue(QDateTime(QDate(2019, 3, 6), QTime(0, 0)));
        w.AtualizaTemporario();
        // A disabled button here means a mandatory item is still listed, and the list is printed
        // with the failure. The ASSERT leaves only completa; the caller goes on to its next line.
        ASSERT_TRUE(w.B_Grava->enabled()) << listaDe(w).toStdString();
    }
    static QString listaDe(Detalhe& w)
    {
        // Walks the window's own query and leaves it at its end, because q is a reference and not
        // a copy. As part of a failure message it runs only when the assertion has failed.
        QStringList l;
        db::Query& q = *w.Q_Inconsistencias;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName(QStringLiteral("INCONSISTENCIA")).asString();
        return l.join(u'\n');
    }
    // Rows each table of the save holds now.
    static QString contagens()
    {
        // One text holds all nine figures, so a single comparison shows whether anything was
        // written. Links are counted twice, in total and with a CTe, because updating link 9011
        // adds no row; the trip mark is summed for the same reason. A change inside an existing
        // row that touches neither of these does not show here.
        return value(QStringLiteral(
            "SELECT concat_ws('/', (SELECT count(*) FROM talmo_fis.cte), (SELECT count(*) FROM talmo_fis.cte_carga),"
            " (SELECT count(*) FROM talmo_fis.cte_documento), (SELECT count(*) FROM talmo_fis.cte_viagem_pedido_documento),"
            " (SELECT count(*) FROM talmo_fis.cte_viagem_pedido),"
            " (SELECT count(*) FROM talmo_fis.cte_viagem_pedido WHERE id_cte IS NOT NULL),"
            " (SELECT sum(existe_cte_importacao) FROM talmo_fis.cte_viagem),"
            " (SELECT count(*) FROM talmo_fis.cte_viagem_pedido_carga),"
            " (SELECT count(*) FROM talmo_fis.viagem_pedido_docanterior))"));
    }
    // The review's row, column by column, as text.
    static QMap<QString, QString> linhaDaJanela(Detalhe& w)
    {
        QMap<QString, QString> m;
        // When a query returns two columns of one name, the first is kept; insert alone would let
        // the later one overwrite it. Names are put in upper case here and in linhaDoCte, since
        // the two maps are matched by key.
        for (db::Field* f : w.Q_PrincipalTMP_CTE->fields())
            if (!m.contains(f->fieldName().toUpper()))
                m.insert(f->fieldName().toUpper(), comoTexto(*f));
        return m;
    }
    static QMap<QString, QString> linhaDoCte(double id)
    {
        db::Query q;
        // The key is held as a double, and arg would format a large one with an exponent. The cast
        // to qint64 makes it plain digits.
        q.setSql(QStringLiteral("SELECT * FROM talmo_fis.cte WHERE id_cte = %1").arg(qint64(id)));
        q.open();
        // An EXPECT, because an ASSERT does not compile in a function that returns a value.
        EXPECT_EQ(q.recordCount(), 1);
        QMap<QString, QString> m;
        for (db::Field* f : q.fields())
            m.insert(f->fieldName().toUpper(), comoTexto(*f));
        return m;
    }
};

// A saved CTe of each variation: its row from the window's row (with the save's own values), cargo above
// 0, the documents of the shown kind, trip-order documents for a given trip order, the link inserted or
// updated, the trip marked, the file's text on the CTe, and the register listing it.
TEST_F(CteImportacaoGravacaoTest, EachVariationSavesTheCteItsRowsTheLinkAndTheXml)
{
    // cargas and documentos are the row counts expected after the save, not what the file holds:
    // the normal case has three cargo quantities in the file and expects one. nome is printed in
    // the trace and also picks the extra check for the paper invoices.
    struct Caso {
        const char* nome;
        QList<Troca> trocas;
        bool pedidoDaViagem; // the launcher gives trip order 9011 of order 601
        int cargas, documentos;
        QString modelos; // the saved documents' models
    };
    // These are 43 digits; an access key has 44, the last being a check digit, so the text goes
    // through comDigito before it is put in the file.
    const QString complementado = importfx::comDigito(QStringLiteral("5019031122233300018157001000000999100001234"));
    // The complement case takes out the whole infCTeNorm block, cargo and documents included, and
    // so expects 0 of both and an empty list of models. Its search text has {V} where the layout
    // version stands, filled in for each version below. For forty NF-e the expected list is "55,"
    // forty times less the last comma.
    std::vector<Caso> casos = {
        {"normal", {kRntrc, kCargasZeradas}, false, 1, 1, QStringLiteral("55")},
        {"under a trip order", {kRntrc}, true, 1, 1, QStringLiteral("55")},
        {"toma4", {{QStringLiteral("<toma3><toma>3</toma></toma3>"), kToma4}}, false, 1, 1, QStringLiteral("55")},
        {"forty NF-e", {{kInfDoc, QStringLiteral("<infDoc>%1</infDoc>").arg(importfx::nfes(40))}}, true, 1, 40,
         QString(QStringLiteral("55,")).repeated(40).chopped(1)},
        {"paper invoices", {{kInfDoc, QStringLiteral("<infDoc>%1</infDoc>").arg(kNotas)}}, false, 1, 2,
         QStringLiteral("1,4")},
        {"complement",
         {{QStringLiteral("<tpCTe>0</tpCTe>"), QStringLiteral("<tpCTe>1</tpCTe>")},
          {QStringLiteral("<infCTeNorm><infCarga><vCarga>50000.00</vCarga><proPred>SOJA EM GRAOS</proPred><infQ><cUnid>01"
                          "</cUnid><tpMed>PESO BRUTO</tpMed><qCarga>1500.2500</qCarga></infQ></infCarga>")
               + kInfDoc
               + QStringLiteral("<infModal versaoModal=\"{V}\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal>"
                                "</infCTeNorm>"),
           QStringLiteral("<infCteComp><chCTe>%1</chCTe></infCteComp>").arg(complementado)}},
         false, 0, 0, QString()},
    };
    // The roles 0, 1 and 2; role 3 is what the file has already and the normal case covers it.
    // Together with the six cases above this makes nine.
    for (int papel = 0; papel <= 2; ++papel)
        casos.push_back({"toma3",
                         {{QStringLiteral("<toma>3</toma></toma3>"), QStringLiteral("<toma>%1</toma></toma3>").arg(papel)}},
                         false, 1, 1, QStringLiteral("55")});
    // Raised before each import, giving 2001 to 2018. Each file thus has a number, and with it an
    // access key, of its own; otherwise the second import would be refused as a duplicate of the
    // first.
    int numero = 2000;
    for (const char* versao : {"3.00", "4.00"}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(versao) + ": " + c.nome);
            // Puts the trip back as SetUp left it, since the checks below count links and
            // trip-order documents and expect the mark to go to 1: a value left by the case before
            // could fail them or make them pass for nothing. The CTes themselves stay, because the
            // register is checked against all of them at the end.
            exec(QStringLiteral("UPDATE talmo_fis.cte_viagem SET existe_cte_importacao = 0;"
                                "UPDATE talmo_fis.cte_viagem_pedido SET id_cte = NULL, id_cte_pedido = 601;"
                                "DELETE FROM talmo_fis.cte_viagem_pedido WHERE id_cte_viagem_pedido <> 9011;"
                                "DELETE FROM talmo_fis.cte_viagem_pedido_documento;"));
            CteXml x;
            x.versao = QString::fromLatin1(versao);
            x.numero = ++numero;
            // The swap is taken by value, as replace changes the string in place and the cases are
            // const and used again for the second version.
            for (Troca t : c.trocas)
                x.antesDeAssinar << Troca{t.first.replace(QStringLiteral("{V}"), x.versao), t.second};
            // importaArquivo builds the file again from the same x. The comparison at the end of
            // the case therefore needs cteProc to give the same text both times.
            const QString arquivo = QString::fromUtf8(importfx::cteProc(x));
            QMap<QString, QString> daJanela;
            ui::testing::ScriptedDialogs::Shown salvo;
            const Importado i = importaArquivo(
                x,
                [&](Detalhe& w) {
                    completa(w, c.pedidoDaViagem ? 0 : 901);
                    // Taken after completa has written back its edits and before the click,
                    // because the save closes the window. This copy is what the saved row is
                    // compared with.
                    daJanela = linhaDaJanela(w);
                    // The answer is queued before the click, since the box opens inside it and
                    // waits for a reply. Nothing pending afterwards proves that the box was shown.
                    session->dialogs.answer(ui::mrOk, QStringLiteral("gravado com sucesso"));
                    click(w.B_Grava);
                    EXPECT_NE(w.modalResult(), ui::mrNone) << "the window closes after the save";
                    EXPECT_EQ(session->dialogs.pending(), 0);
                    // Copied so that it outlives the callback. Its text contains the new key,
                    // which is checked once the import has returned.
                    salvo = session->dialogs.shown().back();
                },
                [&](Lancador& l) {
                    // The five inputs go together: two flags saying that trip and order are given,
                    // and the keys of the trip, the order and the link between them.
                    if (c.pedidoDaViagem) {
                        l.v_ImportadoViagem = true;
                        l.v_importadoPedido = true;
                        l.v_codigoViagemCTE = 901;
                        l.v_codigoPedidoCTE = 601;
                        l.v_codigoPedidoViagemCTE = 9011;
                    }
                });
            // The assertions that stop the test guard what follows: without a review there is no
            // daJanela, and without a key above 0 the queries below would look for a CTe that does
            // not exist.
            ASSERT_TRUE(i.r.revisaoMostrada);
            EXPECT_TRUE(i.finalizado);
            EXPECT_TRUE(i.r.fechou) << "the launcher closes after a save";
            ASSERT_GT(i.idCte, 0);
            // the clerk is told which CTe was saved
            EXPECT_EQ(salvo.text, QStringLiteral("CTe %1 série 1 gravado com sucesso (código %2).")
                                      .arg(x.numero)
                                      .arg(qint64(i.idCte)));
            EXPECT_EQ(salvo.kind, ui::mtInformation);
            const QMap<QString, QString> cte = linhaDoCte(i.idCte);
            // The save's own values.
            EXPECT_EQ(cte.value("SITUACAO"), QStringLiteral("A"));
            EXPECT_EQ(cte.value("ORIGEM"), QStringLiteral("I"));
            EXPECT_EQ(cte.value("CTE_IMPORTADO_TERCEIRO"), QStringLiteral("1"));
            EXPECT_EQ(cte.value("SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("<null>"));
            // The window's edits and the file's values, nulls and leading zeros kept.
            EXPECT_EQ(cte.value("ID_CATEGORIA_CTE"), QStringLiteral("7001"));
            EXPECT_EQ(cte.value("FORMA_PAGAMENTO"), QStringLiteral("1"));
            EXPECT_EQ(cte.value("DATA_SAIDA"), QStringLiteral("06/03/2019"));
            EXPECT_EQ(cte.value("ID_CTE_VIAGEM"), QStringLiteral("901"));
            // Only the cases with this swap carry the number with leading zeros. Read as a number,
            // 00739357 would come back as 739357 and the CST 00 as 0.
            if (c.trocas.contains(kRntrc)) {
                EXPECT_EQ(cte.value("MRODO_RNTRC"), QStringLiteral("00739357"));
                EXPECT_EQ(cte.value("ICMS_CST"), QStringLiteral("00"));
            }
            // The file gives no value for these two, and that must stay null rather than become an
            // empty date or an amount of 0.
            EXPECT_EQ(cte.value("MRODO_DATA_PREVISAO_ENTREGA"), QStringLiteral("<null>"));
            EXPECT_EQ(cte.value("SUBCONTRATADO_ADIANTAMENTO"), QStringLiteral("<null>"));
            // Columns the save sets by itself, for which the window's value is not the expected
            // one. ID_CTE_VIAGEM_PEDIDO depends on the case and is checked after the loop.
            static const QSet<QString> daGravacao = {
                QStringLiteral("ID_CTE"), QStringLiteral("SITUACAO"), QStringLiteral("SEQUENCIAL_NOTA_SAIDA"),
                QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("CTE_IMPORTADO_TERCEIRO"),
                QStringLiteral("ID_CTE_VIAGEM_PEDIDO"), QStringLiteral("ESPECIE")};
            // Goes through the table's columns, not a fixed list, so a new column found in both
            // the window and the table is compared without a change here. A column that exists
            // only in the table is passed over.
            for (auto it = cte.begin(); it != cte.end(); ++it) {
                if (daGravacao.contains(it.key()) || !daJanela.contains(it.key()))
                    continue;
                // Staged, not among the columns the save writes: the table's default.
                if ((it.key().startsWith(QLatin1String("CTESUB_")) && it.key() != QLatin1String("CTESUB_CNPJ"))
                    || it.key() == QLatin1String("RETIRADA_DIFERENTE")) {
                    EXPECT_EQ(it.value(), it.key() == QLatin1String("RETIRADA_DIFERENTE") ? QStringLiteral("0")
                                                                                          : QStringLiteral("<null>"))
                        << it.key().toStdString();
                    continue;
                }
                // Starts as the window's value and is changed by the rules below where the save is
                // meant to store something else. A column no rule applies to must be saved exactly
                // as shown.
                QString esperado = daJanela.value(it.key());
                const QString& k = it.key();
                if ((k.endsWith(QLatin1String("_ID_ENTIDADE")) || k == QLatin1String("ID_CATEGORIA_CTE"))
                    && esperado == QLatin1String("0"))
                    esperado = QStringLiteral("<null>"); // no party is none, not a key of 0
                // as a CTe authorised elsewhere looks to the other windows: closed, created now, CNPJ and CPF
                // punctuated, an absent party without city or country code
                if (k == QLatin1String("FECHADO"))
                    esperado = QStringLiteral("1");
                // The time of the save is not known to the test, so when the window had no
                // creation date it only checks that there is one. A date already in the window is
                // compared like other columns.
                if (k == QLatin1String("DATA_CRIACAO") && esperado == QLatin1String("<null>")) {
                    EXPECT_NE(it.value(), QStringLiteral("<null>"));
                    continue;
                }
                // For 44555666000177 the pieces are 44, 555, 666, 0001 and 77, giving
                // 44.555.666/0001-77. The length test leaves "<null>" and values already
                // punctuated as they are.
                if (k.endsWith(QLatin1String("_CNPJ")) && k != QLatin1String("CNPJ_RESPONSAVEL_CIOT") && esperado.size() == 14)
                    esperado = esperado.left(2) + u'.' + esperado.mid(2, 3) + u'.' + esperado.mid(5, 3) + u'/'
                               + esperado.mid(8, 4) + u'-' + esperado.mid(12, 2);
                // The pieces are 3, 3, 3 and 2 digits long, so 12345678909 becomes 123.456.789-09.
                if (k.endsWith(QLatin1String("_CPF")) && esperado.size() == 11)
                    esperado = esperado.left(3) + u'.' + esperado.mid(3, 3) + u'.' + esperado.mid(6, 3) + u'-'
                               + esperado.mid(9, 2);
                if ((k.endsWith(QLatin1String("_CODIGO_IBGE")) || k.endsWith(QLatin1String("_COD_IBGE")))
                    && esperado == QLatin1String("0"))
                    esperado = QStringLiteral("<null>");
                EXPECT_EQ(it.value(), esperado) << k.toStdString();
            }
            EXPECT_EQ(cte.value("ID_CTE_VIAGEM_PEDIDO"),
                      c.pedidoDaViagem ? QStringLiteral("9011") : QStringLiteral("<null>"));
            // Cargo above 0, the shown kind of documents, trip-order documents for a given trip order.
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_carga WHERE id_cte = %1")
                                .arg(qint64(i.idCte))),
                      QString::number(c.cargas));
            // Ordered by key, so the list follows the order in which the rows were written.
            // string_agg over no rows is null, and coalesce turns that into the empty text the
            // complement case expects.
            EXPECT_EQ(value(QStringLiteral("SELECT coalesce(string_agg(modelo_documento, ',' ORDER BY id_cte_documento), '')"
                                           " FROM talmo_fis.cte_documento WHERE id_cte = %1")
                                .arg(qint64(i.idCte))),
                      c.modelos);
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_viagem_pedido_documento"
                                           " WHERE id_cte_viagem_pedido = 9011")),
                      QString::number(c.pedidoDaViagem ? c.documentos : 0));
            if (QLatin1String(c.nome) == QLatin1String("paper invoices")) {
                // concat_ws leaves out nulls, so without the coalesce a missing forecast would
                // vanish from the text. With it the first invoice ends in "-" and the second in
                // 10/03/2019. The slashes inside the dates are part of the text and not
                // separators.
                EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws('/', serie, numero, to_char(data_emissao,"
                                               " 'dd/mm/yyyy'), valor_total, codigo_natureza_operacao,"
                                               " coalesce(to_char(data_previsao_entrega, 'dd/mm/yyyy'), '-')), ','"
                                               " ORDER BY id_cte_documento) FROM talmo_fis.cte_documento WHERE id_cte = %1")
                                    .arg(qint64(i.idCte))),
                          QStringLiteral("1/4521/01/03/2019/110.25/5352/-,2/77/02/03/2019/20.00/5353/10/03/2019"));
            }
            // The link: the given trip order updated (with its order), or a new one for the whole CTe.
            if (c.pedidoDaViagem) {
                // The 601 shows that the update of the link kept its order. The count of 1 that
                // follows shows that the given link was used and no second one was added beside
                // it.
                EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('/', id_cte, id_cte_pedido) FROM"
                                               " talmo_fis.cte_viagem_pedido WHERE id_cte_viagem_pedido = 9011")),
                          QStringLiteral("%1/601").arg(qint64(i.idCte)));
                EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_viagem_pedido")), QStringLiteral("1"));
            } else {
                // The new link stands for the whole CTe: 100.00 percent, with both values equal to
                // the total of the service. The quantity may be null in the window; it then goes
                // into the SQL as NULL, and IS NOT DISTINCT FROM gives true for two nulls, where
                // "=" would give null and drop out of the text.
                EXPECT_EQ(value(QStringLiteral(
                              "SELECT concat_ws('/', id_cte_viagem, percentual_utilizado, id_categoria_cte,"
                              " to_char(data_prestacao_servico, 'dd/mm/yyyy'), id_modelo_documento,"
                              " valor_carga = %2 AND valor_cte_utilizado = %2, quantidade_carga IS NOT DISTINCT FROM %3)"
                              " FROM talmo_fis.cte_viagem_pedido WHERE id_cte = %1")
                                    .arg(qint64(i.idCte))
                                    .arg(daJanela.value("VALOR_PRESTACAO_SERVICO_TOTAL"),
                                         QString(daJanela.value("QUANTIDADE")).replace(QStringLiteral("<null>"),
                                                                                       QStringLiteral("NULL")))),
                          QStringLiteral("901/100.00/7001/06/03/2019/%1/t/t")
                              .arg(daJanela.value("REMETENTE_MODELO_DOCUMENTO")));
                // Link 9011 belongs to the same trip but was not given by the launcher, so it must
                // still have no CTe.
                EXPECT_EQ(value(QStringLiteral("SELECT id_cte FROM talmo_fis.cte_viagem_pedido WHERE"
                                               " id_cte_viagem_pedido = 9011")),
                          QString());
            }
            EXPECT_EQ(value(QStringLiteral("SELECT existe_cte_importacao FROM talmo_fis.cte_viagem WHERE id_cte_viagem = 901")),
                      QStringLiteral("1"));
            // The file's text, as read.
            EXPECT_EQ(value(QStringLiteral("SELECT arquivo_cte FROM talmo_fis.cte WHERE id_cte = %1").arg(qint64(i.idCte))),
                      arquivo);
        }
    }
    // The register lists the saved CTe (issued on the files' date).
    auto registro = openRegister();
    // The default starting date might leave the files out. The first of March comes before the
    // issue date the files carry, 05/03/2019.
    registro->edtDataInicial->setDate(QDate(2019, 3, 1));
    click(registro->B_Localiza);
    QSet<qint64> salvos;
    for (const QString& id : value(QStringLiteral("SELECT string_agg(id_cte::text, ',') FROM talmo_fis.cte")).split(u','))
        salvos.insert(id.toLongLong());
    // Nine cases in each of two versions. Checking the number first keeps the comparison with the
    // register from passing on two sets that are both too small.
    EXPECT_EQ(salvos.size(), 18);
    EXPECT_EQ(idSet(*registro), salvos);
}

// The same file read again gives the duplicate text at once, opens no review and writes nothing; a cancelled
// twin does not count.
TEST_F(CteImportacaoGravacaoTest, ADuplicateIsRefusedWhenReadAndACancelledTwinDoesNotCount)
{
    CteXml x;
    const Importado primeiro = importaArquivo(x, [&](Detalhe& w) {
        completa(w);
        session->dialogs.answer(ui::mrOk, QStringLiteral("gravado com sucesso"));
        click(w.B_Grava);
    });
    ASSERT_GT(primeiro.idCte, 0);
    // Counted after the first save, so the figures already include its rows and an unchanged text
    // means that the second reading added none.
    const QString antes = contagens();
    session->dialogs.answer(ui::mrOk, QStringLiteral("Já existe a Chave de Acesso"));
    // No action is passed for the review, as the refusal must come before one opens.
    const Resultado segundo = importa(escreve(QStringLiteral("gravacao.xml"), importfx::cteProc(x)), 1);
    EXPECT_FALSE(segundo.revisaoMostrada);
    EXPECT_TRUE(segundo.detalheLiberado);
    ASSERT_FALSE(session->dialogs.shown().empty());
    const QString texto = session->dialogs.shown().back().text;
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
    EXPECT_FALSE(segundo.fechou);
    EXPECT_TRUE(segundo.importarHabilitado);
    // The whole text is compared, with its carriage returns and the space at the end, so a change
    // to the message has to be made here too.
    EXPECT_EQ(texto.toStdString(), QStringLiteral("Já existe a Chave de Acesso %1\rcom o Número CTe 1234\rcom a Data de Emissão "
                                    "05/03/2019\rCadastrado no sistema para o Emitente 101. Por Favor verifique! ")
                                     .arg(importfx::chave(x))
                                     .toStdString());
    EXPECT_EQ(contagens(), antes);
    // The first CTe stays in the table with situation C, key included. The third import must
    // therefore pass over it and add a second row rather than reuse the first, hence the higher
    // key and the count of 2.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'C'"));
    const Importado terceiro = importaArquivo(x, [&](Detalhe& w) {
        completa(w);
        session->dialogs.answer(ui::mrOk, QStringLiteral("gravado com sucesso"));
        click(w.B_Grava);
    });
    EXPECT_GT(terceiro.idCte, primeiro.idCte);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte")), QStringLiteral("2"));
}

// Two stations saving one file at once: the second waits for the first's key and finds its CTe.
TEST_F(CteImportacaoGravacaoTest, TwoStationsSavingOneFileMakeOneCte)
{
    CteXml x;
    const QString chave = importfx::chave(x);
    // A separate psql process gives a real second database session; on the test's own connection
    // the advisory lock would not make anything wait. -X keeps the user's psql settings out of it.
    QProcess outra;
    const Importado i = importaArquivo(x, [&](Detalhe& w) {
        completa(w);
        // The other station saves the same CTe, holding the key's lock a while before it commits.
        outra.start(QStringLiteral("psql"),
                    {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-d"), tests::conninfo(), QStringLiteral("-c"),
                     QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(hashtextextended('%1', 0));"
                                    " INSERT INTO talmo_fis.cte (id_cte, situacao, codigo_empresa, emitente_id_entidade,"
                                    " numero_documento, chave_acesso, origem) VALUES (nextval('talmo_fis.sq_cte'), 'A', 1,"
                                    " 101, 1234, '%1', 'I'); SELECT pg_sleep(1.5); COMMIT;")
                         .arg(chave)});
        // The other station starts only now, when the review is already open. The duplicate check
        // made on reading has thus passed, and the refusal below can come only from the check made
        // by the save.
        ASSERT_TRUE(outra.waitForStarted());
        QElapsedTimer t;
        t.start();
        // (the locks of this test's database: other test programs share the server)
        while (
            value(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND database "
                                 "= (SELECT oid FROM pg_database WHERE datname = current_database())"))
            != "1") {
            // Gives up after ten seconds, so a psql that cannot connect ends in a failure and not
            // in an endless loop.
            ASSERT_LT(t.elapsed(), 10000) << "the other station never took the key";
            QThread::msleep(20);
        }
        session->dialogs.answer(ui::mrOk, QStringLiteral("Já existe a Chave de Acesso"));
        // The lock belongs to the other transaction and is released by its COMMIT, about 1.5
        // seconds after the insert. By the time the save gets the key, the other CTe is committed
        // and visible to its check.
        click(w.B_Grava);
        EXPECT_EQ(w.modalResult(), ui::mrNone);
    });
    outra.waitForFinished();
    EXPECT_EQ(outra.exitCode(), 0) << outra.readAllStandardError().toStdString();
    // 0 and not -1: the review did open, but its save left no key.
    EXPECT_EQ(i.idCte, 0);
    EXPECT_EQ(session->dialogs.messages().filter(QStringLiteral("Já existe a Chave de Acesso")).size(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte")), QStringLiteral("1"));
    // The other station inserts a CTe without cargo, so a row here could only come from the save
    // that was refused.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_carga")), QStringLiteral("0"));
}

// A failure at any write undoes the whole save: the box, id_cte 0, the window open; saved once the
// fault is gone.
TEST_F(CteImportacaoGravacaoTest, AFailureAtAnyWriteUndoesTheWholeSave)
{
    // TG_TABLE_NAME comes without the schema, so a failure on talmo_fis.cte_carga reads "falha em
    // cte_carga". The expected box text is built the same way. OR REPLACE copes with a function
    // left behind by a test that stopped early.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION public.falha_teste() RETURNS trigger LANGUAGE plpgsql AS"
                        " $$ BEGIN RAISE EXCEPTION 'falha em %', TG_TABLE_NAME; END $$;"));
    struct Caso {
        const char* escrita;
        const char* gatilho; // table and events
        bool pedido;         // the launcher gives trip order 9011
    };
    // Each row hits one write of the save. The new link needs a save without a given trip order,
    // as otherwise the link is updated and its trigger would not fire. The XML is hit on UPDATE,
    // which lets the CTe's own INSERT through first and so shows that this row is undone as well.
    const Caso casos[] = {
        {"cargo", "talmo_fis.cte_carga BEFORE INSERT", true},
        {"documents", "talmo_fis.cte_documento BEFORE INSERT", true},
        {"trip-order documents", "talmo_fis.cte_viagem_pedido_documento BEFORE INSERT", true},
        {"link of the trip order", "talmo_fis.cte_viagem_pedido BEFORE UPDATE", true},
        {"new link", "talmo_fis.cte_viagem_pedido BEFORE INSERT", false},
        {"trip mark", "talmo_fis.cte_viagem BEFORE UPDATE", true},
        {"XML", "talmo_fis.cte BEFORE UPDATE", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escrita);
        // The text is cut at its first space: "talmo_fis.cte_carga BEFORE INSERT" gives the table
        // name here, and "BEFORE INSERT" for the trigger's events in the next statement.
        const QString tabela = QString::fromLatin1(c.gatilho).section(u' ', 0, 0);
        exec(QStringLiteral("CREATE TRIGGER tg_falha %1 ON %2 FOR EACH ROW EXECUTE FUNCTION public.falha_teste()")
                 .arg(QString::fromLatin1(c.gatilho).section(u' ', 1), tabela));
        const QString antes = contagens();
        const Importado i = importaArquivo(
            CteXml{},
            [&](Detalhe& w) {
                completa(w, c.pedido ? 0 : 901);
                // The answer names the table, so the box has to come from the trigger of this case
                // and not from some other error.
                session->dialogs.answer(ui::mrOk, QStringLiteral("falha em ") + tabela.section(u'.', 1));
                click(w.B_Grava);
                EXPECT_EQ(w.modalResult(), ui::mrNone);
                EXPECT_EQ(w.id_cte, 0);
                ASSERT_FALSE(session->dialogs.shown().empty());
                EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral(".:: Advertência ::."));
                EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
                // Checked while the window is still open, before the second attempt writes
                // anything.
                EXPECT_EQ(contagens(), antes);
                // The fault is removed and the save repeated in the same window, with no new
                // import and no data typed again. This shows that the failed attempt left the
                // review in a state that can still be saved.
                exec(QStringLiteral("DROP TRIGGER tg_falha ON %1").arg(tabela));
                session->dialogs.answer(ui::mrOk, QStringLiteral("gravado com sucesso"));
                click(w.B_Grava);
                EXPECT_NE(w.modalResult(), ui::mrNone);
            },
            [&](Lancador& l) {
                if (!c.pedido)
                    return;
                l.v_ImportadoViagem = true;
                l.v_importadoPedido = true;
                l.v_codigoViagemCTE = 901;
                l.v_codigoPedidoCTE = 601;
                l.v_codigoPedidoViagemCTE = 9011;
            });
        EXPECT_GT(i.idCte, 0);
        // Two attempts were made, and exactly one CTe with its XML may exist.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE arquivo_cte IS NOT NULL")),
                  QStringLiteral("1"));
        // Each turn imports the same default file, so a CTe left here would have the next one
        // refused as a duplicate before its trigger is reached. The mark and the links go back to
        // their starting state too.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D'; DELETE FROM talmo_fis.cte;"
                            "UPDATE talmo_fis.cte_viagem SET existe_cte_importacao = 0;"
                            "DELETE FROM talmo_fis.cte_viagem_pedido WHERE id_cte_viagem_pedido <> 9011;"
                            "DELETE FROM talmo_fis.cte_viagem_pedido_documento;"));
    }
    // Comes after the loop, when the triggers are gone: PostgreSQL refuses to drop a function that
    // a trigger still uses.
    exec(QStringLiteral("DROP FUNCTION public.falha_teste()"));
}

// A category typed and not left is checked by "&Grava": an unknown one stops the save.
TEST_F(CteImportacaoGravacaoTest, ACodeTypedAndNotLeftIsCheckedBeforeTheSave)
{
    const Importado i = importaArquivo(CteXml{}, [&](Detalhe& w) {
        // The row is complete and valid with category 7001 at this point. Without the check, the
        // click below would save it under that category and ignore the 999 on the screen.
        completa(w);
        // Only types; the focus stays in the edit, so its exit has not run when the button is
        // clicked.
        typeText(w.edtCodigoCategoria, QStringLiteral("999"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Categoria não Cadastrada ou Não Encontrada!"));
        click(w.B_Grava);
        EXPECT_EQ(w.modalResult(), ui::mrNone);
        // Nothing pending shows that the message about the category did appear, and so that it was
        // the reason the save stopped.
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    EXPECT_EQ(i.idCte, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte")), QStringLiteral("0"));
}

// The partial import for a given trip order: cargo above 0, the shown kind of documents, the previous
// document with its XML; mandatory rows do not block it. The same key again, no trip order or a failure:
// refused, nothing written.
TEST_F(CteImportacaoGravacaoTest, ThePartialImportRecordsTheCteUnderTheTripOrder)
{
    CteXml x;
    x.antesDeAssinar << kCargasZeradas;
    const QString arquivo = QString::fromUtf8(importfx::cteProc(x));
    // Makes the function that sets the launcher's inputs; 0 stands for no trip order and clears
    // both flags and all three keys. The inner lambda copies pedidoViagem because it is used after
    // the outer call has returned. With 9011 the inputs equal those of a whole import under a trip
    // order, except v_FormaEmissaoCTe.
    const auto parcial = [&](double pedidoViagem) {
        return [pedidoViagem](Lancador& l) {
            l.v_FormaEmissaoCTe = 2;
            l.v_ImportadoViagem = pedidoViagem > 0;
            l.v_importadoPedido = pedidoViagem > 0;
            l.v_codigoViagemCTE = pedidoViagem > 0 ? 901 : 0;
            l.v_codigoPedidoCTE = pedidoViagem > 0 ? 601 : 0;
            l.v_codigoPedidoViagemCTE = pedidoViagem;
        };
    };
    const Resultado r = importa(escreve(QStringLiteral("parcial.xml"), importfx::cteProc(x)), 1, {}, parcial(9011));
    EXPECT_FALSE(r.revisaoMostrada);
    EXPECT_TRUE(r.fechou);
    // There is no WHERE, so a further row would lengthen the text. The file holds three
    // quantities, and the two of 0 must leave no trace.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws('/', id_cte_viagem_pedido, codigo_unidade_medida, quantidade,"
                                   " tipo_medida), ',') FROM talmo_fis.cte_viagem_pedido_carga")),
              QStringLiteral("9011/01/1500.2500/PESO BRUTO"));
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws('/', id_cte_viagem_pedido, modelo_documento, nfe_chave_acesso),"
                                   " ',') FROM talmo_fis.cte_viagem_pedido_documento")),
              QStringLiteral("9011/55/50190311222333000181550010000000011000000015"));
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('/', id_cte_viagem_pedido, origem, chave_acesso)"
                                   " FROM talmo_fis.viagem_pedido_docanterior")),
              QStringLiteral("9011/A/") + importfx::chave(x));
    EXPECT_EQ(value(QStringLiteral("SELECT arquivo_xml FROM talmo_fis.viagem_pedido_docanterior")), arquivo);
    // The import wrote only under the trip order; no CTe was made.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte")), QStringLiteral("0"));
    // The file's list held mandatory rows (no category, payment form, exit date): they did not block it.
    EXPECT_NE(naBase(QStringLiteral("SELECT count(*) FROM talmo_fin.inconsistencia_importacao_cte"
                                    " WHERE tipo_inconsistencia = 'O'")),
              QStringLiteral("0"));

    // A pedidoViagem of 0 means that none is given, and a null gatilho that the refusal needs no
    // forced failure. mensagem serves both to answer the box and as its exact text.
    struct Recusa {
        const char* caso;
        double pedidoViagem;
        const char* gatilho;
        QString mensagem;
    };
    // The order matters. The first case needs the key stored by the successful import above, and
    // the cases with a trigger delete it. The XML is hit on UPDATE, after the previous document's
    // row was inserted, so an unchanged count shows that this row was undone too.
    const Recusa recusas[] = {
        {"the same key again", 9011, nullptr,
         QStringLiteral("A Chave de Acesso %1 já foi importada para este pedido da viagem. Nada foi gravado.")
             .arg(importfx::chave(x))},
        {"no trip order", 0, nullptr, QStringLiteral("Importação parcial sem pedido da viagem. Nada foi gravado.")},
        {"a failure of the XML write", 9011, "talmo_fis.viagem_pedido_docanterior BEFORE UPDATE",
         QStringLiteral("falha em viagem_pedido_docanterior")},
        {"a failure of the documents", 9011, "talmo_fis.cte_viagem_pedido_documento BEFORE INSERT",
         QStringLiteral("falha em cte_viagem_pedido_documento")},
    };
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION public.falha_teste() RETURNS trigger LANGUAGE plpgsql AS"
                        " $$ BEGIN RAISE EXCEPTION 'falha em %', TG_TABLE_NAME; END $$;"));
    for (const Recusa& c : recusas) {
        SCOPED_TRACE(c.caso);
        if (c.gatilho) {
            // Another file's key, so that only the failure refuses it.
            exec(QStringLiteral("DELETE FROM talmo_fis.viagem_pedido_docanterior WHERE chave_acesso = '%1'")
                     .arg(importfx::chave(x)));
            const QString tabela = QString::fromLatin1(c.gatilho).section(u' ', 0, 0);
            exec(QStringLiteral("CREATE TRIGGER tg_falha %1 ON %2 FOR EACH ROW EXECUTE FUNCTION public.falha_teste()")
                     .arg(QString::fromLatin1(c.gatilho).section(u' ', 1), tabela));
        }
        // Counted after the delete above, which itself changes the figures. The cargo and
        // documents of the first import are still there and are part of the count.
        const QString antes = contagens();
        session->dialogs.answer(ui::mrOk, c.mensagem);
        const Resultado recusado =
            importa(escreve(QStringLiteral("parcial.xml"), importfx::cteProc(x)), 1, {}, parcial(c.pedidoViagem));
        EXPECT_FALSE(recusado.fechou);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral(".:: Advertência ::."));
        EXPECT_EQ(session->dialogs.shown().back().text, c.mensagem);
        EXPECT_EQ(contagens(), antes);
        // Dropped within the turn, so that the next case meets its own fault only.
        if (c.gatilho)
            exec(QStringLiteral("DROP TRIGGER tg_falha ON %1").arg(QString::fromLatin1(c.gatilho).section(u' ', 0, 0)));
    }
    exec(QStringLiteral("DROP FUNCTION public.falha_teste()"));
}

} // namespace
