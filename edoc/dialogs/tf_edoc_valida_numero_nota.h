#pragma once
// TF_eDocValidaNumeroNota "Formulário de Confirmação": the user confirms the first number before the
// pre-printed invoices are printed; OK only when it is the expected one.
#include "frame/bases/tfilter5.h"

namespace ui {
class Edit;
class GroupBox;
class Label;
} // namespace ui

namespace edoc {

class TF_eDocValidaNumeroNota : public frame::TFilter5 {
public:
    explicit TF_eDocValidaNumeroNota(ui::Form* owner = nullptr);

    ui::GroupBox* grpNumero; // "Informe o Número da Nota"
    ui::Label* lblNumero;
    ui::Edit* edtNumero;
    double v_numero_nota = 0; // the expected number

    void SpeedButton2Click() override;
};

} // namespace edoc
