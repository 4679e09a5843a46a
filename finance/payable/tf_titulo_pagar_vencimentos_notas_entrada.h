#pragma once
// "Vencimentos da Nota de Entrada": every title of a purchase invoice (its own, and those of its instalments),
// read only.
#include "frame/bases/tf_single_form5.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBGrid;
}

namespace finance {

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public frame::TF_Single_Form5 {
public:
    explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(ui::Form* owner = nullptr);

    qint64 pb_Sequencial_Nota_Entrada = 0;
    db::Query* Q_Vencimentos;
    db::DataSource* DS_Vencimentos;
    ui::DBGrid* dbgVencimentos;

    void FormShow() override;
};

} // namespace finance
