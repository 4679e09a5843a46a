/*
 * Builds the entry dialog for one instalment, a due date and an amount bound to the payment
 * window's own row, so what is typed lands directly in that window's list. Key values and checks
 * come from the handlers on that list's query.
 */
#include "cte/editor/dialogs/tf_info_pag_prazo_cte.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_pagamento_frete_cte_detalhe.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

TF_InfoPagPrazoCTe::TF_InfoPagPrazoCTe(TF_PagamentoFreteCTe_Detalhe& pagamento)
    : frame::TF_DetailGrid5(&pagamento, QStringLiteral("F_InfoPagPrazoCTe"))
{
    setCaption(QStringLiteral("Detalhes Informações do Pagamento a Prazo"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::OwnerFormCenter);
    // Borrowed from the payment window, which must outlive this dialog.
    db::DataSource* parcela = pagamento.DS_InformacoesPagPrazo;

    auto* p = new ui::Panel(this, QStringLiteral("pnlParcela"));
    p->setAlign(ui::Align::Client);
    p->setBevelOuter(ui::Bevel::None);
    label(p, "lblVencimento", "Vencimento")->setWidth(90);
    edtVencimento = dbDate(p, "edtVencimento", parcela, "DATA_VENCIMENTO");
    p->addSpace();
    p->newRow();
    label(p, "lblValorParcela", "Valor Parcela")->setWidth(90);
    // On an instalment row VALOR_CONTRATO is the instalment's own amount.
    edtValorParcela = dbEdit(p, "edtValorParcela", parcela, "VALOR_CONTRATO", 120);
    p->addSpace();

    setActiveControl(edtVencimento);
    setSize(320, 140);
}

} // namespace cte
