// The import's readers run directly on parsed documents (no file checks, so that what the schema refuses
// can be reached): the document and cargo lists, the ICMS group, the layout values and the country look-up.
#include "frame/routines/conversion_error.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "tests/cte/import/cte_xml_fixture.h"

namespace {

// Feeds hand-written XML fragments straight to the readers of the import's detail window and
// compares what they leave in its lists and members. Each test wraps a fragment with liga, which
// binds the parsed root to the window, then calls one reader and looks at the result; linhas turns
// a whole list into maps for that comparison. The window and the parsed document belong to the
// fixture and last for one test, so a second liga within a test also shows whether a reader clears
// what the previous document left behind. The country look-up needs no document and is called
// directly.
class CteImportacaoLeituraTest : public CteImportTest {
protected:
    void SetUp() override
    {
        CteImportTest::SetUp();
        janela = ui::makeForm<cte::TF_CteImportarArquivoXMLDetalhe>();
        // The global owns nothing: janela holds the form, and this pointer only names it for the
        // length of the test.
        cte::F_CteImportarArquivoXMLDetalhe = janela.get();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the global is cleared before the form is destroyed, so it
        // never points at a dead window, and the base fixture goes last because the form was
        // created on top of it.
        cte::F_CteImportarArquivoXMLDetalhe = nullptr;
        janela.reset();
        CteImportTest::TearDown();
    }
    // A cteProc whose infCte holds the markup given; bound on the window as the entry binds it.
    void liga(const QString& infCte)
    {
        // The parsed document is kept in a member, not a local, so that it is still there when the
        // test calls a reader after this method has returned. The fragment must be well-formed and
        // goes inside infCte, in the CTe namespace.
        documento = xml::Document::parse(
            QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte>%1"
                           "</infCte></CTe></cteProc>")
                .arg(infCte)
                .toUtf8(),
            QStringLiteral("teste"));
        janela->DocXMLCTe = documento.root();
    }
    // For the fragments that LeDocumentos reads, which sit under infCTeNorm; the markup of several
    // documents can be passed in one string.
    static QString infDoc(const QString& documentos)
    {
        return QStringLiteral("<infCTeNorm><infDoc>%1</infDoc></infCTeNorm>").arg(documentos);
    }
    // The list's rows, each field as text ("" for null; dates dd/MM/yyyy), in order.
    static QList<QMap<QString, QString>> linhas(db::MemTable& lista)
    {
        // A null field gets no entry in the map, so comparing whole maps also proves that every
        // field not listed was null. Asking for such a field with value() gives an empty text.
        // Numeric fields keep their scale, so "0.00" and "0" are different results here. The walk
        // leaves the list at its end.
        QList<QMap<QString, QString>> r;
        for (lista.first(); !lista.eof(); lista.next()) {
            QMap<QString, QString> m;
            for (db::Field* f : lista.fields())
                if (!f->isNull())
                    m[f->fieldName()] = f->dataType() == db::FieldType::Date
                                            ? f->asDate().toString(QStringLiteral("dd/MM/yyyy"))
                                            : f->dataType() == db::FieldType::Numeric
                                                  ? f->asDecimal().toString()
                                                  : f->asString();
            r << m;
        }
        return r;
    }

    ui::FormPtr<cte::TF_CteImportarArquivoXMLDetalhe> janela;
    xml::Document documento;
};

// Two keys of 44 digits that differ only near the end, enough to tell which document a row or a
// member came from. They also stand in for CTe keys in the complement fragments, where only the
// copied text matters.
const QString kChave1 = QStringLiteral("50190311222333000181550010000000011000000015");
const QString kChave2 = QStringLiteral("50190311222333000181550010000000021000000020");

