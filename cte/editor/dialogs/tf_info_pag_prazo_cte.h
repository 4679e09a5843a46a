#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace ui {
class DBDateEdit;
class DBEdit;
} // namespace ui

namespace cte {

class TF_PagamentoFreteCTe_Detalhe;

// "Detalhes Informações do Pagamento a Prazo": one instalment of the payment window's list
// Q_InformacoesPagPrazo; nothing beyond the base editor.
class TF_InfoPagPrazoCTe : public frame::TF_DetailGrid5 {
public:
    explicit TF_InfoPagPrazoCTe(TF_PagamentoFreteCTe_Detalhe& pagamento);

    ui::DBDateEdit* edtVencimento;
    ui::DBEdit* edtValorParcela;
};

} // namespace cte
