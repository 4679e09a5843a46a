#pragma once
// "Copiar Configuração do Boleto de um Banco para Outro": copies a bar-code type with its slices to another
// bank (or the same one). The caller sets codigoBancoOrigem and idTipoCodBarOrigem and the two captions, shows
// it modally and frees it.
#include "frame/bases/tfilter.h"
#include <QVariant>

namespace ui {
class Edit;
class Label;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Copia_Config_Boleto : public frame::TFilter {
public:
    explicit TF_Copia_Config_Boleto(ui::Form* owner);

    QVariant codigoBancoOrigem;
    QVariant idTipoCodBarOrigem;
    // The copy went through.
    bool copiado = false;

    ui::Label* lblBancoOrigem; // code " - " name
    ui::Label* lblTipoOrigem;  // id " - " description
    ui::Edit* edtBancoDestino;
    ui::SpeedButton* btnBancoDestino;
    ui::Label* lblBancoDestino;

    void edtBancoDestinoExit();
    void btnBancoDestinoClick();
    void B_OKClick() override;
};

} // namespace finance
