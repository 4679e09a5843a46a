#include "tests/edoc/kinds/nfe/nfe_tx2_fixture.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "edoc/control/tx2_text.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "tests/edoc/demo_cte_fixture.h"
#include <QDateTime>
#include "tests/support/test_database.h"
#include <QFile>
#include <QTimeZone>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

using nfetest::NfeTx2Test;
using nfetest::partes;
using nfetest::valores;

const char* const kChaveVenda = "50261211222333000181550010000010011200110012";

// A demo time (the server's wall clock) as the instant in MS's zone, computed apart from the query.
QString emMS(const char* demo)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT CAST(extract(epoch FROM CAST(CAST(:T AS timestamp) AS timestamptz)) AS bigint) S"));
    q.paramByName(QStringLiteral("T")).setAsString(QLatin1String(demo));
    q.open();
    return QDateTime::fromSecsSinceEpoch(q.field(0).asInteger(), QTimeZone(-4 * 3600)).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
           + QStringLiteral("-04:00");
}

// Demo sale 2001 as the Parts write it: the note group, the invoice and its two duplicates, the taxpayer's
// field of the order's branch, the two items, the card payment, the e-mail lines.
TEST_F(NfeTx2Test, TheDemoSaleIsWrittenInTheLayoutsOrderAndStored)
{
    const edoc::TNFe nfe = build(2001);
    const QStringList esperado = {
        "INCLUIR",
        "versao_A02=4.00",
        QStringLiteral("ID_A03=NFe") + kChaveVenda,
        "cUF_B02=50",
        "cNF_B03=20011001",
        "natOp_B04=VENDA DE MERCADORIA",
        "mod_B06=55",
        "serie_B07=1",
        "nNF_B08=1001",
        "dhEmi_B09=" + emMS("2026-12-01 09:30:00"),
        "dhSaiEnt_B10=" + emMS("2026-12-01 10:00:00"),
        "tpNF_B11=1",
        "cMunFG_B12=5002704",
        "tpImp_B21=1",
        "tpEmis_B22=1",
        "cDV_B23=2",
        "tpAmb_B24=2",
        "finNFe_B25=1",
        "indFinal_B25a=0",
        "indPres_B25b=9",
        "indIntermed_b25c=0",
        "procEmi_B26=0",
        "verProc_B27=TALMO 1.0",
        "CNPJ_C02=11222333000181",
        "xNome_C03=TRANSPORTES DEMONSTRACAO LTDA",
        "xFant_C04=TRANSDEMO",
        "xLgr_C06=AVENIDA AFONSO PENA",
        "nro_C07=1500",
        "xBairro_C09=CENTRO",
        "cMun_C10=5002704",
        "xMun_C11=CAMPO GRANDE",
        "UF_C12=MS",
        "CEP_C13=79002000",
        "cPais_C14=1058",
        "xPais_C15=BRASIL",
        "fone_C16=6733210000",
        "IE_C17=283456789",
        "CRT_C21=3",
        "CNPJ_E02=24567890000186",
        "xNome_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
        "indIEDest_E16a=1",
        "xLgr_E06=RUA HAYEL BON FAKER",
        "nro_E07=3200",
        "xBairro_E09=CENTRO",
        "cMun_E10=5003702",
        "xMun_E11=DOURADOS",
        "UF_E12=MS",
        "CEP_E13=79800000",
        "cPais_E14=1058",
        "xPais_E15=BRASIL",
        "fone_E16=6734221000",
        "IE_E17=283111222",
        "email_E19=expedicao@boacarne.com.br",
        "vBC_W03=15000.00",
        "vICMS_W04=2700.00",
        "vICMSDeson_W04a=0.00",
        "vBCST_W05=0",
        "vST_W06=0",
        "vFCPST_W06a=0.00",
        "vFCPSTRet_W06b=0.00",
        "vProd_W07=15000.00",
        "vFrete_W08=250.00",
        "vSeg_W09=0.00",
        "vDesc_W10=0.00",
        "vII_W11=0.00",
        "vIPI_W12=0.00",
        "vIPIDevol_W12a=0.00",
        "vPIS_W13=247.50",
        "vCOFINS_W14=1140.00",
        "vOutro_W15=0.00",
        "vNF_W16=15250.00",
        "vTotTrib_W16a=4087.50",
        "modFrete_X02=0",
        "CNPJ_X04=72345678000117",
        "xNome_X06=TRANSPORTES PANTANAL LTDA",
        "IE_X07=283777666",
        "xEnder_X08=AVENIDA AFONSO PENA, 4100",
        "xMun_X09=CAMPO GRANDE",
        "UF_X10=MS",
        "placa_X19=ABC1D23",
        "UF_X20=MS",
        "RNTC_X21=12345678",
        "placa_X23=DEF4G56",
        "UF_X24=MS",
        "qVol_X27=10",
        "esp_X28=CAIXA",
        "marca_X29=TRANSDEMO",
        "pesoL_X31=980.500",
        "pesoB_X32=1000.250",
        "infCpl_Z03=PEDIDO 2001",
        "idDest_B11a=1",
        "vFCP_W04h=0.00",
        "CNPJ_ZD02=11222333000181",
        "XCONTATO_ZD04=SUPORTE FISCAL",
        "EMAIL_ZD05=suporte@transdemo.com.br",
        "FONE_ZD06=6733210000",
        "INCLUIRCOBRANCA",
        "nFat_Y03=1001",
        "vOrig_Y04=15250.00",
        "vDesc_Y05=0.00",
        "vLiq_Y06=15250.00",
        "SALVARCOBRANCA",
        "INCLUIRCOBRANCA",
        "nDup_Y08=001",
        "dVenc_Y09=2026-12-31",
        "vDup_Y10=7625.00",
        "SALVARCOBRANCA",
        "INCLUIRCOBRANCA",
        "nDup_Y08=002",
        "dVenc_Y09=2027-01-30",
        "vDup_Y10=7625.00",
        "SALVARCOBRANCA",
        "xCampo_Z05=Filial",
        "xTexto_Z06=FILIAL DOURADOS",
        "INCLUIRITEM",
        "nItem_H02=1",
        "cProd_I02=1001",
        "cEAN_I03=7891234567895",
        "xProd_I04=CARNE BOVINA CONGELADA",
        "NCM_I05=02023000",
        "CFOP_I08=5101",
        "uCom_I09=KG",
        "qCom_I10=1000.0000",
        "vUnCom_I10a=10.0000000000",
        "vProd_I11=10000.00",
        "cEANTrib_I12=7891234567895",
        "uTrib_I13=KG",
        "qTrib_I14=1000.0000",
        "vUnTrib_I14a=10.0000000000",
        "indTot_I17b=1",
        "orig_N11=0",
        "CST_N12=00",
        "modBC_N13=3",
        "vBC_N15=10000.00",
        "pICMS_N16=18.0000",
        "vICMS_N17=1800.00",
        "cEnq_O06=999",
        "CST_O09=53",
        "CST_Q06=01",
        "vBC_Q07=10000.00",
        "pPis_Q08=1.6500",
        "vPIS_Q09=165.00",
        "CST_S06=01",
        "vBC_S07=10000.00",
        "pcofins_S08=7.6000",
        "vcofins_S11=760.00",
        "vTotTrib_M02=2725.00",
        "xPED_I60=PC-778899-BOA-C",
        "nItemPed_I61=000001",
        "SALVARITEM",
        "INCLUIRITEM",
        "nItem_H02=2",
        "cProd_I02=1002",
        "cEAN_I03=SEM GTIN",
        "xProd_I04=MIUDOS BOVINOS CONGELADOS",
        "NCM_I05=02062990",
        "CFOP_I08=5101",
        "uCom_I09=KG",
        "qCom_I10=500.0000",
        "vUnCom_I10a=10.0000000000",
        "vProd_I11=5000.00",
        "cEANTrib_I12=SEM GTIN",
        "uTrib_I13=KG",
        "qTrib_I14=500.0000",
        "vUnTrib_I14a=10.0000000000",
        "indTot_I17b=1",
        "orig_N11=0",
        "CST_N12=00",
        "modBC_N13=3",
        "vBC_N15=5000.00",
        "pICMS_N16=18.0000",
        "vICMS_N17=900.00",
        "cEnq_O06=999",
        "CST_O09=53",
        "CST_Q06=01",
        "vBC_Q07=5000.00",
        "pPis_Q08=1.6500",
        "vPIS_Q09=82.50",
        "CST_S06=01",
        "vBC_S07=5000.00",
        "pcofins_S08=7.6000",
        "vcofins_S11=380.00",
        "vTotTrib_M02=1362.50",
        "xPED_I60=PC-778899-BOA-C",
        "nItemPed_I61=000002",
        "SALVARITEM",
        "INCLUIRPARTE=YA",
        "TPAG_YA02=03",
        "VPAG_YA03=15250.00",
        "TPINTEGRA_YA04A=1",
        "CNPJ_YA05=01027058000191",
        "TBAND_YA06=02",
        "CAUT_YA07=123456",
        "VTROCO_YA09=0.00",
        "CNPJPag_YA03c=01027058000191",
        "CNPJReceb_YA07a=11222333000181",
        "SALVARPARTE=YA",
        "EmailDestinatario=faturamento@boacarne.com.br,fiscal@boacarne.com.br",
        "EmailCCo=nfe@pantanal.com.br",
        "Assunto=NOTA FISCAL ELETRÔNICA : 1001",
        "Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ",
        "AnexaPDF=1",
        "SALVAR",
    };
    EXPECT_EQ(nfe.NFe.join(u'\n').toStdString(), esperado.join(u'\n').toStdString());
    EXPECT_EQ(nfe.chave_acesso, QString::fromLatin1(kChaveVenda));
    EXPECT_TRUE(value(QStringLiteral("SELECT arquivo_tx2 FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 2001"))
                == edoc::textoTX2(esperado));
    EXPECT_EQ(log.size(), 0u);
}

