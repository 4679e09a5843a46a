// The import entry's staging: the columns of the staged CTe, the connection's staging replaced in one
// transaction and seen by that connection alone, and the file's text written on the CTe and on the trip
// order's previous document.
#include "cte/import/cte_xml_checks.h"
#include "frame/routines/conversion_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "tests/cte/import/cte_xml_fixture.h"

using importfx::CteXml;

namespace {

class CteImportacaoEstagioTest : public CteImportTest {
protected:
    static int conta(const QString& tabela)
    {
        db::Query q;
        q.setSql(QStringLiteral("select count(*) n from ") + tabela);
        q.open();
        return q.fieldByName(QStringLiteral("N")).asInteger();
    }
};

TEST_F(CteImportacaoEstagioTest, TheHeaderColumnsOfBothLayouts)
{
    // The sender is on file with its CNPJ as the register writes it; the emitter is company 1's carrier.
    exec(QStringLiteral(
        "DELETE FROM talmo_ven.entidade WHERE id_entidade = 951;"
        "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, ativa,"
        " id_pais) VALUES (951, 9951, 'REMETENTE NO CADASTRO', 'J', '06.539.526/0003-92', 1, 1);"
        "UPDATE talmo_ven.entidade SET id_pais = 1 WHERE id_entidade = 101;"));
    const QString rua = QString(80, u'R');
    for (const char* versao : {"3.00", "4.00"}) {
        SCOPED_TRACE(versao);
        CteXml c;
        c.versao = QString::fromLatin1(versao);
        c.antesDeAssinar << std::pair{QStringLiteral("<xLgr>RUA DO EMITENTE</xLgr>"),
                                      QStringLiteral("<xLgr>%1</xLgr>").arg(rua)}
                         << std::pair{QStringLiteral("<fone>6733210000</fone>"),
                                      QStringLiteral("<fone>67332100009876</fone>")};
        estagia(importfx::cteProc(c));
        const QMap<QString, QString> l = linha();
        const std::pair<const char*, QString> esperado[] = {
            {"situacao", QStringLiteral("A")},
            {"codigo_empresa", QStringLiteral("1")},
            {"emitente_id_entidade", QStringLiteral("101")}, // "11.222.333/0001-81" on file, digits in the file
            {"remetente_id_entidade", QStringLiteral("951")},
            {"destinatario_id_entidade", // not on file: registered by the reading
             value(QStringLiteral("select id_entidade from talmo_ven.entidade where cpf_cnpj = '06.539.526/0001-20'"))},
            {"tomador_id_entidade", QString()}, // no toma4
            {"tomador_papel", QStringLiteral("3")}, // toma3
            {"mrodo_rntrc", QStringLiteral("12345678")},
            {"cfop", QStringLiteral("6352")},
            {"forma_pagamento", QString()},
            {"modelo_documento_fiscal", QStringLiteral("57")},
            {"serie", QStringLiteral("1")},
            {"numero_documento", QStringLiteral("1234")},
            {"data_emissao", QStringLiteral("05/03/2019")},
            {"data_autorizacao", QStringLiteral("05/03/2019 10:20:30")},
            {"chave_acesso", importfx::chave(c)},
            {"chave_acesso_dv", importfx::chave(c).right(1)},
            {"tipo_ambiente", QStringLiteral("1")},
            {"processo_emissao_cte_versao", QStringLiteral("EMISSOR TESTE 1.0")},
            {"id_cidade_local_emissao", QStringLiteral("1")},
            {"id_cidade_fim_prestacao", QStringLiteral("2")},
            {"fim_prestacao_cidade", QStringLiteral("SAO PAULO")},
            {"emitente_uf_codigo_ibge", QStringLiteral("50")},
            {"emitente_cnpj", QStringLiteral("11222333000181")},
            {"emitente_logradouro", QString(60, u'R')},
            {"emitente_fone", QStringLiteral("673321000098")},
            {"emitente_cep", QStringLiteral("79002-000")},
            {"emitente_pais", QStringLiteral("BRASIL")},
            {"emitente_pais_codigo_ibge", QStringLiteral("1058")},
            {"remetente_cep", QStringLiteral("79002-100")},
            {"remetente_modelo_documento", QStringLiteral("55")},
            {"destinatario_isuf", QStringLiteral("123456789")},
            {"destinatario_cep", QStringLiteral("13308-200")},
            {"valor_prestacao_servico_total", QStringLiteral("1234.56")},
            {"valor_prestacao_serv_receber", QStringLiteral("1234.56")},
            {"valor_total_carga", QStringLiteral("50000")},
            {"icms_cst", QStringLiteral("00")},
            {"icms_base_calculo", QStringLiteral("1234.56")},
            {"icms_aliquota", QStringLiteral("12")},
            {"icms_valor", QStringLiteral("148.15")},
            {"observacoes_gerais", QStringLiteral("OBSERVACAO GERAL DO CTE")},
            {"observacoes_fisco", QStringLiteral("INFORMACAO AO FISCO")},
            {"numero_protocolo", QStringLiteral("150190000000001")},
            {"modal", QStringLiteral("01")},
            {"versao_modal", c.versao},
            {"origem", QStringLiteral("I")},
            {"fechado", QStringLiteral("0")},
            {"ctesub_contribuinte", QStringLiteral("1")},
            {"ctesub_tomador_icms", QStringLiteral("1")},
            {"cte_observacao_parametros", QString()},
        };
        for (const auto& [coluna, valor] : esperado)
            EXPECT_EQ(l.value(QString::fromLatin1(coluna)), valor) << coluna;
        EXPECT_EQ(value(QStringLiteral("select valor_prestacao_servico_total::text from talmo_fis.temp_cte_conexao")),
                  QStringLiteral("1234.56"));
        EXPECT_EQ(l.value(QStringLiteral("usuario_criacao")), value(QStringLiteral("select session_user::text")));
    }
    exec(QStringLiteral("UPDATE talmo_ven.entidade SET id_pais = NULL WHERE id_entidade = 101;"
                        "DELETE FROM talmo_ven.entidade WHERE id_entidade = 951;"));
}

TEST_F(CteImportacaoEstagioTest, AStrictValueThatIsNoNumberStopsTheImportWithoutAHeader)
{
    CteXml c;
    c.depois << std::pair{QStringLiteral("<nCT>1234</nCT>"), QStringLiteral("<nCT>12x4</nCT>")};
    auto i = prepara(importfx::cteProc(c));
    EXPECT_THROW(cte::ImportaXMLCTe(i->arquivo.documento, 2, 1), frame::ConversionError);
    EXPECT_EQ(linhasEstagiadas(), 0);
}

TEST_F(CteImportacaoEstagioTest, ChildRowsGoWithTheirHeaderAndAFailingChildLeavesNoHeader)
{
    auto i = prepara(importfx::cteProc());
    cte::TF_CteImportarArquivoXMLDetalhe& w = *i->janela;
    w.DocXMLCTe = i->arquivo.documento.root();
    w.RxM_InfoCarga->append();
    w.RxM_InfoCarga->fieldByName(QStringLiteral("ID_ITEM")).setAsInteger(0);
    w.RxM_InfoCarga->fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).setAsString(QStringLiteral("01"));
    w.RxM_InfoCarga->fieldByName(QStringLiteral("QUANTIDADE")).setAsDecimal(db::Decimal::fromUnits(150025, 2));
    w.RxM_InfoCarga->fieldByName(QStringLiteral("TIPO_MEDIDA")).setAsString(QStringLiteral(" PESO BRUTO "));
    w.RxM_InfoCarga->post();
    w.RxM_Documentos->append();
    w.RxM_Documentos->fieldByName(QStringLiteral("ID_TEMP_CTE_DOCUMENTO")).setAsInteger(1);
    w.RxM_Documentos->fieldByName(QStringLiteral("MODELO_DOCUMENTO")).setAsInteger(99);
    w.RxM_Documentos->fieldByName(QStringLiteral("VALOR_TOTAL")).setAsDecimal(db::Decimal::fromUnits(1050, 2));
    w.RxM_Documentos->post();

