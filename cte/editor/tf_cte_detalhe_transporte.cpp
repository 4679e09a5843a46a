// The tab "Transporte": vehicles, drivers and CIOT, toll vouchers, sub-contracting expenses and the
// freight payments.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "platform/db/query.h"

namespace cte {

using namespace editor_detail;

void TF_CteDetalhe::buildTabTransporte()
{
    pcTransporte = pages(tbsTransporte, "pcTransporte");
    tbsTransporteGeral = page(pcTransporte, "tbsTransporteGeral", "Geral");
    tbsValePedagio = page(pcTransporte, "tbsValePedagio", "Vale Pedagio");
    tbsDespesaSubContratacao = page(pcTransporte, "tbsDespesaSubContratacao", "Despesas com Sub-Contratação");
    TBS_PagamentoFrete = page(pcTransporte, "TBS_PagamentoFrete", "Pagamento de Frete");
    pcTransporteGeral = pages(tbsTransporteGeral, "pcTransporteGeral");
    tbsVeiculo = page(pcTransporteGeral, "tbsVeiculo", "Veículo");
    tbsMotorista = page(pcTransporteGeral, "tbsMotorista", "Motorista");
    setupVehiclesAndDrivers();
}

void TF_CteDetalhe::Q_PagamentoFreteBeforeOpen(db::Dataset& DataSet)
{
    static_cast<db::Query&>(DataSet).paramByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
}

} // namespace cte
