// The traceability message over the demo's shipments: an order's XML as text, the other unit's carcasses read
// through its link, the deboning of smaller cuts, the plant without slaughter records, and what fails a message.
#include "integrations/traceability/safetrace_mensagem.h"
#include "tests/integrations/data_base_suite.h"
#include <gtest/gtest.h>

namespace safetracemensagemtest {

using namespace integrations::safetrace;

class SafeTraceMensagem : public integrationstest::DataBaseSuite {
protected:
    static void SetUpTestSuite()
    {
        DataBaseSuite::SetUpTestSuite();
        integrationstest::carregarDemo("470_integracao_rastreabilidade.sql",
                                       QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = 4701"));
    }
    static QString xmlDoPedido(double romaneio, double pedido)
    {
        const auto m = GerarRomaneioSafeTrace(romaneio, pedido);
        EXPECT_EQ(m->pedidos.size(), 1u);
        return m->pedidos.empty() ? QString() : GerarXMLSafeTrace(m->pedidos.front());
    }
    // The inspection number of company 1, the exporting and slaughtering plant.
    static QString sifEmpresa()
    {
        return tests::queryValue(QStringLiteral("SELECT sif FROM talmo_fis.empresa WHERE codigo_empresa = 1"));
    }
    static QString falha(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(no failure)");
    }
};

// Order 4703's quarter came from unidade2: its slaughter side is read in the unit's schemas, its deboning here.
TEST_F(SafeTraceMensagem, AnOrdersXmlAsTextWithTheOtherUnitsCarcassReadThroughItsLink)
{
    EXPECT_EQ(xmlDoPedido(4702, 4703),
              QStringLiteral(
                  "<?xml version=\"1.0\"?>\n"
                  "<pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>4703</numeroPedido>"
                  "<emailRetorno>qualidade@frigorifico.demo</emailRetorno><sifFrigorifico>%1</sifFrigorifico>"
                  "<siglaWebService>SAFETRACE</siglaWebService>"
                  "<entradas><entrada><codigoArquivo>1</codigoArquivo><numeroPedido>4702</numeroPedido>"
                  "<dataAbate>2026-11-01 00:00:00 UTC</dataAbate><loteAbate>7</loteAbate>"
                  "<sequencialAbateLote>31</sequencialAbateLote><sexo>F</sexo><idBanda>2</idBanda>"
                  "<qtdeDentes>6</qtdeDentes><acabamento>UNIFORME</acabamento><pesoCarcacaQuente>99.900</pesoCarcacaQuente>"
                  "<dataDesossa>2026-11-05 09:30:00 UTC</dataDesossa><loteDesossa>4702</loteDesossa>"
                  "<nomeQuarto>DIANTEIRO</nomeQuarto><sifFrigorifico>4792</sifFrigorifico>"
                  "<razaosocialFrigorifico>FRIGORIFICO UNIDADE 2 LTDA</razaosocialFrigorifico>"
                  "<cnpjFrigorifico>47040001000123</cnpjFrigorifico><ufFrigorifico>TO</ufFrigorifico>"
                  "<municipioFrigorifico>ARAGUAINA</municipioFrigorifico><nomePropriedade>FAZENDA RIO LONTRA</nomePropriedade>"
                  "<razaoSocialPropriedade>FAZENDA RIO LONTRA</razaoSocialPropriedade>"
                  "<cnpjPropriedade>47910001000137</cnpjPropriedade><ufPropriedade>TO</ufPropriedade>"
                  "<municipioPropriedade>ARAGUAÍNA</municipioPropriedade><latitudePropriedade>-7.1911</latitudePropriedade>"
                  "<longitudePropriedade>-48.2072</longitudePropriedade><nirfPropriedade>4791479-9</nirfPropriedade>"
                  "<CAR>TO-1702109-4791</CAR><codPropriedade>4791</codPropriedade><nfPropriedade>991</nfPropriedade>"
                  "<GTA>479100</GTA><sifDesossa>4702</sifDesossa></entrada></entradas>"
                  "<caixas><caixa><codigoArquivo>2</codigoArquivo><numeroPedido>4703</numeroPedido>"
                  "<codigoProduto>7891234500038</codigoProduto><nomeProduto>PALETA BOVINA</nomeProduto>"
                  "<pesoLiquidoProduto>12.000</pesoLiquidoProduto><idCaixa>47020001</idCaixa>"
                  "<dataDesossa>2026-11-05 12:00:00 UTC</dataDesossa><loteDesossa><inter/></loteDesossa>"
                  "<sifFrigorifico>4702</sifFrigorifico><numeroNota>47003</numeroNota><palete>9004</palete>"
                  "<cnpjDestino>47030001000142</cnpjDestino></caixa></caixas></pedido>")
                  .arg(sifEmpresa()));
}

// The whole shipment: its "pedidos" element, the local quarters of both orders (one through the branch's
// head office), the EAN of standard 13 of the company before the bar code, the description cut to 25 and the
// weight's group separator.
TEST_F(SafeTraceMensagem, TheShipmentsOrdersWithTheirBoxesAndLocalQuarters)
{
    const auto m = GerarRomaneioSafeTrace(4701, 0);
    ASSERT_EQ(m->pedidos.size(), 2u);
    const QString xml = GerarXMLSafeTrace(*m);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<pedidos><pedido><tipoProteina>BOVINO<")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</pedido></pedidos>")));

    const pedido& p = m->pedidos[0];
    ASSERT_EQ(p.caixas.size(), 2u);
    EXPECT_EQ(p.caixas[0].codigoProduto, 7891234567895);
    EXPECT_EQ(p.caixas[0].nomeProduto, QStringLiteral("PICANHA BOVINA RESFRIADA "));
    EXPECT_EQ(p.caixas[1].pesoLiquidoProduto, QStringLiteral("1,234.500"));
    EXPECT_EQ(p.caixas[1].lote.inter, QStringLiteral("2026-11-03 UTC"));
    EXPECT_EQ(p.caixas[1].cnpjDestino, 47030001000142);
    QStringList quartos;
    for (const entrada& e : p.entradas)
        quartos << e.sequencialAbateLote + u'/' + e.idBanda + u'/' + e.pesoCarcacaQuente;
    EXPECT_EQ(quartos, (QStringList{"1/1/140.500", "1/2/138.250", "2/1/121.750"}));
    // the property has no CNPJ: its owner's name and CPF; the latest producer invoice and GTA
    EXPECT_EQ(p.entradas[0].razaoSocialPropriedade, QStringLiteral("JOSÉ DA CONCEIÇÃO PECUARISTA"));
    EXPECT_EQ(p.entradas[0].cnpjPropriedade, 47047047000);
    EXPECT_EQ(p.entradas[0].nfPropriedade, QStringLiteral("881"));
    EXPECT_EQ(p.entradas[0].GTA, QStringLiteral("470155"));

    const pedido& filial = m->pedidos[1];
    EXPECT_EQ(filial.numeroPedido, QStringLiteral("4702"));
    ASSERT_EQ(filial.caixas.size(), 1u);
    EXPECT_EQ(filial.caixas[0].codigoProduto, 7890000047022); // its EAN is another company's
    EXPECT_EQ(filial.caixas[0].cnpjDestino, 47030001000223);
    EXPECT_EQ(filial.entradas.size(), 3u);
}