// Layout 3.10: the payment indicator, no responsible technician, no FCP totals, no payment part of the note
// (the card's stays).
TEST_F(NfeTx2Test, LayoutThreeWritesItsBranch)
{
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET versao_xml = '3.10' WHERE codigo_empresa = 1"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET forma_pagamento = 1, valor_fcp = 100 WHERE id_nota_fiscal = 2001"));
    const edoc::TNFe nfe = build(2001);
    EXPECT_EQ(valores(nfe.NFe, "versao_A02"), QStringList{"3.10"});
    EXPECT_EQ(valores(nfe.NFe, "indPag_B05"), QStringList{"1"});
    EXPECT_EQ(valores(nfe.NFe, "vICMS_W04"), QStringList{"2700.00"}); // not reduced by the FCP
    for (const char* name : {"vFCP_W04h", "vFCPST_W06a", "vFCPSTRet_W06b", "CNPJ_ZD02", "XCONTATO_ZD04", "EMAIL_ZD05",
                             "FONE_ZD06"})
        EXPECT_TRUE(valores(nfe.NFe, name).isEmpty()) << name;
    EXPECT_EQ(partes(nfe.NFe, "YA").size(), 1u);

    // the current layout takes the FCP off the ICMS
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET versao_xml = '4.00' WHERE codigo_empresa = 1"));
    const edoc::TNFe atual = build(2001);
    EXPECT_EQ(valores(atual.NFe, "vICMS_W04"), QStringList{"2600.00"});
    EXPECT_EQ(valores(atual.NFe, "vFCP_W04h"), QStringList{"100.00"});
    EXPECT_TRUE(valores(atual.NFe, "indPag_B05").isEmpty());
}

