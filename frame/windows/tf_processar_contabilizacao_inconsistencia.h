#pragma once
#include "frame/bases/tf_single_form5.h"
#include "platform/report/document_output.h"
#include <memory>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace report {
class LabelItem;
class Report;
} // namespace report

namespace ui {
class GridView;
class SpeedButton;
} // namespace ui

namespace frame {

// "Inconsistências Contábeis": the accounting inconsistencies a failed posting recorded
// (talmo_fis.inconsistencia_contabilizacao), in a grid with their count and in a printable A4 report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(ui::Form* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Company and period printed in the report's header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    db::Query* Q_Inconsistencia;
    db::DataSource* DS_Inconsistencia;
    ui::SpeedButton* B_Imprime;
    ui::GridView* cxGrid1;
    std::unique_ptr<report::Report> Relatorio;
    report::LabelItem* lblEmpresa;
    report::LabelItem* lblPeriodo;
    report::LabelItem* lblSistema;
    // Where "&Imprime" prints (the default printer unless set).
    report::DocumentOutput::PrintOptions Impressao;

    void FormCreate() override;
    void FormShow() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();

private:
    void buildReport();
};

} // namespace frame
