// The fields the pre-printed invoices' layouts place, over the demo's company without NFe: the note's query
// with its shipment, driver, carrier, terms, export data, VAT and footer; the items' units, weights and VAT
// bases; and the demo layout rendered with them where it places them.
#include "edoc/kinds/nfe/nfe_sql.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "tests/edoc/demo_cte_fixture.h"

namespace notascampostest {

// Reads the print queries of a pre-printed note and of its items from a real database and compares
// their columns by name. SetUp opens the database and loads both SQL texts, abre puts the two
// queries on the same note, and the tests then read the current record. Notes 6551 and 6552 are
// expected to be there already, while 6559 is inserted by one test and deleted in TearDown. The
// last test hands the same two open queries to the report, so what is printed can be compared with
// what the queries gave.
class NotasPreImpressasCamposTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("notascampos"));
        nota.setSql(edoc::manager_sql::notaFiscalImpressao());
        itens.setSql(edoc::manager_sql::itemNotaImpressao());
    }
    void TearDown() override
    {
        // Both queries are members and outlive this method, so they are closed before the database
        // they read from.
        nota.close();
        itens.close();
        // Deleted here and not at the end of the test that inserts them, so they also go after an
        // ASSERT has left that test early. After the other tests the two statements find nothing.
        exec(QStringLiteral("DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 6559;"
                            "DELETE FROM talmo_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = 6551"));
        fecharBanco();
    }
    // Puts both queries on one note. Each is closed before its parameter changes, so a test may
    // call this again, as the second one does with 6552 and then 6559.
    void abre(int id)
    {
        nota.close();
        nota.paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id);
        nota.open();
        itens.close();
        itens.paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id);
        itens.open();
    }
    // Text of a column in the note's current record. Comparing it with QString() accepts null and
    // empty text alike, since Qt treats the two as equal.
    QString campo(const char* nome) const { return nota.fieldByName(QLatin1String(nome)).asString(); }
    db::Query nota{QStringLiteral("Q_NotaFiscal")};
    db::Query itens{QStringLiteral("Q_ItemNota")};
};

TEST_F(NotasPreImpressasCamposTest, AnExitNoteBringsItsShipmentDriverCarrierTermsExportDataAndVat)
{
    abre(6551);
    // The query brings in order, shipment, driver and terms; one record shows that none of them
    // multiplies the note, which has two items.
    ASSERT_EQ(nota.recordCount(), 1);
    const std::pair<const char*, const char*> casos[] = {
        // the offered column, not the note's raw one of the same name
        {"CNPJ_CPF_DEST", "2456789000018-6"},
        {"VALOR_ICMS", "0.00"},
        {"TIPO", "Saída"},
        {"SAIDA", "X"},
        {"ENTRADA", ""},
        {"SITUACAO_NOTA", "Digitação"},
        {"DESC_CATEGORIA", "VENDA EM FORMULARIO"},
        {"CONDICAO_VENDA", "CREDITO"},
        {"SEQUENCIAL_CONDICAO_PAGAMENTO", "6551"},
        {"PRAZO", "60"},
        // the order's currency: US dollars
        {"VALOR_TOTAL_EXTENSO", "MIL DOSCIENTOS CINCUENTA DÓLARES AMERICANOS CON CINCUENTA CENTAVOS"},
        {"VALOR_TOTAL_EXTENSO_INGLES", "ONE THOUSAND TWO HUNDRED FIFTY AND 50/100"},
        {"DESC_MARCA_VEICULO", "SCANIA"},
        {"RAZAO_SOCIAL_TRANSP", "TRANSPORTADORA GRANDE DOURADOS LTDA"},
        {"CNPJ_TRANSP", "45.678.901/0001-75"},
        {"NOME_MOTORISTA", "CARLOS PEREIRA"},
        {"RG_MOTORISTA", "7654321"},
        {"PONTO_PARTIDA", "AVENIDA AFONSO PENA, 2100 - CAMPO GRANDE"},
        {"PONTO_CHEGADA", "RUA HAYEL BON FAKER, 3200 - DOURADOS"},
        {"RODAPE", "EMBARQUE No.: 6551 Pedido: 6551 NF: 6551"},
        // 1 250,50 less the sales order's advance of 250,50
        {"VALOR_LIQUIDO", "1000.00"},
        {"NUMERO_REFERENCIA_FRIGORIFICO", "FRI-6551"},
        {"DESC_ORDEM_VENDA", "EMBARQUE ASUNCION"},
        {"NOME_NAVIO", "MV PARANA STAR"},
        {"CODIGO_INCOTERMS", "FOB"},
        {"DESC_INCOTERMS", "FREE ON BOARD"},
        {"NUMERO_CONTAINER", "MSKU6551001"},
        {"NUMERO_INVOICE", "6551"},
        {"OBSERVACOES_CORPO", "MERCADERIA PARA EXPORTACION"},
    };
    // The expected texts hold accents in UTF-8, so they go through fromUtf8; the column names are
    // plain ASCII and can take the QLatin1String in campo.
    for (const auto& [coluna, esperado] : casos)
        EXPECT_EQ(campo(coluna), QString::fromUtf8(esperado)) << coluna;
    // the VAT at 5 and 10 of the items, and their sum
    EXPECT_DOUBLE_EQ(nota.fieldByName(QStringLiteral("VALOR_IVA_5")).asFloat(), 11.65);
    // The item bases are 233.05 and 1017.45: 5% of the first is 11.6525, given as 11.65, and 10%
    // of the second is 101.745, given as 101.75. Together they make 113.40.
    EXPECT_DOUBLE_EQ(nota.fieldByName(QStringLiteral("VALOR_IVA_10")).asFloat(), 101.75);
    EXPECT_DOUBLE_EQ(nota.fieldByName(QStringLiteral("VALOR_IVA")).asFloat(), 113.40);
    // The expected day is asked of the database too, so the time zone of the test process plays no
    // part.
    EXPECT_EQ(campo("DATA_SAIDA_ROMANEIO"), value(QStringLiteral("SELECT TO_CHAR(current_date, 'DD/MM/YYYY')")));
    // The hour changes with each run, so only its length is checked, that of a text such as
    // 08:15:30.
    EXPECT_EQ(campo("HORA_EMISSAO").size(), 8);
}

