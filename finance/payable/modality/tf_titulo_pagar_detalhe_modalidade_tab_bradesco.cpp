// The Bradesco tab (bank 237 (PagFor)): launch form, value, favoured party and account, slip entry.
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

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBradesco()
{
    ui::TabSheet* t = TabBradesco = criaAba("TabBradesco", "Bradesco");
    criaFormaLancamento(t, "cbFormaLancPagFor");
    DBEdit19 = criaFavorecido(t, QStringLiteral("PagFor"), "DBEdit19", "SpeedButton29");
    criaBoleto(t, "TabBradesco");
    rotuloCampo(t, "lblBancoTransferenciaPagFor", QStringLiteral("Banco (Transferência)"), 130);
    campoEdit(t, "edtBancoTransferenciaPagFor", "CODIGO_BANCO_FORNECEDOR", DS_Titulo_Modalidade, 60);
    auto* b8 = new ui::SpeedButton(t, QStringLiteral("SpeedButton8"), QStringLiteral("..."));
    b8->setWidth(24);
    b8->setHint(QStringLiteral("Operação ainda não disponível"));
    t->addSpace();
    t->newRow();
}

} // namespace finance
