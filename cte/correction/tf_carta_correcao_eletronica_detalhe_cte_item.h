#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace cte {

// The correction item editor: the group list it opens on. Its fields, values and save come with the
// correction item editor; until then it composes no item.
class TF_CartaCorrecaoEletronicaDetalheCTeItem : public frame::TF_DetailGrid5 {
public:
    explicit TF_CartaCorrecaoEletronicaDetalheCTeItem(ui::Form* owner = nullptr);

    // The correctable groups in ascending order (TIPO_GRUPO 1 simple, 2 compound); an open list keeps its
    // row, so the window comes up on the group it was moved to.
    db::Query* Q_Grupo;

    void FormShow() override;
    void B_GravaClick() override;
    void B_NovoClick() override;
};

// The item editor while the letter editor shows it (a global of the application's; null otherwise).
extern TF_CartaCorrecaoEletronicaDetalheCTeItem* F_CartaCorrecaoEletronicaDetalheCTeItem;

} // namespace cte
