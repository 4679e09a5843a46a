#pragma once
// TF_eDoc_Impressao_Comprovantes "Impressão Comprovantes": which receipts the manager prints, and whether
// it previews them instead (vVisualiza); the modal result says whether to go on.
#include "frame/print/tf_print_form5.h"

namespace ui {
class CheckBox;
}

namespace edoc {

class TF_eDoc_Impressao_Comprovantes : public frame::TF_Print_Form5 {
public:
    explicit TF_eDoc_Impressao_Comprovantes(ui::Form* owner = nullptr);

    ui::CheckBox* cbxComprovanteEntrega;
    ui::CheckBox* cbxRelacaoCanhotos;
    bool vVisualiza = false;

    void FormShow();
    void B_ImprimeClick(ui::Component* Sender) override;
    void B_VisualizaClick(ui::Component* Sender) override;

private:
    void escolher(bool visualiza);
};

} // namespace edoc
