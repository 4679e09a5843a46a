// The Santander tab (bank 33): launch form, value, favoured party and account, slip entry.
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

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabSantander()
{
    ui::TabSheet* t = TabSantander = criaAba("TabSantander", "Santander");
    criaFormaLancamento(t, "cbFormaLancSantander");
    criaFavorecido(t, QStringLiteral("Santander"), "dbtCodBancoFornSantander", "psqBancoSantander1");
    criaBoleto(t, "TabSantander");
    criaContasTributos(t, 33);
}

} // namespace finance