TEST_F(CteImportacaoLeituraTest, DocumentsAreNumberedAcrossThePassesAndTheLastModelFollowsThem)
{
    // Two electronic invoices and one other document, so the numbers have to run on from one kind
    // to the next: 1 and 2, then 3. The first PIN has ten digits and is expected back as its first
    // nine; the second invoice has neither PIN nor date, and both must stay null.
    liga(infDoc(QStringLiteral("<infNFe><chave>%1</chave><PIN>1234567890</PIN><dPrev>2024-01-31</dPrev></infNFe>"
                               "<infNFe><chave>%2</chave></infNFe>"
                               "<infOutros><tpDoc>99</tpDoc><descOutros>DECLARACAO</descOutros><nDoc>77</nDoc>"
                               "<dEmi>2024-01-15</dEmi><vDocFisc>1500.75</vDocFisc></infOutros>")
                    .arg(kChave1, kChave2)));
    janela->UltimoModeloDocumento = 55;
    janela->LeDocumentos();
    const auto l = linhas(*janela->RxM_Documentos);
    // Stops the test here on a wrong count, since the loop below indexes three rows.
    ASSERT_EQ(l.size(), 3);
    // Full maps, so an extra field fails as well as a missing one. The description of the other
    // document, DECLARACAO, appears in none of them.
    const QMap<QString, QString> esperado[] = {
        {{"ID_TEMP_CTE_DOCUMENTO", "1"}, {"MODELO_DOCUMENTO", "55"}, {"NFE_CHAVE_ACESSO", kChave1},
         {"NFE_PIN", "123456789"}, {"DATA_PREVISAO_ENTREGA", "31/01/2024"}},
        {{"ID_TEMP_CTE_DOCUMENTO", "2"}, {"MODELO_DOCUMENTO", "55"}, {"NFE_CHAVE_ACESSO", kChave2}},
        {{"ID_TEMP_CTE_DOCUMENTO", "3"}, {"MODELO_DOCUMENTO", "99"}, {"NUMERO", "77"},
         {"DATA_EMISSAO", "15/01/2024"}, {"VALOR_TOTAL", "1500.75"}},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(l[i], esperado[i]) << "document " << i + 1;
    // The other document is the last one read, so its 99 replaces the 55 set before the call.
    EXPECT_EQ(janela->UltimoModeloDocumento, 99);

    // A second reading starts the list and the numbers again.
    liga(infDoc(QStringLiteral("<infNFe><chave>%1</chave></infNFe>").arg(kChave2)));
    // The last model enters this reading as 99. Finding 55 afterwards shows that an electronic
    // invoice sets it itself and does not merely leave the earlier value alone.
    janela->LeDocumentos();
    const auto outra = linhas(*janela->RxM_Documentos);
    ASSERT_EQ(outra.size(), 1);
    EXPECT_EQ(outra[0].value(QStringLiteral("ID_TEMP_CTE_DOCUMENTO")), QStringLiteral("1"));
    EXPECT_EQ(janela->UltimoModeloDocumento, 55);
}

TEST_F(CteImportacaoLeituraTest, ThePaperInvoiceAndOtherDocumentModelsAndTheirDefaults)
{
    // A template whose %1 is the model, so one text serves the given, the empty and the fully
    // compared cases.
    const QString nf = QStringLiteral(
        "<infNF><mod>%1</mod><serie>SERIE-DA-NOTA-FISCAL-LONGA</serie><nDoc>4521</nDoc><dEmi>2024-01-10</dEmi>"
        "<vBC>100.50</vBC><vICMS>12.06</vICMS><vBCST>0.00</vBCST><vST>0</vST><vProd>100.50</vProd><vNF>110.25</vNF>"
        "<nCFOP>5352</nCFOP><PIN>987654321</PIN></infNF>");
    // The model is kept as a number, so "01" becomes 1. An empty model falls back to 4 for a paper
    // invoice and an empty type to 99 for an other document, while a given type such as 10 is
    // kept.
    struct Caso {
        QString documento;
        const char* modelo;
    } casos[] = {
        {nf.arg(QStringLiteral("01")), "1"},
        {nf.arg(QString()), "4"},
        {QStringLiteral("<infOutros><tpDoc>10</tpDoc></infOutros>"), "10"},
        {QStringLiteral("<infOutros><tpDoc></tpDoc></infOutros>"), "99"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento.toStdString());
        liga(infDoc(c.documento));
        // Set to 55 for each case because no case expects it: a reader that forgot to update the
        // last model would be caught.
        janela->UltimoModeloDocumento = 55;
        janela->LeDocumentos();
        const auto l = linhas(*janela->RxM_Documentos);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].value(QStringLiteral("MODELO_DOCUMENTO")), QLatin1String(c.modelo));
        EXPECT_EQ(janela->UltimoModeloDocumento, QString::fromLatin1(c.modelo).toInt());
    }
    // Every value of a paper invoice, the series cut at the list's 20 characters.
    liga(infDoc(nf.arg(QStringLiteral("04"))));
    // The model is given as 04 here, which yields the same 4 as the default for an empty one. The
    // series has 26 characters and loses "-LONGA".
    janela->LeDocumentos();
    const QMap<QString, QString> esperado{
        {"ID_TEMP_CTE_DOCUMENTO", "1"},   {"MODELO_DOCUMENTO", "4"},       {"SERIE", "SERIE-DA-NOTA-FISCAL"},
        {"NUMERO", "4521"},              {"DATA_EMISSAO", "10/01/2024"},  {"BASE_CALCULO_ICMS", "100.50"},
        {"VALOR_ICMS", "12.06"},         {"BASE_CALCULO_ICMS_ST", "0.00"}, {"VALOR_ICMS_ST", "0"},
        {"VALOR_TOTAL_PRODUTOS", "100.50"}, {"VALOR_TOTAL", "110.25"},     {"CODIGO_NATUREZA_OPERACAO", "5352"},
        {"NFE_PIN", "987654321"},
    };
    // value(0) yields an empty map when the list has no rows, so a reading that produced nothing
    // fails the comparison and does not index past the end.
    EXPECT_EQ(linhas(*janela->RxM_Documentos).value(0), esperado);

    // An other document without its optional value keeps none; an invoice without its ICMS base stops.
    liga(infDoc(QStringLiteral("<infOutros><tpDoc>00</tpDoc><descOutros>DECLARACAO</descOutros></infOutros>")));
    janela->LeDocumentos();
    // With no nDoc the number is stored as 0, whereas the absent date and value stay null and so
    // are missing from the map. Type 00 is a given value and becomes model 0, not the default 99.
    EXPECT_EQ(linhas(*janela->RxM_Documentos).value(0),
              (QMap<QString, QString>{{"ID_TEMP_CTE_DOCUMENTO", "1"}, {"MODELO_DOCUMENTO", "0"}, {"NUMERO", "0"}}));
    // The element is present but empty. An invoice's base has no default, so the conversion error
    // reaches the caller.
    liga(infDoc(QString(nf).arg(QStringLiteral("01")).replace(QStringLiteral("<vBC>100.50</vBC>"),
                                                             QStringLiteral("<vBC></vBC>"))));
    EXPECT_THROW(janela->LeDocumentos(), frame::ConversionError);
}