// Refusals before anything is sent; each leaves the text as far as it got.
TEST_F(NfeTx2Test, RefusedNotesRaiseTheirMessages)
{
    const QString chave = QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!");
    struct Case {
        const char* nome;
        const char* sql;
        int nota;
        QString mensagem;
    };
    const Case casos[] = {
        {"no key", "UPDATE talmo_nfe.nota_fiscal SET chave_acesso = NULL WHERE id_nota_fiscal = 2001", 2001, chave},
        {"hidden", "UPDATE talmo_nfe.nota_fiscal SET oculta_gerenciador = 1 WHERE id_nota_fiscal = 2001", 2001, chave},
        {"series 1 of an individual",
         "UPDATE talmo_fis.empresa SET tipo_pessoa = 'F' WHERE codigo_empresa = 1", 2001,
         QStringLiteral("Atenção! Série 1 não permitida para emitente Pessoa Física. Para este tipo de emitente "
                        "utilize série entre 920 e 969")},
        {"series 920", "UPDATE talmo_fis.empresa SET tipo_pessoa = 'F' WHERE codigo_empresa = 1;"
                       "UPDATE talmo_nfe.nota_fiscal SET serie = '920' WHERE id_nota_fiscal = 2001", 2001, {}},
        {"series 969", "UPDATE talmo_fis.empresa SET tipo_pessoa = 'F' WHERE codigo_empresa = 1;"
                       "UPDATE talmo_nfe.nota_fiscal SET serie = '969' WHERE id_nota_fiscal = 2001", 2001, {}},
        {"series 970", "UPDATE talmo_fis.empresa SET tipo_pessoa = 'F' WHERE codigo_empresa = 1;"
                       "UPDATE talmo_nfe.nota_fiscal SET serie = '970' WHERE id_nota_fiscal = 2001", 2001,
         QStringLiteral("Atenção! Série 970 não permitida para emitente Pessoa Física. Para este tipo de emitente "
                        "utilize série entre 920 e 969")},
        {"entry category without reversal",
         "INSERT INTO talmo_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
         "atualiza_estoque_entrada) VALUES (7, 'DEVOLUCAO SEM ESTOQUE', 'N');"
         "UPDATE talmo_nfe.nota_fiscal SET categoria = 7 WHERE id_nota_fiscal = 2002", 2002,
         QStringLiteral("Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                        "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: 7-DEVOLUCAO SEM ESTOQUE")},
        {"entry category with reversal",
         "INSERT INTO talmo_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
         "atualiza_estoque_entrada, tipo_movimentacao_cancelamento) VALUES (7, 'DEVOLUCAO', 'N', 3);"
         "UPDATE talmo_nfe.nota_fiscal SET categoria = 7 WHERE id_nota_fiscal = 2002", 2002, {}},
    };
    for (const Case& c : casos) {
        db::Savepoint sp(*conn, "caso");
        log.clear();
        exec(QString::fromLatin1(c.sql));
        QStringList lines;
        EXPECT_EQ(refusal(c.nota, &lines), c.mensagem) << c.nome;
        if (c.mensagem == chave) {
            EXPECT_EQ(lines, QStringList{"INCLUIR"}) << c.nome;
        }
        if (!c.mensagem.isEmpty()) {
            EXPECT_TRUE(value(QStringLiteral("SELECT coalesce(arquivo_tx2, '') FROM talmo_nfe.nota_fiscal "
                                             "WHERE id_nota_fiscal = %1").arg(c.nota)).isEmpty()) << c.nome;
        }
        sp.rollback();
    }
}

// The entry check writes its two black lines around a note that passes.
TEST_F(NfeTx2Test, TheEntryCategoryCheckLogsInBlack)
{
    build(2002);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, "Validando Categoria da Nota de Entrada");
    EXPECT_EQ(log[1].first, "Categoria da Nota de Entrada Validada!!");
    EXPECT_EQ(log[0].second, edoc::CorLog::Preto);
    EXPECT_EQ(log[1].second, edoc::CorLog::Preto);
}

// A card code 16 to 19 before technical note 2020.006 is in force: a red line ending in ".", the note back to
// typing, a silent abort.
TEST_F(NfeTx2Test, ACardCodeBeforeItsTechnicalNoteReturnsTheNoteToTyping)
{
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P', tipo_pagamento_sefaz = '17' "
                        "WHERE id_nota_fiscal = 2001"));
    exec(QStringLiteral("UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = current_date + 30 "
                        "WHERE codigo = '2020.006' AND versao = '1'"));
    edoc::TNFe nfe;
    nfe.id_nota = 2001;
    EXPECT_THROW(edoc::gerarTX2NFe(nfe, contexto()), ui::Abort);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, edoc::CorLog::Vermelho);
    EXPECT_EQ(log[0].first, QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão "
                                           "válidos a partir do dia %1 para o ambiente de Homologação.")
                                .arg(tests::serverToday().addDays(30).toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(value(QStringLiteral("SELECT situacao FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 2001")), "D");

    // in force: the code goes
    log.clear();
    exec(QStringLiteral("UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = current_date "
                        "WHERE codigo = '2020.006' AND versao = '1'"));
    EXPECT_EQ(valores(build(2001).NFe, "TPAG_YA02"), QStringList{"17"});
}

