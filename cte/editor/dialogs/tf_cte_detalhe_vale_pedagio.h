#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBEdit;
class DBLookupComboBox;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// One toll voucher of the CTe: supplier and payer (CNPJ mask of the installation), voucher number and
// value, and the voucher type and vehicle combination picked from their code lists; stored by its own save.
class TF_CteDetalheValePedagio : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheValePedagio(TF_CteDetalhe& editor);

    // CODIGO, DESCRICAO and TIPO (code " - " description) of the published codes
    db::Query* Q_TipoValePedagio;
    db::Query* Q_CombinacaoVeicular;
    db::DataSource* DS_TipoValePedagio;
    db::DataSource* DS_CombinacaoVeicular;

    ui::Panel* pnlDados;
    ui::Label* lblCnpjFornecedor;
    ui::DBEdit* edtCnpjFornecedor;
    ui::Label* lblNumeroComprovante;
    ui::DBEdit* edtNumeroComprovante;
    ui::Label* lblCnpjPagamento;
    ui::DBEdit* edtCnpjPagamento;
    ui::Label* lblValorValePedagio;
    ui::DBEdit* edtValorValePedagio;
    ui::Label* lblTipo;
    ui::DBLookupComboBox* lcbTipo;
    ui::Label* lblCombinacaoVeicular;
    ui::DBLookupComboBox* lcbCombinacaoVeicular;

    // The two code lists read again.
    void FormShow() override;
};

extern TF_CteDetalheValePedagio* F_CteDetalheValePedagio;

} // namespace cte