    // Twice: the second leaves one set, the document numbered 1 again.
    for (int vez = 0; vez < 2; ++vez) {
        w.GravaTempCTe(1);
        EXPECT_EQ(conta(QStringLiteral("talmo_fis.temp_cte")), 1);
        EXPECT_EQ(conta(QStringLiteral("talmo_fis.temp_cte_carga")), 1);
        EXPECT_EQ(conta(QStringLiteral("talmo_fis.temp_cte_documento")), 1);
    }
    EXPECT_EQ(value(QStringLiteral("select quantidade::text || '/' || tipo_medida || '/' || id_temp_cte"
                                   " from talmo_fis.temp_cte_carga_conexao")),
              QStringLiteral("1500.2500/PESO BRUTO/%1").arg(qint64(w.IdTempCTe)));
    // A document without dates keeps none (not day zero of the date scale).
    EXPECT_EQ(value(QStringLiteral(
                  "select coalesce(data_emissao::text, 'nula') || '/' || coalesce(data_previsao_entrega::text,"
                  " 'nula') || '/' || numero || '/' || valor_total from talmo_fis.temp_cte_documento_conexao")),
              QStringLiteral("nula/nula/0/10.50"));

    exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION talmo_fis.teste_recusa_carga() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'carga recusada pelo teste'; END $$;
CREATE TRIGGER tg_teste_recusa_carga BEFORE INSERT ON talmo_fis.temp_cte_carga_conexao
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.teste_recusa_carga();
)SQL"));
    const double anterior = w.IdTempCTe;
    EXPECT_THROW(w.GravaTempCTe(1), db::DatabaseError);
    exec(QStringLiteral("DROP TRIGGER tg_teste_recusa_carga ON talmo_fis.temp_cte_carga_conexao;"));
    // The earlier staging stays whole and the failed one left nothing.
    EXPECT_EQ(linhasEstagiadas(), 1);
    EXPECT_EQ(value(QStringLiteral("select id_temp_cte from talmo_fis.temp_cte_conexao")),
              QString::number(qint64(anterior)));
    EXPECT_EQ(value(QStringLiteral("select count(*) from talmo_fis.temp_cte_carga_conexao")), QStringLiteral("1"));
}