TEST_F(CteImportacaoLeituraTest, CargoQuantitiesInOrderWithTheirCuts)
{
    // The second quantity carries the edge cases: the unit 0345 is cut to its first two
    // characters, the measure to twenty ("VOLUMES DE CAIXAS DE"), and the empty quantity becomes 0
    // where an empty ICMS base in a document would throw. The third checks that four decimals
    // survive.
    liga(QStringLiteral(
        "<infCTeNorm><infCarga><vCarga>1</vCarga>"
        "<infQ><cUnid>01</cUnid><tpMed>PESO BRUTO</tpMed><qCarga>1500.25</qCarga></infQ>"
        "<infQ><cUnid>0345</cUnid><tpMed>VOLUMES DE CAIXAS DE PAPELAO</tpMed><qCarga></qCarga></infQ>"
        "<infQ><cUnid>03</cUnid><tpMed>UNIDADES</tpMed><qCarga>0.0001</qCarga></infQ>"
        "</infCarga></infCTeNorm>"));
    janela->LeCarga();
    // Items are numbered from 0, unlike the documents, which start at 1.
    const QList<QMap<QString, QString>> esperado{
        {{"ID_ITEM", "0"}, {"CODIGO_UNIDADE_MEDIDA", "01"}, {"QUANTIDADE", "1500.25"}, {"TIPO_MEDIDA", "PESO BRUTO"}},
        {{"ID_ITEM", "1"}, {"CODIGO_UNIDADE_MEDIDA", "03"}, {"QUANTIDADE", "0"},
         {"TIPO_MEDIDA", "VOLUMES DE CAIXAS DE"}},
        {{"ID_ITEM", "2"}, {"CODIGO_UNIDADE_MEDIDA", "03"}, {"QUANTIDADE", "0.0001"}, {"TIPO_MEDIDA", "UNIDADES"}},
    };
    EXPECT_EQ(linhas(*janela->RxM_InfoCarga), esperado);
    // A complement has no infCTeNorm and therefore no cargo. The list still holds three rows from
    // the reading above, so a count of 0 proves that LeCarga empties it even when it finds nothing
    // to add.
    liga(QStringLiteral("<infCteComp><chCTe>%1</chCTe></infCteComp>").arg(kChave1));
    janela->LeCarga();
    EXPECT_EQ(janela->RxM_InfoCarga->recordCount(), 0);
}

