/*
 * Asks which receipts to print and hands the answer back through its check boxes, vVisualiza and
 * the modal result. FormShow resets the choice at each showing, and both the print and preview
 * buttons end in escolher, which validates it and closes with mrOk.
 */
#include "edoc/dialogs/tf_edoc_impressao_comprovantes.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"

namespace edoc {

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(ui::Form* owner)
    : frame::TF_Print_Form5(owner, QStringLiteral("F_eDoc_Impressao_Comprovantes"))
{
    setCaption(QStringLiteral("Impressão Comprovantes"));
    B_Imprime->setCaption(QStringLiteral("Im&prime"));
    setMargins(10);
    cbxComprovanteEntrega =
        new ui::CheckBox(this, QStringLiteral("cbxComprovanteEntrega"), QStringLiteral("Comprovante de Entrega"));
    newRow();
    cbxRelacaoCanhotos = new ui::CheckBox(this, QStringLiteral("cbxRelacaoCanhotos"), QStringLiteral("Relação de Canhotos"));
    onShow = [this] { FormShow(); };
    setSize(320, 150);
}

void TF_eDoc_Impressao_Comprovantes::FormShow()
{
    // The result stays cancel (a close, "Sair") unless a print or preview is chosen.
    vVisualiza = false;
    // Both boxes are ticked again each time, so an earlier choice does not carry over when the
    // form is reused.
    cbxComprovanteEntrega->setChecked(true);
    cbxRelacaoCanhotos->setChecked(true);
}

void TF_eDoc_Impressao_Comprovantes::escolher(bool visualiza)
{
    // With neither box ticked, the abort leaves before vVisualiza and the modal result are set, so
    // the window stays open for another try.
    if (!cbxComprovanteEntrega->checked() && !cbxRelacaoCanhotos->checked()) {
        ui::messageDlg(QStringLiteral("Não foi selecionado uma opção para impressão!"), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    vVisualiza = visualiza;
    setModalResult(ui::mrOk);
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(ui::Component*) { escolher(false); }

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(ui::Component* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    escolher(true);
}

} // namespace edoc
