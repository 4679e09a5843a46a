#pragma once
// "Detalhes Instrução": one collection instruction of a title, the current row of the editor's Q_Instrucao.
// A new instruction takes its kind, date and complement; a recorded one only its observation.
#include "frame/bases/tf_detail_grid2.h"

namespace frame {
class LookupField;
}

namespace ui {
class DBDateEdit;
class DBEdit;
class DBMemo;
class Label;
} // namespace ui

namespace finance {

class TF_Titulo_Receber_Novo_Detalhe;

class TF_Titulo_Receber_Novo_Detalhe_Instrucao : public frame::TF_DetailGrid2 {
public:
    explicit TF_Titulo_Receber_Novo_Detalhe_Instrucao(TF_Titulo_Receber_Novo_Detalhe* editor);

    TF_Titulo_Receber_Novo_Detalhe* F_Detalhe;
    ui::DBDateEdit* edtData;
    frame::LookupField* fldInstrucao;
    ui::DBEdit* edtComplemento;
    ui::DBMemo* memObservacao;

    void FormShow() override;
    void B_NovoClick() override;
    // The kind's complement rule and description; refuses an unknown kind or one the user may not use.
    void InstrucaoExit();
    void InstrucaoPesquisa();
};

extern TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Titulo_Receber_Novo_Detalhe_Instrucao;

} // namespace finance