TEST_F(CteImportacaoLeituraTest, TheFirstIcmsGroupWithACstGivesTheFourTexts)
{
    // The expected order is CST, rate, base, value, while the markup gives the base before the
    // rate. ICMS20 tells them apart: rate 7.00, base 90.00, value 6.30. ICMS45 gives "0" for the
    // three amounts, but ICMS60 gives empty texts, as its withheld amounts are not taken over.
    struct Caso {
        const char* nome;
        const char* icms;
        QStringList esperado; // CST, rate, base, value
    } casos[] = {
        {"ICMS00", "<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00>",
         {"00", "12.00", "100.00", "12.00"}},
        {"ICMS20", "<ICMS20><CST>20</CST><pRedBC>10.00</pRedBC><vBC>90.00</vBC><pICMS>7.00</pICMS><vICMS>6.30</vICMS>"
                   "</ICMS20>",
         {"20", "7.00", "90.00", "6.30"}},
        {"ICMS45", "<ICMS45><CST>40</CST></ICMS45>", {"40", "0", "0", "0"}},
        {"ICMS60", "<ICMS60><CST>60</CST><vBCSTRet>100.00</vBCSTRet><vICMSSTRet>12.00</vICMSSTRet>"
                   "<pICMSSTRet>12.00</pICMSSTRet></ICMS60>",
         {"60", "", "", ""}},
        {"ICMS90", "<ICMS90><CST>90</CST><vBC>50.00</vBC><pICMS>4.00</pICMS><vICMS>2.00</vICMS></ICMS90>",
         {"90", "4.00", "50.00", "2.00"}},
        {"ICMSOutraUF", "<ICMSOutraUF><CST>90</CST><vBCOutraUF>80.00</vBCOutraUF><pICMSOutraUF>17.00</pICMSOutraUF>"
                        "<vICMSOutraUF>13.60</vICMSOutraUF></ICMSOutraUF>",
         {"90", "17.00", "80.00", "13.60"}},
        {"ICMS45 41", "<ICMS45><CST>41</CST></ICMS45>", {"41", "0", "0", "0"}},
        {"ICMS45 51", "<ICMS45><CST>51</CST></ICMS45>", {"51", "0", "0", "0"}},
        // the simple regime: the register's own situation
        {"ICMSSN", "<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", {"090", "0", "0", "0"}},
        // A CST in ICMS00 ends the search; an empty one does not.
        {"ICMS00 before ICMS90", "<ICMS00><CST>00</CST><vBC>1</vBC><pICMS>2</pICMS><vICMS>3</vICMS></ICMS00>"
                                 "<ICMS90><CST>90</CST><vBC>4</vBC><pICMS>5</pICMS><vICMS>6</vICMS></ICMS90>",
         {"00", "2", "1", "3"}},
        {"empty ICMS00 CST", "<ICMS00><CST></CST><vBC>1</vBC></ICMS00><ICMS45><CST>41</CST></ICMS45>",
         {"41", "0", "0", "0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        liga(QStringLiteral("<imp><ICMS>%1</ICMS></imp>").arg(QLatin1String(c.icms)));
        // Cleared by hand so that one case cannot pass on the values of the one before: ICMS60
        // expects empty texts and follows an ICMS45 case that leaves zeros.
        janela->ICMS_CST.clear();
        janela->ICMS_Aliquota.clear();
        janela->ICMS_BaseCalculo.clear();
        janela->ICMS_Valor.clear();
        janela->LeICMS();
        EXPECT_EQ((QStringList{janela->ICMS_CST, janela->ICMS_Aliquota, janela->ICMS_BaseCalculo, janela->ICMS_Valor}),
                  c.esperado);
    }
}

TEST_F(CteImportacaoLeituraTest, TheLayoutValuesNeverPassFromOneCteToTheNext)
{
    // A 4.00 complement of two CTe: the first key.
    liga(QStringLiteral("<ide><toma4><toma>4</toma></toma4></ide><infCteComp><chCTe>%1</chCTe></infCteComp>"
                        "<infCteComp><chCTe>%2</chCTe></infCteComp>")
             .arg(kChave1, kChave2));
    // The taker here is given in toma4, and toma is expected empty: only the code inside toma3 is
    // taken.
    janela->LeInfCTeNorm();
    EXPECT_EQ(janela->InfCTeNorm.chCTe, kChave1);
    EXPECT_EQ(janela->InfCTeNorm.toma, QString());
    EXPECT_EQ(janela->InfCTeNorm.RNTRC, QString());
    liga(QStringLiteral("<ide><toma3><toma>1</toma></toma3></ide><infCTeNorm><infModal versaoModal=\"4.00\"><rodo>"
                        "<RNTRC>87654321</RNTRC></rodo></infModal></infCTeNorm>"));
    // The window still holds the first key from the complement, so an empty chCTe shows that the
    // reader resets its values before it fills them.
    janela->LeInfCTeNorm();
    EXPECT_EQ(janela->InfCTeNorm.chCTe, QString());
    EXPECT_EQ(janela->InfCTeNorm.toma, QStringLiteral("1"));
    EXPECT_EQ(janela->InfCTeNorm.RNTRC, QStringLiteral("87654321"));
    // Another modal's part has no RNTRC.
    liga(QStringLiteral("<infCTeNorm><infModal versaoModal=\"4.00\"><aereo><RNTRC>1</RNTRC></aereo></infModal>"
                        "</infCTeNorm>"));
    // RNTRC held 87654321 after the last reading and must become empty, although the air part
    // contains an element of that very name: it counts only inside rodo.
    janela->LeInfCTeNorm();
    EXPECT_EQ(janela->InfCTeNorm.RNTRC, QString());
}

TEST_F(CteImportacaoLeituraTest, TheCountryByNameOrByCodeAndOneWhenNone)
{
    // Mode 1 searches by name and mode 0 by code. Codes compare as numbers, so 639 and 0639 both
    // find country 2. Whatever is not found gives 1, which is also Brazil's id, so only the rows
    // expecting 2 prove a real match.
    const struct {
        const char* pais;
        double tipo;
        double id;
    } casos[] = {
        {"BRASIL", 1, 1},   {"ARGENTINA", 1, 2}, {"argentina", 1, 1}, // the name as given, against the upper case
        {"URUGUAI", 1, 1},  {"639", 0, 2},       {"0639", 0, 2},      {"1058", 0, 1},
        {"9999", 0, 1},     {"", 0, 1},          {"ARG", 0, 1},       {"639", 2, 1}, // mode 2 is the name mode
    };
    // The ids come back as double; they are small whole numbers, so comparing them exactly is
    // sound.
    for (const auto& c : casos)
        EXPECT_EQ(janela->Busca_ID_Pais(QLatin1String(c.pais), c.tipo), c.id) << c.pais << " " << c.tipo;
}

} // namespace