// The return refers to the sale through two queries and writes it once; the keyless producer note does not
// cost the keyed reference after it; list 33 is empty afterwards.
TEST_F(NfeTx2Test, ReferencesAreWrittenOnceAndTheListIsEmptiedAfterwards)
{
    const edoc::TNFe nfe = build(2002);
    const auto nref = partes(nfe.NFe, "Nref");
    ASSERT_EQ(nref.size(), 3u);
    EXPECT_EQ(nref[0], QStringList{QStringLiteral("refNFe_BA02=") + kChaveVenda});
    EXPECT_EQ(nref[1], (QStringList{"cUF_BA11=50", "AAMM_BA12=2611", "CPF_BA14=12345678909", "IE_BA15=281234567",
                                    "mod_BA16=04", "serie_BA17=2", "nNF_BA18=345"}));
    const QString outra = value(QStringLiteral("SELECT chave_acesso FROM talmo_nfe.nota_fiscal_documento "
                                               "WHERE id_nota_fiscal_documento = 2002"));
    EXPECT_EQ(nref[2], QStringList{QStringLiteral("refNFe_BA02=") + outra});
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo.clausula_in WHERE chave = 33")), "0");

    // the server window's queries leave nothing out: the sale twice
    edoc::ContextoTX2NFe servidor = contexto();
    servidor.servidor = true;
    EXPECT_EQ(valores(build(2002, servidor).NFe, "refNFe_BA02").count(QString::fromLatin1(kChaveVenda)), 2);
}

