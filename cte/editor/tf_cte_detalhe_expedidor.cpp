// The tab "Expedidor": the dispatcher and its address.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "platform/ui/speed_button.h"

namespace cte {

void TF_CteDetalhe::buildTabExpedidor()
{
    buildParty(tbsxpedidor, Expedidor);
    edtExpedidorEntidade->onEnter = [this] { edtExpedidorEntidadeEnter(); };
    edtExpedidorEntidade->onExit = [this] { edtExpedidorEntidadeExit(); };
    edtExpedidorEntidade->onKeyDown = [this](int& key, ui::ShiftState) { edtExpedidorEntidadeKeyDown(key); };
    btnPesquisaExpedidor->onClick = [this] { btnPesquisaExpedidorClick(); };
}

void TF_CteDetalhe::btnPesquisaExpedidorClick()
{
    // SQL is filled before the search starts, so it already holds this party's statement while the
    // search runs.
    SQL = partyField_[Expedidor]->entity().searchSql;
    partyField_[Expedidor]->search();
}

// The key is handed on by reference, so ApertaF3 can change the value the caller goes on with.
void TF_CteDetalhe::edtExpedidorEntidadeKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnPesquisaExpedidor); }

// The code is taken on entering, because by the time the input is left the row may already hold
// another one.
void TF_CteDetalhe::edtExpedidorEntidadeEnter() { codigoExpedidorOld = partyCode(Expedidor); }

void TF_CteDetalhe::edtExpedidorEntidadeExit() { parteExit(Expedidor); }

void TF_CteDetalhe::rdgExpedidorEndTipoPropertiesChange() { tipoEnderecoChange(Expedidor); }

} // namespace cte
