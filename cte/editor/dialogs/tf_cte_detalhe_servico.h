#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
}

namespace frame {
class LookupField;
}

namespace ui {
class DBEdit;
class DBText;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// One component of the CTe's service value: a service item (a material registered as a transport
// component) and its value; stored by its own save.
class TF_CteDetalheServico : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheServico(TF_CteDetalhe& editor);

    QString SQL; // the search last opened

    ui::Panel* pnlDados;
    ui::Label* lblServico;
    ui::DBEdit* edtServico; // the material code
    ui::SpeedButton* btnPesquisaServico;
    ui::DBText* txtServico;
    ui::Label* lblValor;
    ui::DBEdit* edtValor;

    // The name of the typed material among the transport components; none for another code.
    void edtServicoExit();
    void edtServicoKeyDown(int& Key);
    // The distinct materials of the transport components, by code; a chosen code runs the exit.
    void btnPesquisaServicoClick();

private:
    db::DataSource* servico_;
    frame::LookupField* material_;
};

extern TF_CteDetalheServico* F_CteDetalheServico;

} // namespace cte
