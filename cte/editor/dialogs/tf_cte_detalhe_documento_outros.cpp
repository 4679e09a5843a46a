/*
 * Edits one document of the CTe that is neither NF-e nor paper invoice, with number, total and
 * dates, on the current row of the editor's DS_CteDocumentosOutros. The form only lays out and
 * binds its inputs and has no handlers of its own.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_documento_outros.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

// Not assigned by the constructor; null until set elsewhere.
TF_CteDetalheDocumentoOutros* F_CteDetalheDocumentoOutros = nullptr;

TF_CteDetalheDocumentoOutros::TF_CteDetalheDocumentoOutros(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalheDocumentoOutros"))
{
    setCaption(QStringLiteral("Detalhes CT-e Documentos"));
    // Shared by the four inputs, so they always show and change the same row.
    db::DataSource* row = editor.DS_CteDocumentosOutros;
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);

    lblNumero = label(pnlDados, "lblNumero", "Número");
    edtNumero = dbEdit(pnlDados, "edtNumero", row, "NUMERO", 150);
    lblDataEmissao = label(pnlDados, "lblDataEmissao", "Data Emissão");
    edtDataEmissao = dbDate(pnlDados, "edtDataEmissao", row, "DATA_EMISSAO");
    pnlDados->addSpace();
    pnlDados->newRow();
    lblValorTotal = label(pnlDados, "lblValorTotal", "Valor Total");
    edtValorTotal = dbEdit(pnlDados, "edtValorTotal", row, "VALOR_TOTAL", 150);
    lblDataPrevisaoEntrega = label(pnlDados, "lblDataPrevisaoEntrega", "Data Previsão Entrega");
    edtDataPrevisaoEntrega = dbDate(pnlDados, "edtDataPrevisaoEntrega", row, "DATA_PREVISAO_ENTREGA");
    pnlDados->addSpace();

    // Focus links are set last, since both the label and its input must exist by then.
    lblNumero->setFocusControl(edtNumero);
    lblDataEmissao->setFocusControl(edtDataEmissao);
    lblValorTotal->setFocusControl(edtValorTotal);
    lblDataPrevisaoEntrega->setFocusControl(edtDataPrevisaoEntrega);
    setActiveControl(edtNumero);
    setSize(520, 170);
}

} // namespace cte
