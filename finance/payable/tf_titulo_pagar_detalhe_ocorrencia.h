#pragma once
// "Detalhes Ocorrências": a new occurrence of a payable title, the current row of the editor's
// Q_HistoricoOcorrencia: its type, the complement the type asks for, and an observation.
#include "frame/bases/tf_detail_grid2.h"

namespace frame {
class LookupField;
}

namespace ui {
class DBDateEdit;
class DBMemo;
class Edit;
} // namespace ui

namespace finance {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public frame::TF_DetailGrid2 {
public:
    explicit TF_Titulo_Pagar_Detalhe_Ocorrencia(TF_Titulo_Pagar_Detalhe* editor);
    ~TF_Titulo_Pagar_Detalhe_Ocorrencia() override;

    TF_Titulo_Pagar_Detalhe* F_Detalhe;
    ui::DBDateEdit* edtData;
    frame::LookupField* fldOcorrencia; // edtOcorrencia, b_ocorrencia, DESCRICAO_OCORRENCIA
    ui::Edit* edtComplemento;          // unbound: each change is copied into COMPLEMENTO
    ui::DBMemo* memObservacao;

    // The type's complement rule; refuses a type the user may not use.
    void OcorrenciaExit();
    void b_ocorrenciaClick();
    void FormShow() override;
    void B_NovoClick() override;
};

extern TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia;

} // namespace finance
