// The CitiBank tab (bank 745): launch form and value, the favoured party, the sub-tabs credit (account and
// branch) and slip (slip entry).
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabCitibank()
{
    ui::TabSheet* t = TabCitibank = criaAba("TabCitibank", "CitiBank");
    criaFormaLancamento(t, "cbFormaLancCtb");
    criaBlocosFavorecido(t, QStringLiteral("Ctb"));
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancCtb"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCCtb"), QStringLiteral("Crédito"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaCtb"), QStringLiteral("Boleto"));
    criaContaFavorecido(credito, QStringLiteral("Ctb"), "dbeCodBancoFornCtb", "psqBancoCtb1");
    auto* filial = new ui::Panel(credito, QStringLiteral("pnlFilialCCCtb"));
    filial->setBevelOuter(ui::Bevel::None);
    rotuloCampo(filial, "lblFilialCtb", QStringLiteral("Filial"), 130);
    campoEdit(filial, "dbeFilialCtb", "CODIGO_FILIAL", DS_Titulo_Modalidade, 80);
    filial->addSpace();
    criaBoleto(boleto, "TabCitibank");
}

} // namespace finance
