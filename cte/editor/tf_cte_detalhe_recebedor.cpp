// The tab "Recebedor": the receiving party, its address and the carrier route.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

// The party controls fill the tab, and the route panel is aligned to its bottom edge. Its edits
// are bound to the same CTe row as the party's.
void TF_CteDetalhe::buildTabRecebedor()
{
    db::DataSource* row = F_Cte.DS_MainTable;
    // Must run first: it creates edtRecebedorEntidade and btnPesquisaRecebdor, which the next
    // lines dereference.
    buildParty(tbsRecebedor, Recebedor);
    edtRecebedorEntidade->onEnter = [this] { edtRecebedorEntidadeEnter(); };
    edtRecebedorEntidade->onExit = [this] { edtRecebedorEntidadeExit(); };
    edtRecebedorEntidade->onKeyDown = [this](int& key, ui::ShiftState) { edtRecebedorEntidadeKeyDown(key); };
    btnPesquisaRecebdor->onClick = [this] { btnPesquisaRecebdorClick(); };
    pnlRota = new ui::Panel(tbsRecebedor, QStringLiteral("pnlRota"));
    pnlRota->setAlign(ui::Align::Bottom);
    pnlRota->setBevelOuter(ui::Bevel::Lowered);
    pnlRota->setHeight(38);
    lblRota = label(pnlRota, "lblRota", "Rota");
    edtRota = dbEdit(pnlRota, "edtRota", row, "ID_ROTA_TRANSPORTADORA", 70);
    btnRota = new ui::SpeedButton(pnlRota, QStringLiteral("btnRota"), QStringLiteral("..."));
    btnRota->setHint(QStringLiteral("Pesquisar"));
    btnNovaRota = new ui::SpeedButton(pnlRota, QStringLiteral("btnNovaRota"), QStringLiteral("+"));
    btnNovaRota->setHint(QStringLiteral("Incluir Nova Rota"));
    txtRota = dbText(pnlRota, "txtRota", row, "DESCRICAO_ROTA", 330);
    lblDistanciaRota = label(pnlRota, "lblDistanciaRota", "Km");
    // Created with shownEdit, the helper buildParty uses for addresses that are shown only, unlike
    // the route key in edtRota.
    edtDistanciaRota = shownEdit(pnlRota, "edtDistanciaRota", row, "DISTANCIA_ROTA", 80);
    pnlRota->addSpace();
}

void TF_CteDetalhe::btnPesquisaRecebdorClick()
{
    // The form's SQL member receives the lookup's search statement before the search starts.
    SQL = partyField_[Recebedor]->entity().searchSql;
    partyField_[Recebedor]->search();
}

void TF_CteDetalhe::edtRecebedorEntidadeKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnPesquisaRecebdor); }

// Stores the code on entry; parteExit compares it with the code on leaving to decide whether the
// default route is searched again.
void TF_CteDetalhe::edtRecebedorEntidadeEnter() { codigoRecebedorOld = partyCode(Recebedor); }

void TF_CteDetalhe::edtRecebedorEntidadeExit() { parteExit(Recebedor); }

// Also called directly by parteExit once the receiver's data has been copied, so it must cope with
// being run without a click on the radio group.
void TF_CteDetalhe::rdgRecebedorEndTipoPropertiesChange() { tipoEnderecoChange(Recebedor); }

} // namespace cte
