#pragma once
// "Detalhes Título Receber": the new title of the complementary window, read-only, through its data source.
#include "frame/bases/tf_consult_form5.h"

namespace db {
class DataSource;
}

namespace finance::slips {

class TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza : public frame::TF_Consult_Form5 {
public:
    TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza(ui::Form* owner, db::DataSource* DS_TituloReceberGerado);
};

} // namespace finance::slips
