#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "tests/edoc/kinds/nfe/nfe_tx2_fixture.h"
#include <gtest/gtest.h>
#include <map>

namespace {

using nfetest::NfeTx2Test;
using nfetest::partes;
using nfetest::valores;

// The lines of the n-th item of a text (between "INCLUIRITEM" and "SALVARITEM").
QStringList item(const QStringList& lines, int n = 0)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != QLatin1String("INCLUIRITEM") || n-- > 0)
            continue;
        QStringList inner;
        for (++i; i < lines.size() && lines[i] != QLatin1String("SALVARITEM"); ++i)
            inner << lines[i];
        return inner;
    }
    return {};
}

// An item's field lines before its first part, by name.
std::map<QString, QString> campos(const QStringList& item)
{
    std::map<QString, QString> m;
    for (const QString& line : item) {
        if (line.startsWith(QLatin1String("INCLUIRPARTE=")))
            break;
        m[line.section(u'=', 0, 0)] = line.section(u'=', 1);
    }
    return m;
}

class NfeItensTest : public NfeTx2Test {
public:
    // The first item of sale 2001 after the statement.
    std::map<QString, QString> primeiro(const QString& sql)
    {
        if (!sql.isEmpty())
            exec(sql);
        return campos(item(build(2001).NFe));
    }
};

const char* const kItem = "UPDATE talmo_nfe.item_nota SET %1 WHERE id_item_nota = 2001";