TEST_F(NotasPreImpressasCamposTest, ANoteWithoutOrderOrShipmentLeavesThoseFieldsEmptyAndAnEntryNoteTakesItsEntryCategory)
{
    abre(6552);
    // The carrier is filled although order and shipment are absent, so the query must not depend
    // on them to find it.
    EXPECT_EQ(campo("RAZAO_SOCIAL_TRANSP"), QStringLiteral("TRANSPORTADORA GRANDE DOURADOS LTDA"));
    EXPECT_EQ(campo("PRAZO"), QString());
    EXPECT_EQ(campo("NOME_NAVIO"), QString());
    EXPECT_DOUBLE_EQ(nota.fieldByName(QStringLiteral("VALOR_IVA")).asFloat(), 0.0);
    // With no order there is no advance to take off, unlike note 6551, which goes from 1250.50 to
    // 1000.00.
    EXPECT_EQ(campo("VALOR_LIQUIDO"), QStringLiteral("800.00"));
    // no currency on the order: guaraníes
    EXPECT_TRUE(campo("VALOR_TOTAL_EXTENSO").endsWith(QStringLiteral("GUARANÍES"))) << campo("VALOR_TOTAL_EXTENSO").toStdString();

    // tipo_documento 0 makes this an entry note. It gets no order and no shipment, hence the empty
    // footer and the total of 100 in guaraníes below.
    exec(QStringLiteral("INSERT INTO talmo_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, id_layout_nota_fiscal)"
                        " VALUES (6551, 'ENTRADA EM FORMULARIO', 6551);"
                        "INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, numero_documento,"
                        " situacao, categoria, valor_total, id_entidade_dest) VALUES (6559, 9, 0, 6559, 'D', 6551, 100, 2)"));
    abre(6559);
    ASSERT_EQ(nota.recordCount(), 1);
    EXPECT_EQ(campo("TIPO"), QStringLiteral("Entrada"));
    EXPECT_EQ(campo("ENTRADA"), QStringLiteral("X"));
    // category 6551 of the entry categories, not the sales category of the same number
    EXPECT_EQ(campo("DESC_CATEGORIA"), QStringLiteral("ENTRADA EM FORMULARIO"));
    EXPECT_EQ(campo("RODAPE"), QString());
    EXPECT_EQ(campo("VALOR_TOTAL_EXTENSO"), QStringLiteral("CIEN GUARANÍES"));
}

