#pragma once
// "Observação Instrução": the observation of one collection instruction, read-only.
#include "frame/bases/tfilter.h"

namespace ui {
class Memo;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Titulo_Receber_Novo_Observacao_Instrucao : public frame::TFilter {
public:
    explicit TF_Titulo_Receber_Novo_Observacao_Instrucao(ui::Form* owner = nullptr);

    ui::Memo* mmObservacao;
    ui::SpeedButton* B_Sair;

    // The text shown; a vertical bar above 500 characters.
    void mostra(const QString& observacao);
};

} // namespace finance