TEST_F(NfeTx2Test, AKeylessProducerNoteIsReferencedByItsFields)
{
    const auto nref = partes(build(2003).NFe, "Nref");
    ASSERT_EQ(nref.size(), 1u);
    EXPECT_EQ(nref[0], (QStringList{"cUF_BA11=50", "AAMM_BA12=2612", "CPF_BA14=12345678909", "IE_BA15=281234567",
                                    "mod_BA16=04", "serie_BA17=0", "nNF_BA18=5501"}));
}

// A reference step that fails (the list refuses a key) raises, and the list is empty again.
TEST_F(NfeTx2Test, TheListIsEmptiedAfterAFailingReference)
{
    exec(QStringLiteral(R"sql(
        CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
          IF NEW.chave = 33 AND NEW.caracter LIKE '35%' THEN RAISE EXCEPTION 'referencia recusada'; END IF;
          RETURN NEW;
        END $$;
        CREATE TRIGGER tg_recusa BEFORE INSERT ON talmo.clausula_in_conexao
          FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa();
    )sql"));
    EXPECT_TRUE(refusal(2002).contains(QStringLiteral("referencia recusada")));
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo.clausula_in WHERE chave = 33")), "0");
}

TEST_F(NfeTx2Test, BillingLeavesOutZeroDuplicatesAndSendsTheDiscount)
{
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal_duplicata SET valor_desconto = 10 WHERE id_nota_fiscal = 2001"));
    EXPECT_EQ(valores(build(2001).NFe, "vDesc_Y05"), QStringList{"10.00"});
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal_duplicata SET valor_duplicata = 0 "
                        "WHERE id_nota_fiscal_duplicata = 2001"));
    const edoc::TNFe uma = build(2001);
    EXPECT_EQ(uma.NFe.count(QStringLiteral("INCLUIRCOBRANCA")), 2);
    EXPECT_EQ(valores(uma.NFe, "nDup_Y08"), QStringList{"001"});
    EXPECT_EQ(valores(uma.NFe, "dVenc_Y09"), QStringList{"2027-01-30"});
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal_duplicata SET valor_duplicata = 0 WHERE id_nota_fiscal = 2001"));
    EXPECT_FALSE(build(2001).NFe.contains(QStringLiteral("INCLUIRCOBRANCA")));
}