// The ICMS fields by the item's code: what is there (with its value, "*" any) and what is not.
TEST_F(NfeItensTest, IcmsFieldsFollowTheItemsCode)
{
    struct Case {
        const char* nome;
        const char* set;        // the item's columns
        const char* empresa;    // the company's, or null
        std::map<QString, QString> presentes;
        QStringList ausentes;
    };
    const Case casos[] = {
        {"000 with FCP", "cst_icms = '000', perc_fcp = 2, valor_fcp = 200, base_fcp = 10000", nullptr,
         {{"orig_N11", "0"}, {"CST_N12", "00"}, {"vBC_N15", "10000.00"}, {"pICMS_N16", "16.0000"},
          {"vICMS_N17", "1600.00"}, {"pFCP_N17b", "2.0000"}, {"vFCP_N17c", "200.00"}},
         {"vBCFCP_N17a", "CSOSN_N12a"}},
        {"000 with FCP rate 0", "cst_icms = '000', perc_fcp = 0, valor_fcp = 0", nullptr,
         {{"pICMS_N16", "18.0000"}, {"vICMS_N17", "1800.00"}}, {"pFCP_N17b", "vFCP_N17c", "vBCFCP_N17a"}},
        {"060 without retained", "cst_icms = '060', base_st_retido = NULL, valor_st_retido = NULL", nullptr,
         {{"CST_N12", "60"}, {"vBCSTRet_N26", "0.00"}, {"vICMSSTRet_N27", "0.00"}, {"vBCSTDest_N31", "0.00"},
          {"vICMSSTDest_N32", "0.00"}},
         {"modBC_N13", "vBC_N15", "pICMS_N16"}},
        {"020 without reduction", "cst_icms = '020', reducao_bc = 0", nullptr, {{"vBC_N15", "10000.00"}},
         {"pRedBC_N14"}},
        {"020 with reduction", "cst_icms = '020', reducao_bc = 10", nullptr, {{"pRedBC_N14", "10.00"}}, {}},
        {"051 without base", "cst_icms = '051', base_icms = 0", nullptr, {{"CST_N12", "51"}},
         {"vBC_N15", "pICMS_N16", "vICMS_N17"}},
        {"051 deferred and reduced",
         "cst_icms = '051', reducao_bc = 10, valor_icms_operacao = 1800, perc_diferimento = 100, "
         "valor_icms_diferido = 1800", nullptr,
         {{"VICMSOP_N16A", "1800.00"}, {"PDIF_N16B", "100.0000"}, {"VICMSDIF_N16C", "1800.00"},
          {"cBenefRBC_N14a", "0"}, {"pRedBC_N14", "10.00"}},
         {}},
        {"102 simplified", "cst_icms = '102'", "regime_tributario = 1", {{"orig_N11", "0"}, {"CSOSN_N12a", "102"}},
         {"CST_N12", "vBC_N15"}},
        {"300 outside the simplified regime", "cst_icms = '300'", nullptr,
         {{"orig_N11", "3"}, {"CST_N12", "00"}, {"vBC_N15", "10000.00"}, {"pICMS_N16", "18.0000"},
          {"vICMS_N17", "1800.00"}},
         {"CSOSN_N12a"}},
        {"015 single-phase retained",
         "cst_icms = '015', tributacao_monofasica = 1, quantidade_bc_mono = 100, aliquota_adrem_mono = 1.5, "
         "valor_icms_mono = 150, quantidade_bc_mono_reten = 50, aliquota_adrem_mono_reten = 1.2, "
         "valor_icms_mono_reten = 60, perc_reducao_adrem = 10, motivo_reducao_adrem = 1", nullptr,
         {{"qBCMono_N37a", "100.0000"}, {"adRemICMS_N38", "1.5000"}, {"vICMSMono_N39", "150.00"},
          {"qBCMonoReten_N39a", "50.0000"}, {"adRemICMSReten_N40", "1.2000"}, {"vICMSMonoReten_N41", "60.00"},
          {"pRedAdRem_N47", "10.00"}, {"motRedAdRem_N48", "1"}},
         {"modBC_N13", "vBC_N15"}},
        {"900 without credit rate", "cst_icms = '900', aliquota_icms = 0, valor_icms = 0", "regime_tributario = 1",
         {{"CSOSN_N12a", "900"}}, {"pCredSN_N29", "vCredICMSSN_N30", "CST_N12"}},
        {"101 with credit", "cst_icms = '101', aliquota_icms = 2.5, valor_icms = 250", "regime_tributario = 1",
         {{"CSOSN_N12a", "101"}, {"pCredSN_N29", "2.5000"}, {"vCredICMSSN_N30", "250.00"}}, {}},
        {"040 exempt with its reason", "cst_icms = '040', valor_icms_desonerado = 100, motivo_desoneracao = 7",
         nullptr, {{"vICMSDeson_N28a", "100.00"}, {"motDesICMS_N28", "7"}, {"indDeduzDeson_N28b", "1"}},
         {"vICMSDeson_N27a", "vBC_N15"}},
    };
    for (const Case& c : casos) {
        db::Savepoint sp(*conn, "caso");
        exec(QString::fromLatin1(kItem).arg(QLatin1String(c.set)));
        if (c.empresa)
            exec(QStringLiteral("UPDATE talmo_fis.empresa SET %1 WHERE codigo_empresa = 1").arg(QLatin1String(c.empresa)));
        const auto f = primeiro({});
        for (const auto& [nome, valor] : c.presentes) {
            ASSERT_TRUE(f.count(nome)) << c.nome << ": " << nome.toStdString();
            EXPECT_EQ(f.at(nome), valor) << c.nome << ": " << nome.toStdString();
        }
        for (const QString& nome : c.ausentes)
            EXPECT_FALSE(f.count(nome)) << c.nome << ": " << nome.toStdString();
        sp.rollback();
    }
}

// The deferral's benefit code only once technical note 2019.001 is in force.
TEST_F(NfeItensTest, TheDeferralBenefitCodeWaitsForItsTechnicalNote)
{
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET codigo_ajuste_apuracao_df = 'MS10000001' WHERE id_nota_fiscal = 2001"));
    const QString diferido = QString::fromLatin1(kItem).arg(QStringLiteral(
        "cst_icms = '051', reducao_bc = 10, valor_icms_operacao = 1800, perc_diferimento = 100, valor_icms_diferido = 1800"));
    EXPECT_EQ(primeiro(diferido).at("cBenefRBC_N14a"), "MS10000001");
    exec(QStringLiteral("UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = current_date + 1 WHERE codigo = '2019.001'"));
    const auto antes = primeiro({});
    EXPECT_FALSE(antes.count("cBenefRBC_N14a"));
    EXPECT_EQ(antes.at("VICMSDIF_N16C"), "1800.00");
}

