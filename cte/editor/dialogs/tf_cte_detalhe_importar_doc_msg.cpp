/*
 * Lays out a window in three bands: a heading on top, a read-only memo filling the middle and a
 * footer with the button. The constructor leaves the memo empty; its text goes in through the
 * public mmMensagem.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_importar_doc_msg.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"

namespace cte {

TF_CteDetalheImportarDocMsg::TF_CteDetalheImportarDocMsg(ui::Form* owner)
    : ui::Form(owner, QStringLiteral("F_CteDetalheImportarDocMsg"))
{
    setCaption(QStringLiteral("Divergências na Importação"));
    setBorderIcons(true, false, false);
    setPosition(ui::Position::ScreenCenter);

    pnlTopo = new ui::Panel(this, QStringLiteral("pnlTopo"));
    pnlTopo->setAlign(ui::Align::Top);
    lblMensagem = new ui::Label(pnlTopo, QStringLiteral("lblMensagem"), QStringLiteral("Existem NFes Divergentes"));
    lblMensagem->setWidth(520);
    pnlTopo->addSpace();

    mmMensagem = new ui::Memo(this, QStringLiteral("mmMensagem"));
    mmMensagem->setAlign(ui::Align::Client);
    mmMensagem->setReadOnly(true);
    // Without wrapping, a line of the memo stays one line on screen, however long its text is.
    mmMensagem->setWordWrap(false);

    auto* rodape = new ui::Panel(this, QStringLiteral("pnlRodape"));
    rodape->setAlign(ui::Align::Bottom);
    rodape->setBevelOuter(ui::Bevel::None);
    rodape->addSpace();
    btnOk = new ui::Button(rodape, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnOk->setWidth(90);
    // The button only sets the modal result, so it closes the window when it is shown modally.
    btnOk->onClick = [this] { setModalResult(ui::mrOk); };

    setSize(600, 420);
}

} // namespace cte
