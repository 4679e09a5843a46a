#pragma once
// "Detalhes Instrução": the complement, date and observation of the batch instructions' current row.
#include "frame/bases/tfilter.h"

namespace ui {
class DBDateEdit;
class DBEdit;
class DBMemo;
class MenuItem;
} // namespace ui

namespace finance {

class TF_Instrucao_Titulo;

class TF_Instrucao_Titulo_Detalhe : public frame::TFilter {
public:
    explicit TF_Instrucao_Titulo_Detalhe(TF_Instrucao_Titulo* janela);

    TF_Instrucao_Titulo* F_Instrucao;
    bool confirmado = false;
    ui::DBEdit* edtComplemento;
    ui::DBDateEdit* edtData;
    ui::DBMemo* memObservacao;
    ui::MenuItem* Ok1;
    ui::MenuItem* Cancela1;

    void FormShow();
    void B_OKClick() override;
    void B_CancelaClick() override;
    void Ok1Click() { B_OKClick(); }
    void Cancela1Click() { B_CancelaClick(); }
};

} // namespace finance
