// The tab "Transporte": vehicles, drivers and CIOT, toll vouchers, sub-contracting expenses and the
// freight payments.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include <tuple>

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
    tbsVeiculo = page(pcTransporteGeral, "tbsVeiculo", "Veículo");
    tbsMotorista = page(pcTransporteGeral, "tbsMotorista", "Motorista");

    const auto grid = [](ui::Control* parent, const char* name, db::DataSource* source,
                         std::initializer_list<std::tuple<const char*, const char*, int>> columns) {
        auto* g = new ui::GridView(parent, QLatin1String(name));
        g->setAlign(ui::Align::Client);
        g->setDataSource(source);
        g->setEditing(false);
        for (const auto& [f, caption, width] : columns)
            g->addColumn(QLatin1String(f), QString::fromUtf8(caption))->setWidth(width);
        return g;
    };
    lblMaximoVeiculos = label(tbsVeiculo, "lblMaximoVeiculos", "* Permitido no Máximo 4 Veículos");
    tbsVeiculo->newRow();
    grdVeiculo = grid(tbsVeiculo, "grdVeiculo", DS_CteVeiculo,
                      {{"CODIGO_EQUIPAMENTO", "Código", 70},
                       {"UF", "UF", 40},
                       {"PLACA_VEICULO", "Placa", 90},
                       {"RENAVAM", "RENAVAM", 110},
                       {"TARA_KG", "Tara (KG)", 90},
                       {"CAPACIDADE_KG", "Capacidade (KG)", 120},
                       {"CAPACIDADE_M3", "Capacidade (M3)", 120}});
    grdMotorista =
        grid(tbsMotorista, "grdMotorista", DS_CteMotorista, {{"CPF", "CPF", 130}, {"NOME", "Nome Motorista", 400}});
    setupVehiclesAndDrivers();
}

void TF_CteDetalhe::Q_PagamentoFreteBeforeOpen(db::Dataset& DataSet)
{
    static_cast<db::Query&>(DataSet).paramByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
}

} // namespace cte
