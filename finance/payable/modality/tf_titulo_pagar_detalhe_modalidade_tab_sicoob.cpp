// The SICOOB tab (bank 756): launch form, value, favoured party and account.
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

// There is no page control here: the slip and the bills blocks are placed directly on the tab,
// below the row of the two layout choices, so the order of these calls is the order on screen.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabSicoob()
{
    ui::TabSheet* t = TbSSicoob = criaAba("TbSSicoob", "SICOOB");
    criaFormaLancamento(t, "cbFormaLancSicoob");
    criaFavorecido(t, QStringLiteral("Sicoob"), "DBEdit156", "btnSicoobBancoFornecedor");
    // These are plain radio groups without a data source, unlike the bound groups of other tabs:
    // the choice between bar code and typed line is not written to the modality line by the
    // control itself.
    auto* rgSicoob = new ui::RadioGroup(t, QStringLiteral("RdGTipoLayoutSicoob"), QStringLiteral("Tipo"));
    rgSicoob->setItems({QStringLiteral("Código de Barras"), QStringLiteral("Linha Digitável")});
    rgSicoob->setColumns(2);
    auto* rgTributos = new ui::RadioGroup(t, QStringLiteral("RdGTipoLayoutTributosSicoob"), QStringLiteral("Tipo (Tributos)"));
    rgTributos->setItems({QStringLiteral("Código de Barras"), QStringLiteral("Linha Digitável")});
    rgTributos->setColumns(2);
    t->addSpace();
    t->newRow();
    criaBoleto(t, "TbSSicoob");
    criaContasTributos(t, 756);
}

} // namespace finance
