#pragma once
#include "frame/bases/tf_detail_grid5.h"
#include <QString>

namespace db {
class Field;
}

namespace frame {
class LookupField;
}

namespace ui {
class DBEdit;
class DBRadioGroup;
class DBText;
class GroupBox;
class Label;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// "Detalhe CT-e Veículo": one row of the editor's vehicle list Q_CteVeiculo. Leaving the vehicle code
// copies the equipment and its owner into the row; a blocked or written-off vehicle is refused for a new
// row or a changed code. The owner's controls are open only for a hired vehicle. Owned by the editor,
// which opens it with NovoRegistro, AlteraRegistro and ExcluiRegistro on its list.
class TF_CteDetalheVeiculo : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheVeiculo(TF_CteDetalhe& editor);

    TF_CteDetalhe& F_CteDetalhe;

    int vCodigoVeiculo = 0; // the code when the code field was entered or the dialog shown
    QString SQL;            // the search SELECT

    ui::Label* lblVeiculo;
    ui::DBEdit* edtCodigoVeiculo;
    ui::SpeedButton* btnPesquisaVeiculo;
    ui::DBText* txtDescricaoVeiculo;
    ui::DBEdit* dbePlaca;
    ui::DBEdit* dbeUF;
    ui::DBEdit* dbeRenavam;
    ui::DBEdit* dbeTara;
    ui::DBEdit* dbeCapacidadeKg;
    ui::DBEdit* dbeCapacidadeM3;
    ui::DBRadioGroup* rgTipoPropriedade; // "Próprio" P, "Terceiro" T
    ui::GroupBox* gbProprietario;
    ui::DBRadioGroup* rgTipoProprietario; // "Jurídica" J, "Física" F
    ui::Label* lblCnpjCpfProprietario;
    ui::DBEdit* dbeCnpjCpfProprietario;
    ui::DBEdit* dbeInscricaoProprietario;
    ui::DBEdit* dbeRntrcProprietario;
    ui::Label* lblRazaoSocialProprietario;
    ui::DBEdit* dbeRazaoSocialProprietario;
    ui::DBEdit* dbeUfProprietario;

    // Remembers the code, runs the owner-type and vehicle-type handlers, then the code exit when a code
    // is there.
    void FormShow() override;
    void edtCodigoVeiculoEnter();
    // The plate opens; a code other than the remembered one is read, refused when unknown, or (new row
    // or changed code) blocked or written off, else copied with its owner and the plate locked.
    void edtCodigoVeiculoExit();
    void edtCodigoVeiculoKeyDown(int& Key);
    void btnPesquisaVeiculoClick();
    // "Terceiro" opens the owner's controls; "Próprio" closes them and runs the code exit again.
    void rgTipoPropriedadeChange();
    // While shown and editing: "Física" names the CPF and the name and makes the registration "ISENTO",
    // "Jurídica" the CNPJ and the company name; the owner's number takes the CPF or CNPJ mask.
    void rgTipoProprietarioChange();

private:
    db::Field& field(const char* name) const;
    bool editing() const;
    void openOwnerControls(bool open);
    // Labels and mask of the owner type in the row.
    void showOwnerType();
    void lockPlate(bool locked);

    frame::LookupField* vehicleField_;
};

} // namespace cte
