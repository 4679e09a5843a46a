/*
 * Supplies the managers' service-note list query as lines of SQL text; nothing runs here, so
 * whoever opens it binds :id_nota_fiscal first.
 */
#include "edoc/kinds/nfse/nfse_sql.h"
#include "platform/db/sql_text.h"

namespace edoc::manager_sql {

QStringList nfse()
{
    // The parameter is the key of a number list in CLAUSULA_IN, not a note's id, so that list has
    // to be filled before the query opens. SEL is 1 for "P" and "D", else 0. The left join keeps a
    // note without a title and repeats one with several: three titles give three rows.
    return db::sqlLines(uR"sql(
        SELECT CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,
               N.ID_NOTA_FISCAL,
               N.CODIGO_EMPRESA,
               COALESCE(N.MODELO, S.MODELO_DOCUMENTO) MODELO,
               N.ESPECIE,
               N.SERIE,
               N.NUMERO_DOCUMENTO,
               N.SITUACAO,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
               N.CODIGO_ENTIDADE_DEST,
               N.NOME_DEST,
               N.DATA_EMISSAO,
               N.VALOR_TOTAL,
               N.USUARIO_CRIACAO,
               N.CHAVE_ACESSO,
               S.SEQUENCIAL_NOTA_SAIDA,
               T.SEQUENCIAL_TITULO_RECEBER
          FROM TALMO_MAT.NOTA_SAIDA S
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
          LEFT JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
         WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = :id_nota_fiscal)
         ORDER BY N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO
        )sql");
}

} // namespace edoc::manager_sql
