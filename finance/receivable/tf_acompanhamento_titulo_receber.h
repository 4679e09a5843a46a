#pragma once
// "Acompanhamento de Cobrança": one collection follow-up comment of a title, the current row of the title
// editor's comment list, with the date of the next follow-up when there is one.
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
}

namespace ui {
class CheckBox;
class DBDateEdit;
class DBMemo;
} // namespace ui

namespace finance {

class TF_Acompanhamento_Titulo_Receber : public frame::TF_DetailGrid5 {
public:
    TF_Acompanhamento_Titulo_Receber(ui::Form* owner, db::DataSource* comentarios);

    ui::DBMemo* DBRichEditComentario;
    ui::CheckBox* cbProxAcompanhamento;
    ui::DBDateEdit* DBEDATA_PROX_OCORRENCIA;

    void FormShow() override;
    void cbProxAcompanhamentoClick();

private:
    db::DataSource* comentarios_;
};

extern TF_Acompanhamento_Titulo_Receber* F_Acompanhamento_Titulo_Receber;

} // namespace finance
