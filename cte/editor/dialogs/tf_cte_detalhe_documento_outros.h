#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace ui {
class DBDateEdit;
class DBEdit;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// A declaration, pipeline or other document of the CTe, on the editor's other-documents list; stored by
// its own save.
class TF_CteDetalheDocumentoOutros : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheDocumentoOutros(TF_CteDetalhe& editor);

    ui::Panel* pnlDados;
    ui::Label* lblNumero;
    ui::DBEdit* edtNumero;
    ui::Label* lblDataEmissao;
    ui::DBDateEdit* edtDataEmissao;
    ui::Label* lblValorTotal;
    ui::DBEdit* edtValorTotal;
    ui::Label* lblDataPrevisaoEntrega;
    ui::DBDateEdit* edtDataPrevisaoEntrega;
};

extern TF_CteDetalheDocumentoOutros* F_CteDetalheDocumentoOutros;

} // namespace cte