TEST_F(NfeItensTest, PisAndCofinsFieldsFollowTheirCst)
{
    struct Case {
        const char* cst;
        QStringList pis;
        QStringList cofins;
    };
    const Case casos[] = {
        {"04", {"CST_Q06"}, {"CST_S06"}},
        {"05", {"CST_Q06", "vBC_Q07", "pPis_Q08", "vPIS_Q09"}, {"CST_S06", "vBC_S07", "pcofins_S08", "vcofins_S11"}},
        {"03", {"CST_Q06", "vPIS_Q09", "qBCProd_Q10", "vAliqProd_Q11"},
         {"CST_S06", "vcofins_S11", "qBCProd_S09", "vAliqProd_S10"}},
        {"01", {"CST_Q06", "vBC_Q07", "pPis_Q08", "vPIS_Q09"}, {"CST_S06", "vBC_S07", "pcofins_S08", "vcofins_S11"}},
    };
    const QStringList todos = {"CST_Q06", "vBC_Q07", "pPis_Q08", "vPIS_Q09", "qBCProd_Q10", "vAliqProd_Q11",
                               "CST_S06", "vBC_S07", "pcofins_S08", "vcofins_S11", "qBCProd_S09", "vAliqProd_S10"};
    for (const Case& c : casos) {
        const auto f = primeiro(QString::fromLatin1(kItem)
                                    .arg(QStringLiteral("cst_pis = '%1', cst_cofins = '%1'").arg(QLatin1String(c.cst))));
        for (const QString& nome : todos)
            EXPECT_EQ(f.count(nome) == 1, c.pis.contains(nome) || c.cofins.contains(nome)) << c.cst << " " << nome.toStdString();
        if (QLatin1String(c.cst) == QLatin1String("03")) {
            EXPECT_EQ(f.at("vAliqProd_Q11"), "165.0000");
            EXPECT_EQ(f.at("qBCProd_Q10"), "1000.0000");
        }
    }
}

