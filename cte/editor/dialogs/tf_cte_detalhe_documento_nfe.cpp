/*
 * Edits one NF-e of the CTe, with its access key, PIN and state registration, on the current row
 * of the editor's DS_CteDocumentosNFe. The constructor binds the inputs, and the PIN input passes
 * each key press through a filter before it is taken.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_documento_nfe.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

// Not assigned by the constructor; null until set elsewhere.
TF_CteDetalheDocumentoNFe* F_CteDetalheDocumentoNFe = nullptr;

TF_CteDetalheDocumentoNFe::TF_CteDetalheDocumentoNFe(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalheDocumentoNFe"))
{
    setCaption(QStringLiteral("Detalhe CT-e Documento NF-e"));
    db::DataSource* row = editor.DS_CteDocumentosNFe;
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);

    lblChaveAcesso = label(pnlDados, "lblChaveAcesso", "Chace de Acesso");
    pnlDados->newRow();
    edtChaveAcesso = dbEdit(pnlDados, "edtChaveAcesso", row, "NFE_CHAVE_ACESSO", 340);
    // An NF-e access key has 44 digits. Only the length is limited here, so letters or a shorter
    // text are not refused.
    edtChaveAcesso->setMaxLength(44);
    pnlDados->addSpace();
    pnlDados->newRow();
    lblPin = label(pnlDados, "lblPin", "PIN");
    pnlDados->addSpace(90);
    lblInscricaoEstadual = label(pnlDados, "lblInscricaoEstadual", "Inscrição Estadual");
    pnlDados->addSpace();
    pnlDados->newRow();
    edtPin = dbEdit(pnlDados, "edtPin", row, "NFE_PIN", 110);
    // The filter is static and uses no form state, hence the empty capture.
    edtPin->onKeyPress = [](QChar& key) { edtPinKeyPress(key); };
    edtInscricaoEstadual = dbEdit(pnlDados, "edtInscricaoEstadual", row, "INSCRICAO_ESTADUAL", 160);
    edtInscricaoEstadual->setCharCase(ui::CharCase::Upper);
    pnlDados->addSpace();

    lblChaveAcesso->setFocusControl(edtChaveAcesso);
    lblPin->setFocusControl(edtPin);
    lblInscricaoEstadual->setFocusControl(edtInscricaoEstadual);
    setActiveControl(edtChaveAcesso);
    setSize(420, 190);
}

// Works by changing the key in place: '7' (55) passes untouched, 'A' (65) becomes 0.
void TF_CteDetalheDocumentoNFe::edtPinKeyPress(QChar& Key)
{
    const ushort c = Key.unicode();
    if (!(c >= '0' && c <= '9') && c != 8 && c != 13)
        Key = QChar(0);
}

} // namespace cte
