#pragma once
// "Observação": an occurrence's observation, read only.
#include "platform/ui/form.h"

namespace ui {
class Memo;
}

namespace finance {

class TF_Titulo_Pagar_Ocorrencia : public ui::Form {
public:
    explicit TF_Titulo_Pagar_Ocorrencia(ui::Form* owner = nullptr);
    ui::Memo* mObservacao;
};

} // namespace finance
