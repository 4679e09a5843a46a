#pragma once
#include "frame/print/form_impressao.h"

namespace db {
class Query;
}
namespace report {
class Report;
}

namespace frame {

// Base of the print dialogs of the 5 family: the common print dialog plus the report preview, PDF export
// and spreadsheet export (.xlsx written directly, opened with the desktop's opener).
class TF_Print_Form5 : public FormImpressao {
public:
    explicit TF_Print_Form5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Print_Form5"));

    ui::SpeedButton* B_Exportar = nullptr; // hidden
    ui::SpeedButton* B_Envia = nullptr;    // hidden

    // For children; the base does not read them.
    db::Query* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    void ToolButton6Click(ui::Component* Sender);

    // Shows the report in the viewer.
    void Preview(ui::Component* Sender, report::Report& Report);
    // Writes the report as a PDF file (asking before replacing one).
    void exportar_pdf(report::Report& ppRelatorio, const QString& caminho);
    // The rows as a spreadsheet, each value a number or a date when its text reads as one (asking before
    // replacing a file); NumeroTotalColunas 0 takes every column.
    void exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The rows as a spreadsheet, typed by their fields; offers to open it.
    void exportar_excel2(db::Query& Q_Registro, const QString& caminho);
    // The export dialog for the rows and the report.
    void exportar_relatorio(db::Query& Q_Registro, report::Report& ppRelatorio, int NumeroTotalColunas);
    // Opens a spreadsheet file for the user.
    void AbrePlanilha(const QString& Arquivo);

private:
    static bool confirmOverwrite(const QString& caminho);
};

// The print dialog the export dialog runs its exports with.
extern TF_Print_Form5* F_Print_Form5;

} // namespace frame
