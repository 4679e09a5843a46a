#pragma once
#include "frame/bases/tf_consult_form5.h"

namespace db {
class Query;
}
namespace report {
class Report;
}
namespace ui {
class ComboBox;
class Edit;
class Label;
} // namespace ui

namespace frame {

class TF_Print_Form5;

// The small export dialog: a path and a format ("Excel" or "PDF"); "&Salvar" writes the rows as a
// spreadsheet or the report as a PDF file.
class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
    explicit TF_RelatorioExportar(ui::Form* owner = nullptr);

    ui::Label* Label1 = nullptr; // "Caminho"
    ui::Edit* caminho = nullptr;
    ui::SpeedButton* b_arquivo = nullptr;
    ui::Label* Label2 = nullptr; // "Formato"
    ui::ComboBox* cxComboFormaExportar = nullptr;

    db::Query* Q_Registro = nullptr;       // the rows to export
    report::Report* ppRelatorio = nullptr; // the report to export as PDF
    int NumeroTotalColunas = 0;            // given by the caller; not used here

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_LocalizaClick() override;
    void b_arquivoClick();
};

extern TF_RelatorioExportar* F_RelatorioExportar;

} // namespace frame
