/*
 * Holds the two catalogue queries behind an item of a correction letter, both over
 * TALMO_FIS.TAG_CCE_CTE. One gives the groups to choose from; the other takes the chosen group as
 * :grupo_cte and gives its tags.
 */
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_sql.h"
#include "platform/db/sql_text.h"

namespace cte::cce_item_sql {

QStringList grupos()
{
    // TIPO_GRUPO depends on GRUPO_CTE alone, so DISTINCT still yields one row per group.
    return db::sqlLines(uR"sql(
        SELECT DISTINCT T.GRUPO_CTE,
               CASE WHEN T.GRUPO_CTE IN ('Transporte', 'Observação', 'Impostos') THEN 1 ELSE 2 END TIPO_GRUPO
          FROM TALMO_FIS.TAG_CCE_CTE T
         ORDER BY T.GRUPO_CTE
        )sql");
}

// Ordered by key, so that "the first tag" of a group is the same every time.
QStringList tags()
{
    // 'Expedidor' also brings the 'Endereço Expedidor' tags, and 'Recebedor' likewise. A tag
    // without an end date gets today's.
    return db::sqlLines(uR"sql(
        SELECT T.ID_TAG_CCE_CTE,
               T.GRUPO_SEFAZ,
               T.GRUPO_CTE,
               T.CAMPO_SEFAZ,
               T.CAMPO_CTE,
               T.TIPO,
               T.DESCRICAO,
               COALESCE(T.DATA_FIM_VIGENCIA, CURRENT_DATE) DATA_FIM_VIGENCIA,
               T.EXISTE_DEPENDECIA_GRUPO_CTE,
               T.NOME_GRUPO_CTE_DEPENDENCIA
          FROM TALMO_FIS.TAG_CCE_CTE T
         WHERE T.GRUPO_CTE = :grupo_cte
            OR (:grupo_cte = 'Expedidor' AND T.GRUPO_CTE = 'Endereço Expedidor')
            OR (:grupo_cte = 'Recebedor' AND T.GRUPO_CTE = 'Endereço Recebedor')
         ORDER BY T.ID_TAG_CCE_CTE
        )sql");
}

} // namespace cte::cce_item_sql
