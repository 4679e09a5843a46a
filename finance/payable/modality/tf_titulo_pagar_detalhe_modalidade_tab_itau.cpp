// The Itaú tab (bank 341): launch form, value, favoured party and account, slip entry.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/data_source.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <utility>

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabItau()
{
    ui::TabSheet* t = TabItau = criaAba("TabItau", "Itaú");
    criaFormaLancamento(t, "cbFormaLancItau");
    criaFavorecido(t, QStringLiteral("Itau"), "dbtCodBancoFornItau", "psqBancoItau1");
    criaBoleto(t, "TabItau");
    pnlPagadorItau = new ui::Panel(t, QStringLiteral("pnlPagadorItau"));
    pnlPagadorItau->setBevelOuter(ui::Bevel::None);
    rotuloCampo(pnlPagadorItau, "lblPagadorItau", QStringLiteral("Pagador"), 130);
    campoEdit(pnlPagadorItau, "edtRazaoPagadorItau", "RAZAO_SOCIAL_PAGADOR", DS_Titulo_Modalidade, 300);
    campoEdit(pnlPagadorItau, "edtCnpjPagadorItau", "CNPJ_CPF_PAGADOR", DS_Titulo_Modalidade, 140);
    pnlPagadorItau->addSpace();
    t->newRow();
}

} // namespace finance
