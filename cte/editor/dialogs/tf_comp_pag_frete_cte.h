#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBEdit;
class DBLookupComboBox;
} // namespace ui

namespace cte {

class TF_PagamentoFreteCTe_Detalhe;

// "Detalhes Componentes do Pagamento do Frete": one component of the payment window's list
// Q_ComponentesPagFrete. The description is open only for type "99" and emptied for any other type.
class TF_CompPagFreteCTe : public frame::TF_DetailGrid5 {
public:
    explicit TF_CompPagFreteCTe(TF_PagamentoFreteCTe_Detalhe& pagamento);

    db::Query* Q_TipoComponente; // CODIGO, DESCRICAO, DESCRITIVO of talmo_fis.v_tipo_componente_frete
    db::DataSource* DS_TipoComponente;
    ui::DBLookupComboBox* lcbTipo;
    ui::DBEdit* edtValorComponente;
    ui::DBEdit* edtDescricao;

    void FormShow() override;
    void lcbTipoCloseUp();

private:
    db::DataSource* componente_;
};

} // namespace cte