// Without a card: the intermediary line stays while technical note 2020.006 is in force and goes otherwise;
// the note's own payment part.
TEST_F(NfeTx2Test, TheIntermediaryLineFollowsTheTechnicalNote)
{
    const edoc::TNFe emVigor = build(2002);
    EXPECT_EQ(valores(emVigor.NFe, "indIntermed_b25c"), QStringList{"0"});
    const auto ya = partes(emVigor.NFe, "YA");
    ASSERT_EQ(ya.size(), 1u);
    EXPECT_EQ(ya[0], (QStringList{"TPAG_YA02=90", "VPAG_YA03=0.00"}));

    exec(QStringLiteral("UPDATE talmo_pdv.nota_tecnica_vigencia SET data_inicio = current_date + 1 "
                        "WHERE codigo = '2020.006' AND versao = '1'"));
    EXPECT_TRUE(valores(build(2002).NFe, "indIntermed_b25c").isEmpty());
}

// The intermediary's part YB: an output note sold through an intermediary, never an input note.
TEST_F(NfeTx2Test, ThePartYBComesWithTheIntermediaryOfAnOutputNote)
{
    exec(QStringLiteral("INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
                        "cnpj_intermediador, identificacao_perfil) VALUES (2001, 'MARKETPLACE', '99888777000166', 'LOJA1')"));
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET utiliza_intermediador = 1, categoria = 2001 "
                        "WHERE id_nota_fiscal IN (2001, 2002)"));
    const edoc::TNFe venda = build(2001);
    EXPECT_EQ(valores(venda.NFe, "indIntermed_b25c"), QStringList{"1"});
    const auto ya = partes(venda.NFe, "YA");
    ASSERT_EQ(ya.size(), 1u);
    EXPECT_EQ(valores(ya[0], "CNPJ_YA05"), QStringList{"99888777000166"});
    EXPECT_EQ(valores(ya[0], "CNPJ_YB02"), QStringList{"99888777000166"});
    EXPECT_TRUE(valores(ya[0], "idCadIntTran_YB02").isEmpty());
    const auto yb = partes(venda.NFe, "YB");
    ASSERT_EQ(yb.size(), 1u);
    EXPECT_EQ(yb[0], (QStringList{"CNPJ_YB02=99888777000166", "idCadIntTran_YB03=LOJA1"}));

    EXPECT_TRUE(partes(build(2002).NFe, "YB").empty());
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET utiliza_intermediador = 0 WHERE id_nota_fiscal = 2001"));
    EXPECT_TRUE(partes(build(2001).NFe, "YB").empty());
}

TEST_F(NfeTx2Test, CardBrandsTakeTheirCodes)
{
    const std::pair<const char*, const char*> casos[] = {
        {"VISA", "01"}, {"american express", "03"}, {"AMEREICAN EXPRESS", "03"}, {"ELO", "06"}, {"CARTAO XYZ", "99"}};
    for (const auto& [bandeira, codigo] : casos) {
        exec(QStringLiteral("UPDATE talmo_ven.historico_transacao_cartao SET bandeira = '%1' "
                            "WHERE sequencial_pedido = 2001").arg(QLatin1String(bandeira)));
        EXPECT_EQ(valores(build(2001).NFe, "TBAND_YA06"), QStringList{QString::fromLatin1(codigo)}) << bandeira;
    }
}

TEST_F(NfeTx2Test, EmailLinesNameTheRecipientAndTheCarrier)
{
    const QString assunto = QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : 1001");
    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 2"));
    const edoc::TNFe transportadora = build(2001);
    EXPECT_EQ(valores(transportadora.NFe, "EmailDestinatario"), QStringList{"nfe@pantanal.com.br"});
    EXPECT_TRUE(valores(transportadora.NFe, "EmailCCo").isEmpty());
    EXPECT_TRUE(transportadora.NFe.contains(assunto));

    exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 10"));
    const edoc::TNFe nenhum = build(2001);
    for (const char* name : {"EmailDestinatario", "EmailCCo", "Assunto", "Texto", "AnexaPDF"})
        EXPECT_TRUE(valores(nenhum.NFe, name).isEmpty()) << name;

    const edoc::EmailsNFe e = edoc::buscarEmailsNFe(2002);
    EXPECT_EQ(e.numero, "1002");
    EXPECT_TRUE(e.destinatarios.isEmpty());
}

