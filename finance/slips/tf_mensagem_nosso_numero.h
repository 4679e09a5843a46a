#pragma once
// "Limite da Faixa de Nosso Número atingido ...": the warning that an account's range of own numbers is used up
// or nearly so, with where to switch the warning off.
#include "frame/bases/tf_single_form5.h"
#include <QVariant>

namespace ui {
class Label;
}

namespace finance::slips {

class TF_MensagemNossoNumero : public frame::TF_Single_Form5 {
public:
    explicit TF_MensagemNossoNumero(ui::Form* owner = nullptr);

    ui::Label* lblMensagem;
    ui::Label* lblObservacao1;
    ui::Label* lblObservacao2;
    ui::Label* lblObservacao3;
    // The account the warning is about (the window does not read it).
    QVariant SeqNumeroConta;
};

} // namespace finance::slips
