#pragma once
// "Motivo Devolução Detalhe": one return reason of the register's list (F_Registro->DS_MotivoDevolucao):
// description, weight loss (fixed once saved as one), confirmation at the physical reception, the occurrence
// sector and the active flag.
#include "frame/bases/tf_detail_grid2.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class Panel;
} // namespace ui

namespace finance {

class TF_MotivoDevolucao;

class TF_MotivoDevolucaoDetalhe : public frame::TF_DetailGrid2 {
public:
    explicit TF_MotivoDevolucaoDetalhe(TF_MotivoDevolucao* registro);

    TF_MotivoDevolucao* F_Registro;
    db::Query* Q_Setor;
    db::DataSource* DS_Setor;
    ui::Panel* pnlDados;
    ui::DBEdit* edtCodigo; // display only
    ui::DBEdit* edtDescricao;
    ui::DBCheckBox* ckbQuebraPeso;
    ui::DBCheckBox* ckbConfirmarMotivo;
    ui::DBLookupComboBox* cbSetor;
    ui::DBCheckBox* ckbAtivo;

    void FormShow() override;
    // The base close; then the sectors are closed and the register reads its chosen list again.
    void FormClose(ui::CloseAction& Action) override;
};

} // namespace finance