TEST_F(SafeTraceMensagem, AnOrderWithoutInvoiceHasEmptyBoxesEntriesAndProtein)
{
    EXPECT_EQ(xmlDoPedido(4703, 0),
              QStringLiteral("<?xml version=\"1.0\"?>\n<pedido><tipoProteina/><numeroPedido>4705</numeroPedido>"
                             "<emailRetorno>qualidade@frigorifico.demo</emailRetorno><sifFrigorifico>%1</sifFrigorifico>"
                             "<siglaWebService>SAFETRACE</siglaWebService><entradas/><caixas/></pedido>")
                  .arg(sifEmpresa()));
}

// Shipment 4702: the first order's quarters through unidade2, the second's (smaller cuts of deboning 4701) read
// here again: the earlier deboning and table stand for the entry, the cut stays the later table's, the owner is
// the purchase order's seller.
TEST_F(SafeTraceMensagem, TwoOrdersOneAfterTheOtherTheSecondReadsLocalTables)
{
    const auto m = GerarRomaneioSafeTrace(4702, 0);
    ASSERT_EQ(m->pedidos.size(), 2u);
    ASSERT_EQ(m->pedidos[0].entradas.size(), 1u);
    EXPECT_EQ(m->pedidos[0].entradas[0].razaosocialFrigorifico, QStringLiteral("FRIGORIFICO UNIDADE 2 LTDA"));
    const pedido& menores = m->pedidos[1];
    ASSERT_EQ(menores.entradas.size(), 3u);
    for (const entrada& e : menores.entradas) {
        EXPECT_EQ(e.numeroPedido, QStringLiteral("4701"));
        EXPECT_EQ(e.loteDesossa, QStringLiteral("4701"));
        EXPECT_EQ(e.dataDesossa, QStringLiteral("2026-11-04 08:15:00 UTC"));
        EXPECT_EQ(e.nomeQuarto, QStringLiteral("CORTES FINOS"));
        // slaughtered by company 1
        EXPECT_EQ(e.razaosocialFrigorifico, tests::queryValue(QStringLiteral("SELECT razao_social FROM talmo_fis.empresa WHERE codigo_empresa = 1")));
        EXPECT_EQ(QString::number(e.cnpjFrigorifico),
                  tests::queryValue(QStringLiteral("SELECT talmo.so_numero(cgc) FROM talmo_fis.empresa WHERE codigo_empresa = 1")));
        EXPECT_EQ(e.sifFrigorifico, sifEmpresa());
        EXPECT_EQ(e.razaoSocialPropriedade, QStringLiteral("AGROPECUARIA CONCEICAO"));
        EXPECT_EQ(e.cnpjPropriedade, 47050001000104);
    }
}

