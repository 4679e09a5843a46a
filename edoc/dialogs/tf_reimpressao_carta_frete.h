#pragma once
// "Reimpressão de Carta frete": the letters already printed, asked again; "Modo Rascunho." (ticked when it
// opens) prints them as drafts. OK is Yes, Cancela is No.
#include "frame/bases/tfilter5.h"

namespace ui {
class CheckBox;
class Label;
} // namespace ui

namespace edoc {

class TF_ReimpressaoCartaFrete : public frame::TFilter5 {
public:
    explicit TF_ReimpressaoCartaFrete(const QString& numeros, ui::Form* owner = nullptr);

    ui::Label* lblMensagem;
    ui::CheckBox* chkRascunho; // "Modo Rascunho."
};

} // namespace edoc