TEST_F(NfeTx2Test, ThePrinterFollowsThePreference)
{
    struct Case {
        const char* preferencia; // null: no row
        bool servidor;
        bool primeira;
        const char* impressora;
    };
    const Case casos[] = {{nullptr, false, false, ""}, {"0", false, false, ""},  {"1", false, false, ""},
                          {"2", false, false, "HP"},   {nullptr, true, false, ""}, {"0", true, false, ""},
                          {"1", true, true, ""},       {"1", true, false, "HP"},   {"2", true, true, "HP"}};
    for (const Case& c : casos) {
        db::Query q;
        q.setSql(c.preferencia ? QStringLiteral("SELECT %1 AS utiliza_impressao_edoc, 'HP' AS impressora")
                                     .arg(QLatin1String(c.preferencia))
                               : QStringLiteral("SELECT 1 AS utiliza_impressao_edoc, 'HP' AS impressora WHERE false"));
        q.open();
        EXPECT_EQ(edoc::impressoraEdoc(&q, c.servidor, c.primeira), QString::fromLatin1(c.impressora))
            << (c.preferencia ? c.preferencia : "none") << c.servidor << c.primeira;
    }
    edoc::ContextoTX2NFe c = contexto();
    c.impressora = QStringLiteral("HP LASERJET");
    EXPECT_EQ(valores(build(2001, c).NFe, "impressora"), QStringList{"HP LASERJET"});
}

TEST_F(NfeTx2Test, RecipientNameAndIcmsBaseByEnvironmentAndRegime)
{
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET identificacao_ambiente_nfe = 1 WHERE codigo_empresa = 1"));
    EXPECT_EQ(valores(build(2001).NFe, "xNome_E04"), QStringList{"FRIGORIFICO BOA CARNE S/A"});

    exec(QStringLiteral("UPDATE talmo_fis.empresa SET regime_tributario = 1 WHERE codigo_empresa = 1"));
    const edoc::TNFe simples = build(2001);
    EXPECT_EQ(valores(simples.NFe, "vBC_W03"), QStringList{"0"});
    EXPECT_EQ(valores(simples.NFe, "vICMS_W04"), QStringList{"0"});
    exec(QStringLiteral("UPDATE talmo_nfe.item_nota SET cst_icms = '900' WHERE id_item_nota = 2002"));
    EXPECT_EQ(valores(build(2001).NFe, "vBC_W03"), QStringList{"15000.00"});
}

TEST_F(NfeTx2Test, TheCsrtHashIsThePublishedOneAndACompanyWithoutCsrtIsRefused)
{
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET envia_hash_resp_tecnico = 1, id_csrt_resp_tecnico = 1 "
                        "WHERE codigo_empresa = 1"));
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("installation.ini"));
    qputenv("CTE_INSTALLATION_SETTINGS", settings.toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("CTE_INSTALLATION_SETTINGS"); });
    auto escreve = [&](const QByteArray& text) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };

    escreve("[CSRT]\r\n2=OUTRA\r\n");
    QStringList lines;
    const QString erro = refusal(2001, &lines);
    EXPECT_TRUE(erro.contains(QStringLiteral("CSRT"))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("OUTRA")));
    EXPECT_EQ(lines, QStringList{"INCLUIR"});
    EXPECT_TRUE(value(QStringLiteral("SELECT coalesce(arquivo_tx2, '') FROM talmo_nfe.nota_fiscal "
                                     "WHERE id_nota_fiscal = 2001")).isEmpty());

    escreve("[CSRT]\r\n1=G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO\r\n");
    const edoc::TNFe nfe = build(2001);
    EXPECT_EQ(valores(nfe.NFe, "idCSRT_ZD08"), QStringList{"01"});
    EXPECT_EQ(valores(nfe.NFe, "hashCSRT_ZD09"),
              QStringList{edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                                         QString::fromLatin1(kChaveVenda))});
    // the published example of the field
    EXPECT_EQ(edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                             QStringLiteral("41180678393592000146558900000006041028190697")),
              QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
}

} // namespace
