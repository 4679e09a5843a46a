#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class Field;
}

namespace frame {
class LookupField;
}

namespace ui {
class DBEdit;
class Label;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// "Detalhe CT-e Motorista": one row of the editor's driver list Q_CteMotorista. The driver code takes its
// CPF and name from the employee's entity; an unknown or blocked employee, or one already driving this
// CTe, is refused. Owned by the editor, which opens it with NovoRegistro, AlteraRegistro and
// ExcluiRegistro on its list.
class TF_CteDetalheMotorista : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheMotorista(TF_CteDetalhe& editor);

    TF_CteDetalhe& F_CteDetalhe;

    ui::Label* lblMotorista;
    ui::DBEdit* edtCodigoMotorista;
    ui::SpeedButton* btnPesquisaMotorista;
    ui::DBEdit* dbeCPF;
    ui::DBEdit* dbeNome;

    // The CPF field takes the register's CPF mask, then the base show.
    void FormShow() override;
    // For a new row or a changed code: CPF and name of the employee not yet driving this CTe; unknown or
    // blocked clears them and goes back to the code; an inactive entity is refused after the copy.
    void edtCodigoMotoristaExit();
    void edtCodigoMotoristaKeyDown(int& Key);
    // Active employees of the driver function not yet driving this CTe.
    void btnPesquisaMotoristaClick();

private:
    db::Field& field(const char* name) const;
    // CPF and name cleared, the focus back on the code, the silent abort.
    [[noreturn]] void refuseCode(const QString& text, ui::MsgKind kind);

    frame::LookupField* driverField_;
};

} // namespace cte
