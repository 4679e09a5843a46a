#pragma once
// "Detalhes Inconsistência": why the last slip attempt of the register's current title failed.
#include "frame/bases/tcf_detail_grid7.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class GridView;
}

namespace finance {

class TF_Titulo_Receber_Novo;

class TF_Titulo_Receber_Inconsistencias : public frame::TCF_DetailGrid7 {
public:
    // Lists the inconsistencies of the register's current title.
    explicit TF_Titulo_Receber_Inconsistencias(TF_Titulo_Receber_Novo* registro);

    TF_Titulo_Receber_Novo* Registro;
    db::Query* Q_Inconsistencias;
    db::DataSource* DS_Inconsistencias;
    ui::GridView* cxGridInconsistencias;

    void FormShow();
};

} // namespace finance
