// Authorised files as they come, through the launcher and every check, in both layouts: what the staged
// header and its cargo and document rows hold.
#include "platform/db/query.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/import/cte_xml_fixture.h"

using importfx::CteXml;

namespace {

using Troca = std::pair<QString, QString>;

// The case without a recipient pairs this text with an empty one, so it has to match the recipient
// block the fixture writes character for character. Changing the fixture's recipient means
// changing it here too.
const QString kDest = QStringLiteral(
    "<dest><CNPJ>06539526000120</CNPJ><IE>387171890111</IE><xNome>DESTINATARIO DA CARGA LTDA</xNome>"
    "<fone>1148869000</fone><ISUF>123456789</ISUF><enderDest><xLgr>RODOVIA DO DESTINATARIO</xLgr><nro>7000</nro>"
    "<xBairro>VILA</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>13308200</CEP><UF>SP</UF>"
    "<cPais>1058</cPais><xPais>BRASIL</xPais></enderDest></dest>");
// Four cases swap or cut this block, and its key comes back in docBase as the one document row
// expected of an unchanged file.
const QString kInfDocVariacoes =
    QStringLiteral("<infDoc><infNFe><chave>50190311222333000181550010000000011000000015</chave></infNFe></infDoc>");
// The tax group of the unchanged file, replaced whole by the 20, 90 and ICMSSN cases. Its amounts
// agree: 12% of 1234.56 is 148.1472, which rounds to the 148.15 the "00" case expects.
const QString kIcms00 =
    QStringLiteral("<ICMS00><CST>00</CST><vBC>1234.56</vBC><pICMS>12.00</pICMS><vICMS>148.15</vICMS></ICMS00>");

class CteImportacaoVariacoesTest : public CteImportTest { };

// Builds a table of cases, then imports each one in both layouts. A case is a set of text swaps
// applied to the fixture's file before it is signed, so the altered file still carries a matching
// signature and passes the launcher's checks. The staged rows are read while the review window is
// open and compared once the import has returned.
TEST_F(CteImportacaoVariacoesTest, RealWorldFilesOfBothLayoutsStageTheirHeaderAndRows)
{
    // A 43-digit key that comDigito completes with its check digit. The same value goes into the
    // complement's file and into the expected chave_acesso_referenciado.
    const QString complementado = importfx::comDigito(QStringLiteral("5019031122233300018157001000000999100001234"));
    // The dispatcher is a company with a CNPJ and the receiver a person with a CPF and no phone or
    // country, so one case covers both kinds of party. The text goes in between the sender and the
    // recipient.
    const QString exped = QStringLiteral(
        "<exped><CNPJ>55666777000188</CNPJ><IE>111222333</IE><xNome>EXPEDIDOR DA CARGA SA</xNome><fone>6731112222</fone>"
        "<enderExped><xLgr>RUA DO EXPEDIDOR</xLgr><nro>10</nro><xBairro>INDUSTRIAL</xBairro><cMun>5002704</cMun>"
        "<xMun>CAMPO GRANDE</xMun><CEP>79000000</CEP><UF>MS</UF><cPais>1058</cPais><xPais>BRASIL</xPais></enderExped>"
        "</exped><receb><CPF>52998224725</CPF><xNome>RECEBEDOR PESSOA FISICA</xNome><enderReceb><xLgr>RUA DO RECEBEDOR"
        "</xLgr><nro>S/N</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>01002000</CEP>"
        "<UF>SP</UF></enderReceb></receb>");
    // Replaces the whole toma3 element, since here the payer brings its own data. The postal code
    // 01001000 is expected in the header as 01001-000.
    const QString toma4 = QStringLiteral(
        "<toma4><toma>4</toma><CNPJ>44555666000177</CNPJ><xNome>TOMADOR DO SERVICO LTDA</xNome><enderToma>"
        "<xLgr>AV DO TOMADOR</xLgr><nro>50</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
        "<CEP>01001000</CEP><UF>SP</UF></enderToma><email>toma@example.com</email></toma4>");
    // Two paper invoices that differ on purpose: the first has no dPrev and the second has one,
    // and the models are written 01 and 04 but expected as 1 and 4.
    const QString nf = QStringLiteral(
        "<infNF><mod>01</mod><serie>1</serie><nDoc>4521</nDoc><dEmi>2019-03-01</dEmi><vBC>100.50</vBC>"
        "<vICMS>12.06</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>100.50</vProd><vNF>110.25</vNF>"
        "<nCFOP>5352</nCFOP></infNF><infNF><mod>04</mod><serie>2</serie><nDoc>77</nDoc><dEmi>2019-03-02</dEmi>"
        "<vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>20.00</vProd><vNF>20.00</vNF>"
        "<nCFOP>5353</nCFOP><dPrev>2019-03-10</dPrev></infNF>");
    struct Caso {
        const char* nome;
        QList<Troca> trocas; // "{V}" is the layout's version
        // Column name and expected value. The values TOMA, EXPED and RECEB are markers for a
        // party's id, checked through the party's own row; an expected QString() matches null and
        // empty text alike.
        QList<std::pair<const char*, QString>> cabecalho;
        QString cargas;     // the staged cargo rows: quantity/unit, ordered
        QString documentos; // number:model[:key or value], ordered
    };
    // The quantity keeps the four decimals of the file's qCarga, followed by its cUnid.
    const QString cargaBase = QStringLiteral("1500.2500/01");
    const QString docBase = QStringLiteral("1:55:50190311222333000181550010000000011000000015");
    std::vector<Caso> casos;
    // For papel 0 to 3 the header holds only the role, and the payer's own columns stay empty.
    // With papel 3 the text is replaced by itself, so that case is the unchanged file.
    for (int papel = 0; papel <= 3; ++papel)
        casos.push_back({"toma3",
                         {{QStringLiteral("<toma>3</toma></toma3>"), QStringLiteral("<toma>%1</toma></toma3>").arg(papel)}},
                         {{"tomador_papel", QString::number(papel)},
                          {"tomador_id_entidade", QString()},
                          {"tomador_razao_social", QString()},
                          {"tomador_cnpj", QString()}},
                         cargaBase,
                         docBase});
    // Unlike the toma3 cases, role 4 fills the payer's own columns, and the payer's id must lead
    // to a party registered by the import.
    casos.push_back({"toma4",
                     {{QStringLiteral("<toma3><toma>3</toma></toma3>"), toma4}},
                     {{"tomador_papel", QStringLiteral("4")},
                      {"tomador_id_entidade", QStringLiteral("TOMA")},
                      {"tomador_cnpj", QStringLiteral("44555666000177")},
                      {"tomador_razao_social", QStringLiteral("TOMADOR DO SERVICO LTDA")},
                      {"tomador_email", QStringLiteral("toma@example.com")},
                      {"tomador_cep", QStringLiteral("01001-000")}},
                     cargaBase,
                     docBase});
    casos.push_back({"with dispatcher and receiver",
                     {{QStringLiteral("</rem><dest>"), QStringLiteral("</rem>") + exped + QStringLiteral("<dest>")}},
                     {{"expedidor_id_entidade", QStringLiteral("EXPED")},
                      {"expedidor_razao_social", QStringLiteral("EXPEDIDOR DA CARGA SA")},
                      {"expedidor_cep", QStringLiteral("79000-000")},
                      {"recebedor_id_entidade", QStringLiteral("RECEB")},
                      {"recebedor_cpf", QStringLiteral("52998224725")},
                      {"recebedor_razao_social", QStringLiteral("RECEBEDOR PESSOA FISICA")}},
                     cargaBase,
                     docBase});
    // A missing dispatcher or receiver is staged with id 0 and an empty name, whereas the payer's
    // id in the toma3 cases is empty.
    casos.push_back({"without dispatcher and receiver",
                     {},
                     {{"expedidor_id_entidade", QStringLiteral("0")},
                      {"expedidor_razao_social", QString()},
                      {"recebedor_id_entidade", QStringLiteral("0")},
                      {"recebedor_razao_social", QString()}},
                     cargaBase,
                     docBase});
    casos.push_back({"without recipient",
                     {{kDest, QString()}},
                     {{"destinatario_id_entidade", QStringLiteral("0")}, {"destinatario_razao_social", QString()}},
                     cargaBase,
                     docBase});
    casos.push_back({"without compl",
                     {{QStringLiteral("<compl><xObs>OBSERVACAO GERAL DO CTE</xObs></compl>"), QString()}},
                     {{"observacoes_gerais", QString()}},
                     cargaBase,
                     docBase});
    // Without documents no row is staged, yet the header still holds model 55.
    casos.push_back({"without infDoc", {{kInfDocVariacoes, QString()}}, {{"remetente_modelo_documento", QStringLiteral("55")}},
                     cargaBase, QString()});
    // NFE40 is a marker, not a row text: the checks at the end count the forty rows and look at
    // the first and the last instead of spelling out forty keys.
    casos.push_back({"forty NF-e",
                     {{kInfDocVariacoes, QStringLiteral("<infDoc>%1</infDoc>").arg(importfx::nfes(40))}},
                     {{"remetente_modelo_documento", QStringLiteral("55")}},
                     cargaBase,
                     QStringLiteral("NFE40")});
    // The header holds 4, the second invoice's model. In the first row, 110.25 is the invoice's
    // vNF and not its vProd of 100.50, and the closing dash stands for the absent delivery date.
    casos.push_back({"paper invoices",
                     {{kInfDocVariacoes, QStringLiteral("<infDoc>%1</infDoc>").arg(nf)}},
                     {{"remetente_modelo_documento", QStringLiteral("4")}},
                     cargaBase,
                     QStringLiteral("1:1:1/4521/01/03/2019/100.50/12.06/110.25/5352/-,2:4:2/77/02/03/2019/0.00/0.00/20.00/"
                                    "5353/10/03/2019")});
    // Both groups carry the same amounts and so share their expectations. The header values lose
    // their trailing zeros: 1111.10 is expected as 1111.1 and 12.00 as 12.
    for (const auto& [cst, grupo] :
         {std::pair{"20", QStringLiteral("<ICMS20><CST>20</CST><pRedBC>10.00</pRedBC><vBC>1111.10</vBC>"
                                          "<pICMS>12.00</pICMS><vICMS>133.33</vICMS></ICMS20>")},
          std::pair{"90", QStringLiteral("<ICMS90><CST>90</CST><vBC>1111.10</vBC><pICMS>12.00</pICMS>"
                                          "<vICMS>133.33</vICMS></ICMS90>")}})
        casos.push_back({cst,
                         {{kIcms00, grupo}},
                         {{"icms_cst", QString::fromLatin1(cst)},
                          {"icms_base_calculo", QStringLiteral("1111.1")},
                          {"icms_aliquota", QStringLiteral("12")},
                          {"icms_valor", QStringLiteral("133.33")},
                          {"icms_simples_nacional", QStringLiteral("0")}},
                         cargaBase,
                         docBase});
    casos.push_back({"00",
                     {},
                     {{"icms_cst", QStringLiteral("00")}, {"icms_valor", QStringLiteral("148.15")}},
                     cargaBase,
                     docBase});
    // The file says CST 90, but the header must hold 090 with the icms_simples_nacional flag at 1,
    // which tells it from the plain 90 case above. The group has no amounts, so they are expected
    // as 0.
    casos.push_back({"ICMSSN",
                     {{kIcms00, QStringLiteral("<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>")}},
                     {{"icms_cst", QStringLiteral("090")},
                      {"icms_simples_nacional", QStringLiteral("1")},
                      {"icms_valor", QStringLiteral("0")},
                      {"icms_base_calculo", QStringLiteral("0")}},
                     cargaBase,
                     docBase});
    // The whole infCTeNorm block gives way to the complemented key, so cargo, documents and modal
    // data vanish together. The text searched for joins the pieces in file order and must match
    // the fixture exactly. The case after this one has to stay next to it, as it shows that
    // nothing of the complement is carried over.
    casos.push_back(
        {"complement",
         {{QStringLiteral("<tpCTe>0</tpCTe>"), QStringLiteral("<tpCTe>1</tpCTe>")},
          {QStringLiteral("<infCTeNorm><infCarga><vCarga>50000.00</vCarga><proPred>SOJA EM GRAOS</proPred><infQ><cUnid>01"
                          "</cUnid><tpMed>PESO BRUTO</tpMed><qCarga>1500.2500</qCarga></infQ></infCarga>")
               + kInfDocVariacoes
               + QStringLiteral("<infModal versaoModal=\"{V}\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal>"
                                "</infCTeNorm>"),
           QStringLiteral("<infCteComp><chCTe>%1</chCTe></infCteComp>").arg(complementado)}},
         {{"tipo_cte", QStringLiteral("1")},
          {"chave_acesso_referenciado", complementado},
          {"mrodo_rntrc", QString()},
          {"versao_modal", QString()},
          {"valor_total_carga", QStringLiteral("0")},
          {"remetente_modelo_documento", QStringLiteral("55")}},
         QString(),
         QString()});
    // A normal CTe after the complement keeps no complemented key.
    casos.push_back({"normal after complement",
                     {},
                     {{"tipo_cte", QStringLiteral("0")},
                      {"chave_acesso_referenciado", QString()},
                      {"mrodo_rntrc", QStringLiteral("12345678")}},
                     cargaBase,
                     docBase});

    for (const char* versao : {"3.00", "4.00"}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(versao) + ": " + c.nome);
            CteXml x;
            x.versao = QString::fromLatin1(versao);
            // The pair is copied because replace changes the string in place, while the case is
            // used again for the other layout. Only the searched text gets the version; the
            // replacement goes in as written.
            for (Troca t : c.trocas)
                x.antesDeAssinar << Troca{t.first.replace(QStringLiteral("{V}"), x.versao), t.second};
            QMap<QString, QString> cabecalho;
            QString cargas, documentos;
            // The file goes in for company 2, the one in production. The callback runs while the
            // review window is open and fills the three variables above by reference.
            const Resultado r =
                importa(escreve(QStringLiteral("variacao.xml"), importfx::cteProc(x)), 2,
                        [&](cte::TF_CteImportarArquivoXMLDetalhe& d, cte::TF_CteImportarArquivoXML&) {
                            cabecalho = linha();
                            // Without rows string_agg gives null, which reads as empty text and
                            // matches the complement's expectation. The order inside the aggregate
                            // keeps the result stable.
                            cargas = naBase(QStringLiteral(
                                "select string_agg(quantidade || '/' || codigo_unidade_medida, ',' order by"
                                " id_temp_cte_carga) from talmo_fis.temp_cte_carga"));
                            // An NF-e shows its key; otherwise coalesce falls back to the
                            // invoice's fields. A null in a chain of || makes the whole chain
                            // null, hence the dash for a missing delivery date: without it
                            // concat_ws would drop the invoice's fields altogether.
                            documentos = naBase(QStringLiteral(
                                "select string_agg(concat_ws(':', id_temp_cte_documento, modelo_documento,"
                                " coalesce(nfe_chave_acesso, serie || '/' || numero || '/' ||"
                                " to_char(data_emissao, 'dd/mm/yyyy') || '/' || base_calculo_icms || '/' || valor_icms"
                                " || '/' || valor_total || '/' || codigo_natureza_operacao || '/' ||"
                                " coalesce(to_char(data_previsao_entrega, 'dd/mm/yyyy'), '-'))), ','"
                                " order by id_temp_cte_documento) from talmo_fis.temp_cte_documento"));
                            // Leaves the review without saving, so that the import returns.
                            ui::testing::click(d.B_Sair);
                        });
            // Stops the test here, since without a review the variables stay empty and the
            // expectations of empty values would pass for no reason.
            ASSERT_TRUE(r.revisaoMostrada);
            for (const auto& [coluna, esperado] : c.cabecalho) {
                const QString v = cabecalho.value(QString::fromLatin1(coluna));
                // A registered party's id is not known beforehand, so the marker is checked by
                // looking up the id the header holds. An empty id becomes -1, which keeps the
                // query valid and simply finds no party.
                if (esperado == QLatin1String("TOMA") || esperado == QLatin1String("EXPED")
                    || esperado == QLatin1String("RECEB")) {
                    // A party registered by this import.
                    EXPECT_EQ(value(QStringLiteral("select importado from talmo_ven.entidade where id_entidade = %1")
                                        .arg(v.isEmpty() ? QStringLiteral("-1") : v)),
                              QStringLiteral("1"))
                        << coluna;
                } else {
                    EXPECT_EQ(v, esperado) << coluna;
                }
            }
            EXPECT_EQ(cargas, c.cargas);
            if (c.documentos == QLatin1String("NFE40")) {
                // The keys are digits only, so ":55:" can match nothing but the model between its
                // separators, once per row.
                EXPECT_EQ(documentos.count(QStringLiteral(":55:")), 40);
                EXPECT_TRUE(documentos.startsWith(QStringLiteral("1:55:"))) << documentos.toStdString();
                // Row 40 must hold the key of invoice number 40, which shows that the rows follow
                // the order of the file.
                EXPECT_TRUE(documentos.contains(QStringLiteral(",40:55:%1").arg(importfx::comDigito(
                                        QStringLiteral("5019031122233300018155001000000040100000001")))))
                    << documentos.toStdString();
            } else {
                EXPECT_EQ(documentos, c.documentos);
            }
        }
    }
}

} // namespace
