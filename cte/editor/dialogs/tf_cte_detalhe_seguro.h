#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
class Field;
class Query;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
class DBEdit;
class DBLookupComboBox;
class DBText;
class Label;
class Panel;
} // namespace ui

namespace cte {

// One insurance row of the CTe editor's list (its data source), stored at once by "&Grava". A row the
// carrier holds and that was authorised is shown locked but for the endorsement number; choosing another
// holder takes the authorisation back.
class TF_CteDetalheSeguro : public frame::TF_DetailGrid5 {
public:
    TF_CteDetalheSeguro(ui::Form* owner, db::DataSource* seguro);

    // The holder shown when the dialog opened or last chosen.
    double vOldResponsavel = 0;

    db::Query* Q_Responsavel; // the two holders offered: 4 and 5
    db::DataSource* DS_Responsavel;
    ui::Panel* pnlDados;
    ui::Label* lblResponsavel;
    ui::DBLookupComboBox* lcbResponsavel;
    ui::Label* lblSeguradora;
    ui::DBEdit* edtSeguradora;
    ui::SpeedButton* btnPesquisaSeguradora;
    ui::DBText* txtNomeSeguradora;
    ui::Label* lblNumeroApolice;
    ui::DBEdit* edtNumeroApolice;
    ui::Label* lblNumeroAverbacao;
    ui::DBEdit* edtNumeroAverbacao;

    void FormShow() override;
    void lcbResponsavelCloseUp();
    // Focuses the insurer field and searches; a chosen code runs the field's exit.
    void btnPesquisaSeguradoraClick();
    void edtSeguradoraKeyDown(int& Key);
    // A code other than 0 takes the insurer's name; an unknown one is warned of, cleared and focused.
    void edtSeguradoraExit();

private:
    db::Field& field(const char* name) const;
    db::DataSource* seguro_;
    frame::LookupField* seguradora_;
};

extern TF_CteDetalheSeguro* F_CteDetalheSeguro;

} // namespace cte