// A non-contributor final consumer in another state: the NA group, and no FCP of the ICMS group.
TEST_F(NfeItensTest, AnInterstateFinalConsumerGetsTheDestinationGroup)
{
    exec(QStringLiteral("UPDATE talmo_ven.entidade SET nao_contribuinte_icms = 1 WHERE id_entidade = 3"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET id_entidade_dest = 3 WHERE id_nota_fiscal = 2001"));
    const auto f = primeiro(QString::fromLatin1(kItem).arg(QStringLiteral(
        "perc_fcp = 2, valor_fcp = 200, base_fcp = 10000, base_uf_destino = 10000, perc_fcp_uf_destino = 2, "
        "aliquota_interna_uf_destino = 18, aliquota_interestadual = 12, perc_partilha = 100, "
        "valor_fcp_uf_destino = 0, valor_icms_uf_destino = 600, valor_icms_uf_remetente = 0")));
    for (const char* nome : {"vBCUFDest_NA03", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
                             "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"})
        EXPECT_TRUE(f.count(nome)) << nome;
    for (const char* nome : {"vBCFCPUfDest_NA04", "vBCFCP_N17a", "pFCP_N17b", "vFCP_N17c"})
        EXPECT_FALSE(f.count(nome)) << nome;
    EXPECT_EQ(f.at("pICMSUFDest_NA07"), "18.0000");

    const auto comFundo = primeiro(QString::fromLatin1(kItem).arg(QStringLiteral("valor_fcp_uf_destino = 200")));
    EXPECT_EQ(comFundo.at("vBCFCPUfDest_NA04"), "10000.00");

    // the internal rate 0: no group
    EXPECT_FALSE(primeiro(QString::fromLatin1(kItem).arg(QStringLiteral("aliquota_interna_uf_destino = 0")))
                     .count("vBCUFDest_NA03"));
}

TEST_F(NfeItensTest, QuantitiesAndTheCustomersOrder)
{
    const auto devolucao = primeiro(QString::fromLatin1(kItem).arg(QStringLiteral("tipo_devolucao = 'V'")));
    EXPECT_EQ(devolucao.at("qCom_I10"), "0");
    EXPECT_EQ(devolucao.at("qTrib_I14"), "0");

    const edoc::TNFe nfe = build(2001);
    const auto segundo = campos(item(nfe.NFe, 1));
    EXPECT_EQ(segundo.at("nItem_H02"), "2");
    EXPECT_EQ(segundo.at("nItemPed_I61"), "000002"); // no item number in the order: the row's
    EXPECT_EQ(segundo.at("xPED_I60"), "PC-778899-BOA-C");
    EXPECT_EQ(campos(item(nfe.NFe, 0)).at("nItemPed_I61"), "000001");

    const auto semPedido = primeiro(QString::fromLatin1(kItem).arg(QStringLiteral("pedido_cliente = NULL")));
    EXPECT_FALSE(semPedido.count("xPED_I60"));
    EXPECT_EQ(semPedido.at("nItemPed_I61"), "000001");
}

// An export item of 10 units over three indirect-export containers; a drawback item without them.
TEST_F(NfeItensTest, IndirectExportSplitsTheQuantity)
{
    exec(QStringLiteral(R"sql(
        INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, sub_operacao)
        VALUES (2002, 'EXPORTACAO INDIRETA', 'EXP');
        UPDATE talmo_nfe.nota_fiscal SET categoria = 2002 WHERE id_nota_fiscal = 2001;
        UPDATE talmo_nfe.item_nota SET quantidade = 10, numero_drawback = '20260001234' WHERE id_item_nota = 2001;
        INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie, serie,
          chave_acesso_nfe)
        SELECT 9000 + g, 1, 500 + g, 'NFE', '1', demonstracao.chave_acesso(35, DATE '2026-11-01', '48.123.456/0001-75',
               55, 1, 500 + g, 1, 1000 + g)
          FROM generate_series(1, 3) g;
        INSERT INTO talmo_ven.venda_exportacao_indireta (id_venda_exportacao_indireta, sequencial_pedido,
          sequencial_nota_entrada, numero_registro_exportacao, codigo_material)
        SELECT 9000 + g, 2001, 9000 + g, '26' || g, 2001 FROM generate_series(1, 3) g;
    )sql"));
    const edoc::TNFe nfe = build(2001);
    const QStringList primeiro = item(nfe.NFe, 0);
    const auto exportInd = partes(primeiro, QStringLiteral("ExportInd"));
    ASSERT_EQ(exportInd.size(), 3u);
    EXPECT_EQ(valores(exportInd[0], "qExport_I55"), QStringList{"3.3334"});
    EXPECT_EQ(valores(exportInd[1], "qExport_I55"), QStringList{"3.3333"});
    EXPECT_EQ(valores(exportInd[2], "qExport_I55"), QStringList{"3.3333"});
    EXPECT_EQ(valores(exportInd[0], "nRE_I53"), QStringList{"000000000261"});
    EXPECT_EQ(valores(exportInd[0], "chNFe_I54").first().size(), 44);
    EXPECT_EQ(valores(primeiro, "nDraw_I51"), QStringList(3, QStringLiteral("20260001234")));
    EXPECT_EQ(partes(primeiro, QStringLiteral("detExport")).size(), 3u);

    // the second item has a drawback act and no rows: one bare part
    exec(QStringLiteral("UPDATE talmo_nfe.item_nota SET numero_drawback = '20260009999' WHERE id_item_nota = 2002"));
    const auto det = partes(item(build(2001).NFe, 1), QStringLiteral("detExport"));
    ASSERT_EQ(det.size(), 1u);
    EXPECT_EQ(det[0], QStringList{"nDraw_I51=20260009999"});
}

TEST_F(NfeItensTest, FuelOriginsAreLA18PartsOnly)
{
    exec(QStringLiteral(R"sql(
        INSERT INTO talmo_ven.produto_origem_combustivel (id_produto_origem_combustivel, sequencial_produto,
          indicador_importacao, uf_origem, percentual_origem)
        VALUES (1, 2001, NULL, 'MS', 60), (2, 2001, 1, 'SP', 40);
        UPDATE talmo_nfe.item_nota SET codigo_anp = 210203001, descricao_anp = 'GLP', perc_biodiesel = 0
         WHERE id_item_nota = 2001;
    )sql"));
    const QStringList primeiro = item(build(2001).NFe, 0);
    const auto la18 = partes(primeiro, QStringLiteral("LA18"));
    ASSERT_EQ(la18.size(), 2u);
    EXPECT_EQ(la18[0], (QStringList{"indImport_LA19=0", "cUFOrig_LA20=50", "pOrig_LA21=60.0000"}));
    EXPECT_EQ(la18[1], (QStringList{"indImport_LA19=1", "cUFOrig_LA20=35", "pOrig_LA21=40.0000"}));
    EXPECT_TRUE(partes(primeiro, QStringLiteral("DI")).empty());
    EXPECT_EQ(campos(primeiro).at("cProdANP_LA02"), "210203001");
    EXPECT_EQ(campos(primeiro).at("UFCons_LA06"), "MS");
}

// An input item with two import declarations: the first one, with all its additions.
TEST_F(NfeItensTest, TheFirstImportDeclarationWithItsAdditions)
{
    exec(QStringLiteral(R"sql(
        INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada) VALUES (9100, 1, 9100);
        INSERT INTO talmo_mat.item_entrada (sequencial_nota_entrada, codigo_material, sequencial_item_entrada)
        VALUES (9100, 2001, 9100);
        UPDATE talmo_nfe.item_nota SET sequencial_item_entrada = 9100, numero_drawback = '20261111' WHERE id_item_nota = 2003;
        INSERT INTO talmo_mat.item_entrada_di (id_item_entrada_di, sequencial_item_entrada, numero_di, data_desembaraco,
          local_desembaraco, uf_desembaraco, via_transporte, despesas_aduaneiras, tipo_intermedio, id_entidade_exportador)
        VALUES (1, 9100, '2612345678', DATE '2026-11-28', 'SANTOS', 'SP', 1, 150.5, 1, 4),
               (2, 9100, '2698765432', DATE '2026-11-29', 'PARANAGUA', 'PR', 1, 10, 1, 4);
        INSERT INTO talmo_mat.item_entrada_di_adicao (id_item_entrada_di_adicao, id_item_entrada_di, numero_adicao,
          codigo_fabricante, valor_desconto)
        VALUES (1, 1, 1, 'FAB01', 0), (2, 1, 2, 'FAB02', 12.5), (3, 2, 1, 'FAB09', 0);
    )sql"));
    const QStringList it = item(build(2002).NFe, 0);
    const auto di = partes(it, QStringLiteral("DI"));
    ASSERT_EQ(di.size(), 1u);
    EXPECT_EQ(valores(di[0], "nDI_I19"), QStringList{"2612345678"});
    EXPECT_EQ(valores(di[0], "dDI_I20"), QStringList{"2026-11-28"});
    EXPECT_EQ(valores(di[0], "vAFRMM_I23b"), QStringList{"150.50"});
    const auto adi = partes(di[0], QStringLiteral("ADI"));
    ASSERT_EQ(adi.size(), 2u);
    EXPECT_EQ(adi[0], (QStringList{"nAdicao_I26=1", "nSeqAdic_I27=1", "cFabricante_I28=FAB01", "nDraw_I29a=20261111"}));
    EXPECT_EQ(valores(adi[1], "vDescDI_I29"), QStringList{"12.50"});
}

TEST_F(NfeItensTest, PresumedCreditByTheCompanysSwitch)
{
    exec(QString::fromLatin1(kItem).arg(QStringLiteral(
        "codigo_credito_presumido = 'MS800001', perc_credito_presumido = 3, valor_credito_presumido = 300")));
    EXPECT_TRUE(partes(item(build(2001).NFe), QStringLiteral("I05G")).empty());

    edoc::ContextoTX2NFe servidor = contexto();
    servidor.servidor = true;
    EXPECT_EQ(partes(item(build(2001, servidor).NFe), QStringLiteral("I05G")).size(), 1u);

    exec(QStringLiteral("INSERT INTO talmo_fis.parametro_livros (codigo_empresa, envia_grupo_cred_presumido_xml) "
                        "VALUES (1, 1)"));
    const auto i05g = partes(item(build(2001).NFe), QStringLiteral("I05G"));
    ASSERT_EQ(i05g.size(), 1u);
    EXPECT_EQ(i05g[0], (QStringList{"cCredPresumido_I05h=MS800001", "pCredPresumido_I05i=3.0000",
                                    "vCredPresumido_I05j=300.00"}));

    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET versao_xml = '3.10' WHERE codigo_empresa = 1"));
    EXPECT_TRUE(partes(item(build(2001, servidor).NFe), QStringLiteral("I05G")).empty());
}

// The installation that sells by package: "CX", the quantity in packages, the package's unit value and its
// EAN-14 when its check digit holds.
TEST_F(NfeItensTest, ThePackagingRuleOfItsInstallation)
{
    EXPECT_EQ(primeiro({}).at("uCom_I09"), "KG");
    exec(QStringLiteral("UPDATE talmo.parameters SET name = 'ZKWDUNE'"));
    const auto f = primeiro({});
    EXPECT_EQ(f.at("uCom_I09"), "CX");
    EXPECT_EQ(f.at("qCom_I10"), "83.3333");
    EXPECT_EQ(f.at("vUnCom_I10a"), "120.0000000000");
    EXPECT_EQ(f.at("cEAN_I03"), "17891234567892");
    EXPECT_EQ(f.at("cEANTrib_I12"), "7891234567895");

    exec(QStringLiteral("UPDATE talmo_ven.produto_ean SET ean = '17891234567893' WHERE padrao = '14'"));
    EXPECT_EQ(primeiro({}).at("cEAN_I03"), "7891234567895");
    EXPECT_EQ(primeiro(QString::fromLatin1(kItem).arg(QStringLiteral("tipo_devolucao = 'V'"))).at("qCom_I10"), "0");
}

TEST_F(NfeItensTest, LayoutThreeItems)
{
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET versao_xml = '3.10' WHERE codigo_empresa = 1"));
    exec(QStringLiteral("UPDATE talmo_nfe.item_nota SET perc_fcp = 2, valor_fcp = 200, cst_icms = '020', "
                        "valor_icms_desonerado = 50, motivo_desoneracao = 9 WHERE id_item_nota IN (2001, 2002)"));
    const edoc::TNFe nfe = build(2001);
    EXPECT_TRUE(item(nfe.NFe, 1).contains(QStringLiteral("cEAN_I03=")));
    const auto f = campos(item(nfe.NFe, 0));
    EXPECT_EQ(f.at("pICMS_N16"), "18.0000");
    EXPECT_EQ(f.at("vICMSDeson_N27a"), "50.00");
    EXPECT_EQ(f.at("motDesICMS_N28"), "9");
    for (const char* nome : {"pFCP_N17b", "vFCP_N17c", "vBCFCP_N17a", "vICMSDeson_N28a", "indDeduzDeson_N28b"})
        EXPECT_FALSE(f.count(nome)) << nome;
}

} // namespace
