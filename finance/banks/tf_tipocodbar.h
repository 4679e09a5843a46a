#pragma once
// "Tipo de CodBar": one bar-code type of the bank editor's list (its Q_TipoCodBar) with the type's slices,
// bar-code slices first, each slice edited in TF_Config_Boleto.
#include "frame/bases/tf_detail_grid2.h"
#include <memory>

namespace db {
class DataSource;
class Dataset;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class DBCheckBox;
class DBEdit;
class DBGrid;
class DBText;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Banco_Detalhe;
class TF_Config_Boleto;

class TF_TipoCodBar : public frame::TF_DetailGrid2 {
public:
    explicit TF_TipoCodBar(TF_Banco_Detalhe* editor);
    ~TF_TipoCodBar() override;

    TF_Banco_Detalhe* F_Detalhe;
    TF_Config_Boleto* F_Config_Boleto = nullptr;
    ui::DBText* txtCodigo;
    ui::DBEdit* edtDescricao;
    ui::DBCheckBox* ckbPadrao;
    db::Query* Q_ConfigBoleto; // the type's slices, through V_CONFIG_BOLETO
    db::DataSource* DS_ConfigBoleto;
    ui::DBGrid* gridCampos;
    ui::SpeedButton* btnAdiciona;
    ui::SpeedButton* btnModifica;
    ui::SpeedButton* btnExclui;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy();
    // Adiciona (novo) and Modifica of a slice: the type saved first, the slice editor opened, the list read
    // again with the slice it stood on made current again.
    void ChamaCadastroConfigBoleto(bool Novo);
    void btnExcluiClick();
    void Q_ConfigBoletoAfterInsert(db::Dataset& DataSet);
    void AbreCampos();

private:
    std::unique_ptr<db::UpdateSql> updCampos_;
};

} // namespace finance