// Without any slaughter record the boxes take date and SIF from their raw material: the production order's
// (falling back from the batch's own date), or the receipt item's for a batch made from a received product.
TEST_F(SafeTraceMensagem, APlantWithoutSlaughterRecordsTakesDateAndSifFromTheRawMaterial)
{
    struct Caso {
        double romaneio, pedido;
        const char* interS;
        const char* sifS;
        const char* interN;
        const char* sifN;
    };
    const Caso casos[] = {
        {4701, 4701, "2026-11-03 UTC", "4701", "2026-11-03 UTC", "4701"}, // the batch's own date, the order's SIF
        {4702, 4703, "", "4702", "2026-11-01 UTC", "4702"},               // the receipt item's
        {4702, 4704, "", "4703", "2026-11-02 UTC", "4703"},               // the production order's
    };
    auto caixa0 = [](double romaneio, double pedido) {
        const auto m = GerarRomaneioSafeTrace(romaneio, pedido);
        return m->pedidos.at(0).caixas.at(0);
    };
    for (const Caso& c : casos) {
        const caixa s = caixa0(c.romaneio, c.pedido);
        EXPECT_EQ(s.lote.inter, QLatin1String(c.interS)) << c.pedido;
        EXPECT_EQ(s.sifFrigorifico, QLatin1String(c.sifS)) << c.pedido;
    }
    tests::execSql(QStringLiteral("UPDATE talmo_pcp.ordem_producao SET sif = 4799 WHERE id_ordem_producao = 4701;"
                                  "CREATE TABLE guarda_registro_abate AS SELECT * FROM talmo_pec.registro_abate;"
                                  "DELETE FROM talmo_pec.registro_abate"));
    for (const Caso& c : casos) {
        const caixa n = caixa0(c.romaneio, c.pedido);
        EXPECT_EQ(n.lote.inter, QLatin1String(c.interN)) << c.pedido;
        EXPECT_EQ(n.sifFrigorifico, QLatin1String(c.pedido == 4701 ? "4799" : c.sifN)) << c.pedido;
    }
    tests::execSql(QStringLiteral("INSERT INTO talmo_pec.registro_abate SELECT * FROM guarda_registro_abate;"
                                  "DROP TABLE guarda_registro_abate;"
                                  "UPDATE talmo_pcp.ordem_producao SET sif = 4701 WHERE id_ordem_producao = 4701"));
}

