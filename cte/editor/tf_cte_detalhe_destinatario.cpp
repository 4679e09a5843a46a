// The tab "Destinatário": the recipient and its delivery place.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

// Builds the recipient's pages and connects its entity field to the routines shared by the
// parties. The handlers add little of their own: they pass the index Destinatario to the shared
// code, so a change there reaches the other parties too.
void TF_CteDetalhe::buildTabDestinatario()
{
    pcDestinatario = pages(tbsDestinatario, "pcDestinatario");
    tbsDadosDestinatario = page(pcDestinatario, "tbsDadosDestinatario", "Destinatário");
    // Comes before the event hookups, which dereference the recipient's edit and search button.
    buildParty(tbsDadosDestinatario, Destinatario);
    edtDestinatarioEntidade->onEnter = [this] { edtDestinatarioEntidadeEnter(); };
    edtDestinatarioEntidade->onExit = [this] { edtDestinatarioEntidadeExit(); };
    edtDestinatarioEntidade->onKeyDown = [this](int& key, ui::ShiftState) { edtDestinatarioEntidadeKeyDown(key); };
    btnPesquisaDestinatarioEntidade->onClick = [this] { btnPesquisaDestinatarioEntidadeClick(); };
    tbsLocalEntregaDestinatario =
        page(pcDestinatario, "tbsLocalEntregaDestinatario", "Local Entrega Diferente Endereço Destinatário");
    buildPickupPlace();
}

void TF_CteDetalhe::btnPesquisaDestinatarioEntidadeClick()
{
    // Leaves the recipient's search statement in the editor's shared SQL member before the search
    // starts.
    SQL = partyField_[Destinatario]->entity().searchSql;
    partyField_[Destinatario]->search();
}

void TF_CteDetalhe::edtDestinatarioEntidadeKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnPesquisaDestinatarioEntidade); }

// Remembers the code on entry, before the user can change it; the exit handler runs with that old
// value still at hand.
void TF_CteDetalhe::edtDestinatarioEntidadeEnter() { codigoDestinatarioOld = partyCode(Destinatario); }

void TF_CteDetalhe::edtDestinatarioEntidadeExit() { parteExit(Destinatario); }

void TF_CteDetalhe::rdgDestinatarioEndTipoPropertiesChange() { tipoEnderecoChange(Destinatario); }

} // namespace cte