TEST_F(CteImportacaoEstagioTest, TwoConnectionsStagingAtOnceSeeTheirOwnRows)
{
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    CteXml outro;
    outro.numero = 777;
    db::Connection segunda(tests::conninfo());
    estagia(importfx::cteProc());
    base.bindHandle(&segunda);
    estagia(importfx::cteProc(outro));
    EXPECT_EQ(linha().value(QStringLiteral("chave_acesso")), importfx::chave(outro));
    base.closeDatasets();
    base.bindHandle(conn.get());
    EXPECT_EQ(linha().value(QStringLiteral("chave_acesso")), importfx::chave({}));
    EXPECT_EQ(linhasEstagiadas(), 2);
    // A new import of the first station replaces only its own row.
    estagia(importfx::cteProc());
    EXPECT_EQ(linhasEstagiadas(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from talmo_fis.temp_cte_conexao where chave_acesso = '")
                    + importfx::chave(outro) + u'\''),
              QStringLiteral("1"));
}

TEST_F(CteImportacaoEstagioTest, TheFileIsStoredWholeOnTheCteInTheCallersTransaction)
{
    addCte(9901);
    // A 20 KB file with accented text: stored as read, byte for byte.
    CteXml c;
    c.antesDeAssinar << std::pair{QStringLiteral("<xObs>OBSERVACAO GERAL DO CTE</xObs>"),
                                  QStringLiteral("<xObs>%1</xObs>").arg(QString(1900, u'Ç'))};
    QByteArray bytes = importfx::cteProc(c);
    bytes.append("\n<!-- ").append(QString(20000 - bytes.size(), u'é').toUtf8()).append(" -->\n");
    ASSERT_GT(bytes.size(), 20000);
    auto i = prepara(bytes);
    db::Connection& c1 = *conn;
    {
        db::Transaction t(c1);
        i->janela->GravarXML(9901);
        db::Query q;
        q.setSql(QStringLiteral("select arquivo_cte from talmo_fis.cte where id_cte = 9901"));
        q.open();
        EXPECT_EQ(q.fields().at(0)->asString().toUtf8(), bytes);
        t.rollback();
    }
    EXPECT_EQ(value(QStringLiteral("select coalesce(arquivo_cte, 'nada') from talmo_fis.cte where id_cte = 9901")),
              QStringLiteral("nada"));
    EXPECT_THROW(i->janela->GravarXML(9902), db::DatabaseError);
}

TEST_F(CteImportacaoEstagioTest, TheOwnEmissionFileGoesOnlyOnThePreviousDocumentOfItsKey)
{
    exec(QStringLiteral(
             "INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa) VALUES (88, 1);"
             "INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem) VALUES (8801, 88);"
             "INSERT INTO talmo_fis.viagem_pedido_docanterior (id_viagem_pedido_docanterior, id_cte_viagem_pedido,"
             " chave_acesso) VALUES (1, 8801, '%1'), (2, 8801, '%2');")
             .arg(importfx::chave({}),
                  importfx::comDigito(QStringLiteral("5019031122233300018157001000000555100001234"))));
    auto i = prepara(importfx::cteProc());
    i->janela->v_ChaveAcesso = importfx::chave({});
    i->janela->v_codigoPedidoViagemCTE = 8801;
    i->janela->GravarXMLEmissaoPropria();
    EXPECT_EQ(
        value(QStringLiteral("select string_agg(id_viagem_pedido_docanterior || ':' || (arquivo_xml is not null), ',' "
                             "order by id_viagem_pedido_docanterior) from talmo_fis.viagem_pedido_docanterior")),
        QStringLiteral("1:true,2:false"));
    EXPECT_EQ(
        value(QStringLiteral(
                  "select arquivo_xml from talmo_fis.viagem_pedido_docanterior where id_viagem_pedido_docanterior = 1"))
            .toUtf8(),
        i->arquivo.bytes);
    i->janela->v_codigoPedidoViagemCTE = 8802;
    EXPECT_THROW(i->janela->GravarXMLEmissaoPropria(), db::DatabaseError);
}

} // namespace