// An order with boxes of deboning 4701 and of its smaller cuts 4703, the later table's cut and the seller being
// those of the earlier: each quarter reached by both selects is written once.
TEST_F(SafeTraceMensagem, AQuarterReachedThroughTwoSelectsIsWrittenOnce)
{
    tests::execSql(QStringLiteral(
        "UPDATE talmo_pcp.tabela_pcp SET id_familia = 4701 WHERE id_tabela_pcp = 4703;"
        "UPDATE talmo_pec.ordem_compra_gado SET id_entidade = 4704 WHERE id_ordem_compra_gado = 4701;"
        "UPDATE talmo_ven.item_pedido_lote SET sequencial_item_pedido = 4701 WHERE id_item_pedido_lote = 4705"));
    const auto m = GerarRomaneioSafeTrace(4701, 4701);
    tests::execSql(QStringLiteral(
        "UPDATE talmo_pcp.tabela_pcp SET id_familia = 4702 WHERE id_tabela_pcp = 4703;"
        "UPDATE talmo_pec.ordem_compra_gado SET id_entidade = 4705 WHERE id_ordem_compra_gado = 4701;"
        "UPDATE talmo_ven.item_pedido_lote SET sequencial_item_pedido = 4704 WHERE id_item_pedido_lote = 4705"));
    ASSERT_EQ(m->pedidos.size(), 1u);
    EXPECT_EQ(m->pedidos[0].caixas.size(), 3u);
    EXPECT_EQ(m->pedidos[0].entradas.size(), 3u);
}

// The unit's link names schemas: anything but a plain identifier fails the message before any select uses it.
TEST_F(SafeTraceMensagem, ALinkNameThatIsNotAPlainIdentifierFailsTheMessage)
{
    for (const char* nome : {"u2\"; DROP SCHEMA talmo_ven; --", "unidade-2", "2unidade", "unidade 2",
                             "unidade2@central"}) {
        tests::execSql(QStringLiteral("UPDATE talmo.unidade SET dblink = '%1' WHERE id_unidade = 4702")
                           .arg(QString::fromUtf8(nome).replace(u'\'', QStringLiteral("''"))));
        const QString texto = falha([] { GerarRomaneioSafeTrace(4702, 4703); });
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Erro na geração dos dados de Integração Safe Trace: "))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("não é um identificador válido"))) << texto.toStdString();
    }
    tests::execSql(QStringLiteral("UPDATE talmo.unidade SET dblink = 'unidade2' WHERE id_unidade = 4702"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = 4703")),
              QStringLiteral("1"));
}

// A 64-bit column that is empty fails the whole message with the conversion's text.
TEST_F(SafeTraceMensagem, AnEmptyCodeOrCnpjFailsTheWholeMessage)
{
    struct Caso {
        const char* quebra;
        const char* conserta;
    };
    const Caso casos[] = {
        {"DELETE FROM talmo_ven.produto_ean WHERE sequencial_produto = 4703",
         "INSERT INTO talmo_ven.produto_ean VALUES (4703, 1, '13', '7891234500038')"},
        {"UPDATE unidade2_talmo_fis.empresa SET cgc = NULL",
         "UPDATE unidade2_talmo_fis.empresa SET cgc = '47.040.001/0001-23'"},
        {"UPDATE unidade2_talmo_pec.propriedade_rural SET cnpj_propriedade = NULL, id_entidade = 4799",
         "UPDATE unidade2_talmo_pec.propriedade_rural SET cnpj_propriedade = '47.910.001/0001-37', id_entidade = 4791"},
    };
    tests::execSql(QStringLiteral("INSERT INTO unidade2_talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa,"
                                  " ativa, data_cadastro) VALUES (4799, 4799, 'SEM DOCUMENTO', 'F', 1, LOCALTIMESTAMP)"));
    for (const Caso& c : casos) {
        tests::execSql(QString::fromLatin1(c.quebra));
        const QString texto = falha([] { GerarRomaneioSafeTrace(4702, 4703); });
        tests::execSql(QString::fromLatin1(c.conserta));
        EXPECT_EQ(texto, QStringLiteral("Erro na geração dos dados de Integração Safe Trace: '' não é um valor inteiro válido"))
            << c.quebra;
    }
    tests::execSql(QStringLiteral("DELETE FROM unidade2_talmo_ven.entidade WHERE id_entidade = 4799"));
    EXPECT_NO_THROW(GerarRomaneioSafeTrace(4702, 4703));
}

} // namespace safetracemensagemtest
