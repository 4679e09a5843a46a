#include "cte/editor/tf_cte_detalhe.h"

namespace cte {

TF_CteDetalhe::TF_CteDetalhe(ui::Form* owner)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_CteDetalhe"))
{
    setCaption(QStringLiteral("Detalhe Conhecimento de Transporte Eletronico - CTe"));
}

} // namespace cte
