#pragma once
// TF_CteImportarArquivoXMLDetalheInconsistencias: the inconsistencies of the imported CTe under review, read
// only, each row as tall as its message.
#include "frame/bases/tf_single_form5.h"

namespace db {
class DataSource;
}
namespace ui {
class GridView;
}

namespace cte {

class TF_CteImportarArquivoXMLDetalheInconsistencias : public frame::TF_Single_Form5 {
public:
    // lista: the review window's DS_Inconsistencias.
    TF_CteImportarArquivoXMLDetalheInconsistencias(ui::Form* owner, db::DataSource* lista);

    ui::GridView* grdInconsistencias;
};

} // namespace cte
