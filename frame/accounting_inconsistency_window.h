#pragma once
#include "platform/report/document_output.h"
#include "platform/ui/form.h"
#include <memory>

namespace db {
class DataSource;
class Query;
}

namespace report {
class LabelItem;
class Report;
}

namespace ui {
class GridView;
class SpeedButton;
class ToolBar;
}

namespace frame {

// "Inconsistências Contábeis": the accounting inconsistencies a failed posting recorded
// (talmo_fis.inconsistencia_contabilizacao), in a grid with their count and in a printable A4 report.
class TF_ProcessarContabilizacaoInconsistencia : public ui::Form {
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(ui::Form* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Company and period printed in the report's header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    db::Query* Q_Inconsistencia;
    db::DataSource* DS_Inconsistencia;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Sair;
    ui::GridView* cxGrid1;
    std::unique_ptr<report::Report> Relatorio;
    report::LabelItem* lblEmpresa;
    report::LabelItem* lblPeriodo;
    report::LabelItem* lblSistema;
    // Where "&Imprime" prints (the default printer unless set).
    report::DocumentOutput::PrintOptions Impressao;

    void FormCreate();
    void FormShow();
    void B_ImprimeClick();
    void B_SairClick();
    void RelatorioBeforePrint();

private:
    void criaRelatorio();
};

} // namespace frame
