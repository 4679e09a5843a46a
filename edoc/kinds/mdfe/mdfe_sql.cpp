/*
 * Builds the texts of the manifest queries as lists of lines; nothing is executed here. The two
 * list queries share one column head and add their own filter, so they return the same columns and
 * differ in the tick value and the rows. Two queries take their ids from TALMO.CLAUSULA_IN, which
 * must already hold them under the expected CHAVE (16 for the list, 1 for the selection) when they
 * run. The other two find manifests by the bound shipment or trip.
 */
#include "edoc/kinds/mdfe/mdfe_sql.h"
#include "platform/db/sql_text.h"

namespace edoc::manager_sql {

namespace {

// The MDFe list's columns, from M; sel is the tick value.
QStringList colunasMDFe(const QString& sel)
{
    // sel goes into the statement as raw text, not as a bound value, so it must stay a fixed SQL
    // literal; the callers pass "1" or "0".
    QStringList sql{QStringLiteral("SELECT ") + sel + QStringLiteral(" SEL,")};
    // COALESCE keeps one null count from making the whole total null: 2 CT-e and a null QTD_NFE
    // still give 2. The text ends at the alias M, so a caller can append its WHERE directly.
    sql += db::sqlLines(uR"sql(
               M.ID_MDFE,
               M.CODIGO_EMPRESA,
               M.MODELO_CODIGO_DOCUMENTO,
               'MDF' ESPECIE,
               M.SERIE,
               M.NUMERO_MDFE,
               M.SITUACAO,
               SUBSTR(PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO), 1, 100) DESCRICAO_SITUACAO,
               SUBSTR(PKG_MDFE.DESCRICAO_FORMA_EMISSAO(M.FORMA_EMISSAO), 1, 100) MODO,
               PKG_MDFE.DESCRICAO_TIPO_EMITENTE(M.TIPO_EMITENTE) DESCRICAO_TIPO_EMITENTE,
               M.EMITENTE_ID_ENTIDADE,
               M.EMITENTE_RAZAO_SOCIAL,
               M.EMITENTE_CNPJ,
               M.VEICULO1_PLACA,
               M.DATA_EMISSAO,
               M.TOTAL_VALOR_MERCADORIA_TRANSP,
               M.USUARIO_CRIACAO,
               COALESCE(M.QTD_CTE, 0) + COALESCE(M.QTD_NFE, 0) + COALESCE(M.QTD_CT, 0) + COALESCE(M.QTD_NF, 0) TOTAL_QUANTIDADE_DOC,
               M.USUARIO_CANCELAMENTO,
               M.DATA_CANCELAMENTO,
               M.CHAVE_ACESSO
          FROM TALMO_FIS.MDFE M
        )sql");
    return sql;
}

} // namespace

QStringList mdfe()
{
    // Rows come already ticked, since the ids were chosen beforehand. An id stored under key 16 is
    // still left out unless its SITUACAO_FECHAMENTO is 'F'.
    QStringList sql = colunasMDFe(QStringLiteral("1"));
    sql += db::sqlLines(uR"sql(
         WHERE M.ID_MDFE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 16)
           AND M.SITUACAO_FECHAMENTO = 'F'
         ORDER BY M.NUMERO_MDFE
        )sql");
    return sql;
}

QStringList mdfeSelecionado()
{
    // SITUACAO is renamed SITUACAO_MDFE, the name the DAMDFE printing reads. SITUACAO_FECHAMENTO
    // is not filtered here.
    return db::sqlLines(uR"sql(
        SELECT M.ID_MDFE,
               M.CODIGO_EMPRESA,
               M.SERIE,
               M.NUMERO_MDFE,
               M.SITUACAO SITUACAO_MDFE,
               M.FORMA_EMISSAO,
               M.CHAVE_ACESSO,
               M.ARQUIVO_MDFE
          FROM TALMO_FIS.MDFE M
         WHERE M.ID_MDFE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
         ORDER BY M.NUMERO_MDFE
        )sql");
}

QStringList mdfeRomaneioViagem()
{
    QStringList sql = colunasMDFe(QStringLiteral("0"));
    // A shipment with a master is looked up by the master: if 12 has master 10, manifests of 10
    // are found; without a master, those of 12. The parentheses around the OR keep the 'F'
    // condition on both branches.
    sql += db::sqlLines(uR"sql(
         WHERE M.SITUACAO_FECHAMENTO = 'F'
           AND (M.SEQUENCIAL_ROMANEIO = (SELECT COALESCE(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                           FROM TALMO_VEN.ROMANEIO R
                                          WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
                OR M.ID_CTE_VIAGEM = :id_cte_viagem)
         ORDER BY M.NUMERO_MDFE
        )sql");
    return sql;
}

QStringList verificaFatViaMdfe()
{
    // UNION drops duplicates, so a manifest matching both the shipment and the trip is returned
    // once. Without the 'F' filter, it also finds manifests the list above leaves out.
    return db::sqlLines(uR"sql(
        SELECT M.ID_MDFE
          FROM TALMO_FIS.MDFE M
         WHERE M.SEQUENCIAL_ROMANEIO = (SELECT COALESCE(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                          FROM TALMO_VEN.ROMANEIO R
                                         WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
        UNION
        SELECT M.ID_MDFE
          FROM TALMO_FIS.MDFE M
         WHERE M.ID_CTE_VIAGEM = :id_cte_viagem
        )sql");
}

} // namespace edoc::manager_sql
