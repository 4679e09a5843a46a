/*
 * Builds the question shown before printing freight letters again: a message naming the letters,
 * and below it a draft-mode box that the opener can read.
 */
#include "edoc/dialogs/tf_reimpressao_carta_frete.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"

namespace edoc {

TF_ReimpressaoCartaFrete::TF_ReimpressaoCartaFrete(const QString& numeros, ui::Form* owner)
    : frame::TFilter5(owner, QStringLiteral("TF_ReimpressaoCartaFrete"))
{
    setCaption(QStringLiteral("Reimpressão de Carta frete"));
    setPosition(ui::Position::ScreenCenter);
    // The numbers go in as the caller formatted them: "12, 13" reads "Nº [12, 13] já impressa.".
    lblMensagem = new ui::Label(this, QStringLiteral("lblMensagem"),
                                QStringLiteral("Carta Frete  Nº [") + numeros + QStringLiteral("] já impressa.\r")
                                    + QStringLiteral("Deseja reimprimir?"));
    newRow();
    chkRascunho = new ui::CheckBox(this, QStringLiteral("chkRascunho"), QStringLiteral("Modo Rascunho."));
    chkRascunho->setChecked(true);
    chkRascunho->setWidth(300);
    setSize(360, 150);
}

} // namespace edoc
