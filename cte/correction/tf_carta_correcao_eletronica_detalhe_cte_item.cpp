#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace cte {

TF_CartaCorrecaoEletronicaDetalheCTeItem* F_CartaCorrecaoEletronicaDetalheCTeItem = nullptr;

TF_CartaCorrecaoEletronicaDetalheCTeItem::TF_CartaCorrecaoEletronicaDetalheCTeItem(ui::Form* owner)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_CartaCorrecaoEletronicaDetalheCTeItem"))
{
    setCaption(QStringLiteral("Carta de Correcao Eletrônica CTe Item"));
    Q_Grupo = add(new db::Query(QStringLiteral("Q_Grupo"), QStringLiteral("Data_Base")));
    Q_Grupo->setSql(db::sqlLines(uR"sql(
        SELECT DISTINCT T.GRUPO_CTE,
               CASE WHEN T.GRUPO_CTE IN ('Transporte', 'Observação', 'Impostos') THEN 1 ELSE 2 END TIPO_GRUPO
          FROM TALMO_FIS.TAG_CCE_CTE T
         ORDER BY T.GRUPO_CTE
        )sql"));
    setSize(640, 420);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::FormShow()
{
    TF_DetailGrid5::FormShow();
    if (!Q_Grupo->active())
        Q_Grupo->open();
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::B_GravaClick() { }

void TF_CartaCorrecaoEletronicaDetalheCTeItem::B_NovoClick() { }

} // namespace cte
