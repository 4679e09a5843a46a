// The cargo quantities of the CTe ("Carga" of "Ct-e Normal"): the list's statements, defaults and checks,
// its buttons and grid, and the cargo and complement dialogs' life.
#include "cte/editor/detail_list.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_carga.h"
#include "cte/editor/dialogs/tf_cte_detalhe_complemento.h"
#include "cte/editor/dialogs/tf_cte_detalhe_servico.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_cte_detalhe_vale_pedagio.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <utility>

namespace cte {

using namespace detail_lists;

// Binds the cargo list of the CTe to its storage, its grid and its dialog. setUpCargoList wires
// the query's insert and post handlers and gives the three buttons to one DetailList, whose
// callbacks open F_CteDetalheCarga on the same query. A new row gets its keys in the insert
// handler, and a post goes through the checks, which end by deriving the unit's name from its code
// through nomeUnidadeMedida. The dialogs must exist before a list action runs, not before the list
// is set up.
QString TF_CteDetalhe::nomeUnidadeMedida(const QString& codigo)
{
    // The position in this list is the unit's code, so the order must stay: "00" is M3, "01" KG,
    // "02" TON and "05" MMBTU.
    static const QStringList nomes{QStringLiteral("M3"),      QStringLiteral("KG"),     QStringLiteral("TON"),
                                   QStringLiteral("UNIDADE"), QStringLiteral("LITROS"), QStringLiteral("MMBTU")};
    // The index is padded to two digits before comparing, so 1 matches "01" but not "1".
    for (int i = 0; i < nomes.size(); ++i)
        if (codigo == QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')))
            return nomes[i];
    // An unknown code gives an empty name, which the post handler takes as a sign to leave
    // TIPO_MEDIDA alone.
    return {};
}

void TF_CteDetalhe::setUpCargoList()
{
    UPD_CteCarga = add(new db::UpdateSql(QStringLiteral("UPD_CteCarga")));
    // Columns to be stored. DESCRICAO_UNIDADE_MEDIDA, which the grid shows, is not among them,
    // while TIPO_MEDIDA is stored without being shown.
    writeStatements(*UPD_CteCarga, QStringLiteral("TALMO_FIS.CTE_CARGA"),
                    {QStringLiteral("ID_CTE_CARGA"), QStringLiteral("ID_CTE"), QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                     QStringLiteral("QUANTIDADE"), QStringLiteral("TIPO_MEDIDA")});
    Q_CteCarga->updateObject = UPD_CteCarga;
    Q_CteCarga->afterInsert = [this](db::Dataset& ds) { Q_CteCargaAfterInsert(ds); };
    Q_CteCarga->beforePost = [this](db::Dataset& ds) { Q_CteCargaBeforePost(ds); };

    pnlBotoesCarga = buttonBar(tbsCarga, "pnlBotoesCarga");
    btnInserirCarga = listButton(pnlBotoesCarga, "btnInserirCarga", "Inserir");
    btnAlterarCarga = listButton(pnlBotoesCarga, "btnAlterarCarga", "Alterar");
    btnExcluirCarga = listButton(pnlBotoesCarga, "btnExcluirCarga", "Excluir");
    pnlBotoesCarga->addSpace();
    grdCarga = listGrid(tbsCarga, "grdCarga", DS_CteCarga,
                        {{"CODIGO_UNIDADE_MEDIDA", "Unidade Medida", 110},
                         {"DESCRICAO_UNIDADE_MEDIDA", "Tipo da Unidade", 160},
                         {"QUANTIDADE", "Quantidade", 130}});
    grdCarga->columnByField(QStringLiteral("QUANTIDADE"))->setAlign(ui::TextAlign::Right);

    cargas = new DetailList(*this, {btnInserirCarga, btnAlterarCarga, btnExcluirCarga},
                            DetailList::Insert | DetailList::Alter | DetailList::Delete);
    // The dialog pointer is read when the callback runs, not here, so createCargoDialogs may be
    // called after this method.
    cargas->onInsert = [this] { F_CteDetalheCarga->NovoRegistro(Q_CteCarga); };
    cargas->onAlter = [this] {
        // An empty list has no current row to alter; the delete callback below has the same guard.
        if (!Q_CteCarga->isEmpty())
            F_CteDetalheCarga->AlteraRegistro(Q_CteCarga);
    };
    cargas->onDelete = [this] {
        if (!Q_CteCarga->isEmpty())
            F_CteDetalheCarga->ExcluiRegistro(Q_CteCarga, true, ui::mrNo);
    };
    ppCarga = cargas->attachGrid(grdCarga, QStringLiteral("ppCarga"));
}

void TF_CteDetalhe::btnInserirCargaClick() { cargas->insert(); }

void TF_CteDetalhe::btnAlterarCargaClick() { cargas->alter(); }

void TF_CteDetalhe::btnExcluirCargaClick() { cargas->remove(); }

// Ties the new row to the CTe on the editor's main row and gives it its own key at once, before
// the user fills in the rest.
void TF_CteDetalhe::Q_CteCargaAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    DataSet.fieldByName(QStringLiteral("ID_CTE_CARGA"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_carga"))));
}

// Stops at the first missing or wrong value with a message. The steps rely on ui::abort not
// returning: after it neither the next check nor the post may run.
void TF_CteDetalhe::Q_CteCargaBeforePost(db::Dataset& DataSet)
{
    const QString codigo = DataSet.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString().trimmed();
    if (codigo.isEmpty()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: É necessário informar a unidade de medida!"), ui::mtInformation,
                       ui::mbOK);
        ui::abort();
    }
    const db::Field& quantidade = DataSet.fieldByName(QStringLiteral("QUANTIDADE"));
    // Negative values are tested first to get their own message: -5 is refused here, while null
    // and 0 fall to the next check.
    if (!quantidade.isNull() && quantidade.asDecimal() < db::Decimal()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: A quantidade não pode ser negativa!"), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    if (quantidade.isNull() || !(quantidade.asDecimal() > db::Decimal())) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: É necessário informar a quantidade!"), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    // The name is derived at each post, so changing the code from "01" to "02" also changes
    // TIPO_MEDIDA from KG to TON.
    const QString nome = nomeUnidadeMedida(codigo);
    if (!nome.isEmpty())
        DataSet.fieldByName(QStringLiteral("TIPO_MEDIDA")).setAsString(nome);
}

// ---- the dialogs of this work, created and freed with the editor

void TF_CteDetalhe::createCargoDialogs()
{
    F_CteDetalheCarga = ui::createForm<TF_CteDetalheCarga>(*this);
    F_CteDetalheComplemento = ui::createForm<TF_CteDetalheComplemento>(*this);
}

void TF_CteDetalhe::createServiceAndTollDialogs()
{
    F_CteDetalheServico = ui::createForm<TF_CteDetalheServico>(*this);
    F_CteDetalheValePedagio = ui::createForm<TF_CteDetalheValePedagio>(*this);
}

} // namespace cte
