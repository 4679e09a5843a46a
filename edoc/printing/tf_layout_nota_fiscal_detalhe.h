#pragma once
// TF_LayoutNotaFiscalDetalhe "Detalhes Layout Nota Fiscal": one layout's description and, through the report
// designer, its stored report on the invoice and item queries the managers print with.
#include "frame/bases/tf_detail_grid5.h"
#include <memory>

namespace db {
class Dataset;
class DataSource;
class Query;
} // namespace db
namespace report {
class Report;
}
namespace ui {
class Button;
class DBEdit;
class GroupBox;
class ReportDesigner;
} // namespace ui

namespace edoc {

class TF_LayoutNotaFiscal;

class TF_LayoutNotaFiscalDetalhe : public frame::TF_DetailGrid5 {
public:
    explicit TF_LayoutNotaFiscalDetalhe(TF_LayoutNotaFiscal& registro);
    ~TF_LayoutNotaFiscalDetalhe() override;

    TF_LayoutNotaFiscal& F_LayoutNotaFiscal;
    ui::DBEdit* DBEditCodigo;
    ui::DBEdit* DBEditDescricao;
    ui::GroupBox* gbLayout;
    ui::Button* B_AbrirArquivo;
    // The invoice, its items and the VAT withholding receipt; named as the layouts name their pipelines.
    db::Query* Q_NotaFiscal;
    db::Query* Q_ItemNota;
    db::Query* Q_Imprime_Comprovante_Retencao;
    db::DataSource* DS_NotaFiscal;
    db::DataSource* DS_ItemNota;
    db::DataSource* DS_Imprime_Comprovante_Retencao;
    // The layout row by its description.
    db::Query* ppQ_Reports;
    std::unique_ptr<report::Report> CurrentReport;
    // The designer while it is shown.
    ui::ReportDesigner* RB_Designer = nullptr;
    // The invoice the designer previews (0: the last one issued).
    qint64 notaExemplo = 0;

    void B_AbrirArquivoClick();
    void DesignReport();
    void LoadReport();
    void NewReport();
    void AtualizaQuerysReport();
    void DestroiFonteDados();
    // The designer's save: the definition into LAYOUT of the row with that description, committed alone.
    void GravaLayout(const report::Report& r);
    // The invoice queries by the pipeline names a layout gives them; null for another name.
    db::Dataset* pipeline(const QString& nome) const;
};

} // namespace edoc
