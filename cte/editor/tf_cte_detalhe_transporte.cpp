// The tab "Transporte": vehicles, drivers and CIOT, toll vouchers, sub-contracting expenses and the
// freight payments.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

void TF_CteDetalhe::buildTabTransporte()
{
    pcTransporte = pages(tbsTransporte, "pcTransporte");
    tbsTransporteGeral = page(pcTransporte, "tbsTransporteGeral", "Geral");
    tbsValePedagio = page(pcTransporte, "tbsValePedagio", "Vale Pedagio");
    tbsDespesaSubContratacao = page(pcTransporte, "tbsDespesaSubContratacao", "Despesas com Sub-Contratação");
    TBS_PagamentoFrete = page(pcTransporte, "TBS_PagamentoFrete", "Pagamento de Frete");

    // CIOT: digits only; the CNPJ takes the emitter's when the registration is left filled (its field's mask
    // limits it to the 14 digits).
    db::DataSource* row = F_Cte.DS_MainTable;
    pnlCIOT = new ui::Panel(tbsTransporteGeral, QStringLiteral("pnlCIOT"));
    pnlCIOT->setAlign(ui::Align::Top);
    pnlCIOT->setBevelOuter(ui::Bevel::None);
    label(pnlCIOT, "lblCIOT", "Registro CIOT");
    dbeCIOT = dbEdit(pnlCIOT, "dbeCIOT", row, "REGISTRO_CIOT", 110);
    dbeCIOT->setMaxLength(12);
    label(pnlCIOT, "lblCNPJResponsavelCIOT", "CNPJ Responsável CIOT");
    dbeCNPJResponsavelCIOT = dbEdit(pnlCIOT, "dbeCNPJResponsavelCIOT", row, "CNPJ_RESPONSAVEL_CIOT", 140);
    for (ui::DBEdit* e : {dbeCIOT, dbeCNPJResponsavelCIOT})
        e->onKeyPress = [](QChar& key) { dbeCIOTKeyPress(key); };
    dbeCIOT->onExit = [this] { dbeCIOTExit(); };
    pnlCIOT->addSpace();

    pcTransporteGeral = pages(tbsTransporteGeral, "pcTransporteGeral");
    // the vehicle and driver pages, their lists and dialogs
    setupVehiclesAndDrivers();
}

void TF_CteDetalhe::Q_PagamentoFreteBeforeOpen(db::Dataset& DataSet)
{
    static_cast<db::Query&>(DataSet).paramByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
}

} // namespace cte