TEST_F(NotasPreImpressasCamposTest, TheItemsGiveUnitsAndWeightsByTheirUnitAndTheirVatBases)
{
    abre(6551);
    ASSERT_EQ(itens.recordCount(), 2);
    // One column with its expected text in the first and in the second item, so the order in which
    // the query returns the items matters.
    struct Caso {
        const char* coluna;
        const char* primeiro;
        const char* segundo;
    };
    // The totals repeat on both records: 3 + 2 = 5 units and 25.5 + 10 = 35.5 of weight. Each item
    // fills one VAT base only, and 1017.45 + 233.05 gives the note's 1250.50.
    const Caso casos[] = {
        // "KG": the units shipped as the quantity, the quantity as the weight
        {"QUANTIDADE", "3", "2"},
        {"PESO", "25.5", "10"},
        {"BASE_IVA_10", "1017.45", ""},
        {"BASE_IVA_5", "", "233.05"},
        {"BASE_IVA_ISENTAS", "", ""},
        {"TOTAL_IVA_5", "233.05", "233.05"},
        {"TOTAL_IVA_10", "1017.45", "1017.45"},
        {"DESC_ITEM", "3 UNID. PICANHA BOVINA RESFRIADA 25,50 KG.", "2 UNID. COSTELA BOVINA CONGELADA 10,00 KG."},
        {"QUANTIDADE_TOTAL", "5", "5"},
        {"PESO_TOTAL", "35.5", "35.5"},
        {"TOTAL_ITEM", "1017.45000", "233.05000"},
    };
    // a number as its shortest text, a text as it is, null as empty
    const auto texto = [this](const char* coluna) {
        const db::Field& f = itens.fieldByName(QLatin1String(coluna));
        // Tested before the conversion, so that an empty VAT base stays distinct from a base of
        // zero, which would read "0".
        if (f.isNull())
            return QString();
        // QString::number keeps six significant digits, just enough for 1017.45. TOTAL_ITEM keeps
        // its zeros, as in 1017.45000, because it arrives as text.
        return f.dataType() == db::FieldType::String ? f.asString() : QString::number(f.asFloat());
    };
    for (const Caso& c : casos) {
        // The previous column left the cursor on the second item, so each round goes back to the
        // first.
        itens.first();
        EXPECT_EQ(texto(c.coluna), QLatin1String(c.primeiro)) << c.coluna;
        itens.next();
        EXPECT_EQ(texto(c.coluna), QLatin1String(c.segundo)) << c.coluna;
    }
}

TEST_F(NotasPreImpressasCamposTest, TheDemoLayoutPrintsTheNewFieldsWhereItPlacesThem)
{
    abre(6551);
    db::Query layout(QStringLiteral("ppQ_Reports"));
    layout.setSql(QStringLiteral("SELECT * FROM talmo_fis.layout_nota_fiscal WHERE id_layout_nota_fiscal = 6551"));
    layout.open();
    // Links the dataset names used in the layout to the two queries, already open on note 6551;
    // another name gets null.
    const auto resolve = [this](const QString& nome) -> db::Dataset* {
        if (nome == QLatin1String("RBpp_NotaFiscal"))
            return &nota;
        return nome == QLatin1String("RBpp_ItemNota") ? &itens : nullptr;
    };
    const auto relatorio = report::ReportJson::fromBytes(layout.fieldByName(QStringLiteral("LAYOUT")).asString().toUtf8(), resolve);
    const report::Document doc = relatorio->render();
    ASSERT_EQ(doc.pageCount(), 1);
    const report::Page& p = doc.pages[0];
    struct Caso {
        const char* item;
        const char* texto;
    };
    // The VAT amounts are printed with a decimal comma, while the net value keeps the point it has
    // in the query's text.
    const Caso casos[] = {
        {"txtTransportadora", "TRANSPORTADORA GRANDE DOURADOS LTDA"},
        {"txtMarcaVeiculo", "SCANIA"},
        {"txtMotorista", "CARLOS PEREIRA"},
        {"txtRgMotorista", "7654321"},
        {"txtCondicaoVenda", "CREDITO"},
        {"txtPrazo", "60"},
        {"txtNavio", "MV PARANA STAR"},
        {"txtContainer", "MSKU6551001"},
        {"txtIncoterms", "FREE ON BOARD"},
        {"txtIva5", "11,65"},
        {"txtIva10", "101,75"},
        {"txtLiquido", "1000.00"},
        {"txtRodape", "EMBARQUE No.: 6551 Pedido: 6551 NF: 6551"},
    };
    for (const Caso& c : casos) {
        const auto feitos = p.byItem(QLatin1String(c.item));
        // Each item must be printed once on the page; the check also stops the test before
        // feitos[0] is read from an empty list.
        ASSERT_EQ(feitos.size(), 1u) << c.item;
        EXPECT_EQ(feitos[0]->text, QString::fromUtf8(c.texto)) << c.item;
    }
    // the driver under the carrier line, the footer at the foot of the 180 mm form
    EXPECT_GT(p.byItem(QStringLiteral("txtMotorista"))[0]->rect.top(), p.byItem(QStringLiteral("txtTransportadora"))[0]->rect.top());
    // A top beyond 160 leaves the footer within the last 20 mm of the form.
    EXPECT_GT(p.byItem(QStringLiteral("txtRodape"))[0]->rect.top(), 160.0);
}

} // namespace notascampostest
