#pragma once
#include "platform/ui/form.h"

namespace ui {
class Button;
class Label;
class Memo;
class Panel;
} // namespace ui

namespace cte {

// "Divergências na Importação": the invoices an NF-e key import found already imported, missing from the
// range or not importable, in a memo; "&Ok" closes it.
class TF_CteDetalheImportarDocMsg : public ui::Form {
public:
    explicit TF_CteDetalheImportarDocMsg(ui::Form* owner = nullptr);

    ui::Panel* pnlTopo;
    ui::Label* lblMensagem;
    ui::Memo* mmMensagem;
    ui::Button* btnOk;
};

} // namespace cte
