// The toll vouchers of the CTe ("Vale Pedagio" of "Transporte"): the list's statements, defaults and
// checks, its buttons, popup and grid.
#include "cte/editor/detail_list.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_cte_detalhe_vale_pedagio.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace detail_lists;

// Sets up the toll voucher list of a CTe: its write statements, dataset events, buttons, grid and
// popup. Buttons and popup items both end in the actions of valesPedagio, whose callbacks hand
// Q_CteValePedagio to the dialog F_CteDetalheValePedagio. A new row gets its CTe and its own key
// in the after-insert event, and the before-post event stops a row with a required field missing.
// The grid is created before the list is attached to it, and the popup items are rewired only
// after attachGrid has returned the popup.
void TF_CteDetalhe::setUpTollList()
{
    UPD_CteValePedagio = add(new db::UpdateSql(QStringLiteral("UPD_CteValePedagio")));
    writeStatements(*UPD_CteValePedagio, QStringLiteral("TALMO_FIS.CTE_VALE_PEDAGIO"),
                    {QStringLiteral("ID_CTE_VALE_PEDAGIO"), QStringLiteral("ID_CTE"), QStringLiteral("CNPJ_FORNECEDOR"),
                     QStringLiteral("NUMERO_COMPROVANTE"), QStringLiteral("CNPJ_PAGAMENTO"),
                     QStringLiteral("VALOR_VALE_PEDAGIO"), QStringLiteral("TIPO"),
                     QStringLiteral("COMBINACAO_VEICULAR")});
    Q_CteValePedagio->updateObject = UPD_CteValePedagio;
    Q_CteValePedagio->afterInsert = [this](db::Dataset& ds) { Q_CteValePedagioAfterInsert(ds); };
    Q_CteValePedagio->beforePost = [this](db::Dataset& ds) { Q_CteValePedagioBeforePost(ds); };
    // Masks and formats are set on the dataset's fields at each opening, so they hold again after
    // the list is closed and reopened for another CTe.
    Q_CteValePedagio->afterOpen = [this](db::Dataset& ds) {
        for (const char* f : {"CNPJ_FORNECEDOR", "CNPJ_PAGAMENTO"})
            ds.fieldByName(QLatin1String(f)).editMask = F_Cte.MASK_CNPJ;
        ds.fieldByName(QStringLiteral("VALOR_VALE_PEDAGIO")).displayFormat = QStringLiteral("#,0.00");
    };

    pnlBotoesValePedagio = buttonBar(tbsValePedagio, "pnlBotoesValePedagio");
    btnInserirValePedagio = listButton(pnlBotoesValePedagio, "btnInserirValePedagio", "Inserir");
    btnAlterarValePedagio = listButton(pnlBotoesValePedagio, "btnAlterarValePedagio", "Alterar");
    btnExcluirValePedagio = listButton(pnlBotoesValePedagio, "btnExcluirValePedagio", "Excluir");
    pnlBotoesValePedagio->addSpace();
    grdValePedagio = listGrid(tbsValePedagio, "grdValePedagio", DS_CteValePedagio,
                              {{"CNPJ_FORNECEDOR", "CNPJ Fornecedor", 160},
                               {"NUMERO_COMPROVANTE", "Número Comprovante", 160},
                               {"CNPJ_PAGAMENTO", "CNPJ Responsável pelo Pagamento", 220},
                               {"VALOR_VALE_PEDAGIO", "Valor Vale Pedágio", 130}});
    grdValePedagio->columnByField(QStringLiteral("VALOR_VALE_PEDAGIO"))->setAlign(ui::TextAlign::Right);

    valesPedagio = new DetailList(*this, {btnInserirValePedagio, btnAlterarValePedagio, btnExcluirValePedagio},
                                  DetailList::Insert);
    valesPedagio->onInsert = [this] { F_CteDetalheValePedagio->NovoRegistro(Q_CteValePedagio); };
    // Altering and deleting need a current row, so on an empty list both do nothing; inserting has
    // no such condition.
    valesPedagio->onAlter = [this] {
        if (!Q_CteValePedagio->isEmpty())
            F_CteDetalheValePedagio->AlteraRegistro(Q_CteValePedagio);
    };
    valesPedagio->onDelete = [this] {
        if (!Q_CteValePedagio->isEmpty())
            F_CteDetalheValePedagio->ExcluiRegistro(Q_CteValePedagio, true, ui::mrNo);
    };
    // Returns the popup whose items are taken by position below: 0 inserts, 1 alters, 2 deletes. A
    // changed item order would bind the wrong action, and at() throws if an item is missing.
    ppValePedagio = valesPedagio->attachGrid(grdValePedagio, QStringLiteral("ppValePedagio"));
    // the popup's items under their own handlers, which run the list's actions
    const std::vector<ui::MenuItem*>& items = ppValePedagio->items();
    items.at(0)->onClick = [this] { ppValePedagioInserirClick(); };
    items.at(1)->onClick = [this] { ppValePedagioAlterarClick(); };
    items.at(2)->onClick = [this] { ppValePedagioExcluirClick(); };
}

// The click handlers and the popup handlers below form one chain: a popup item calls the button's
// handler, which calls the list. A change to an action therefore belongs in the list's callbacks,
// where both routes meet.
void TF_CteDetalhe::btnInserirValePedagioClick() { valesPedagio->insert(); }

void TF_CteDetalhe::btnAlterarValePedagioClick() { valesPedagio->alter(); }

void TF_CteDetalhe::btnExcluirValePedagioClick() { valesPedagio->remove(); }

void TF_CteDetalhe::ppValePedagioInserirClick() { btnInserirValePedagioClick(); }

void TF_CteDetalhe::ppValePedagioAlterarClick() { btnAlterarValePedagioClick(); }

void TF_CteDetalhe::ppValePedagioExcluirClick() { btnExcluirValePedagioClick(); }

void TF_CteDetalhe::Q_CteValePedagioAfterInsert(db::Dataset& DataSet)
{
    // Links the voucher to the CTe shown in the form; the dialog has no part in this, as the value
    // is set as soon as the row is begun.
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    // The key comes from the sequence at insert time, not at post time, so a cancelled row uses up
    // a number and leaves a gap.
    DataSet.fieldByName(QStringLiteral("ID_CTE_VALE_PEDAGIO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_vale_pedagio"))));
}

void TF_CteDetalhe::Q_CteValePedagioBeforePost(db::Dataset& DataSet)
{
    // Only null counts as missing, so an amount of 0 passes. The loop stops at the first null
    // field, so the user sees one message however many fields are missing.
    for (const char* f : {"CNPJ_FORNECEDOR", "NUMERO_COMPROVANTE", "CNPJ_PAGAMENTO", "VALOR_VALE_PEDAGIO"}) {
        if (DataSet.fieldByName(QLatin1String(f)).isNull()) {
            ui::messageDlg(QStringLiteral("Todos os campos são de preenchimento obrigatório"), ui::mtError, ui::mbOK);
            // Leaves the event after the message so that the row is not posted and stays open for
            // correction.
            ui::abort();
        }
    }
}

} // namespace cte
