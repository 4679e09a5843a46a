#pragma once
// TF_eDocImpressaoDocumentos "Impressão de Documentos": the papers of the CTe of selection list 16, previewed
// or printed: the service-provision contract and the declarations made from document templates, the freight
// letters and the trip fuel report (these two through the manager that opened the dialog).
#include "edoc/api/impressao_documentos.h"
#include "edoc/printing/modelo_documento.h"
#include "frame/print/tf_print_form5.h"
#include "platform/report/document_output.h"
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Dataset;
class Query;
} // namespace db
namespace ui {
class CheckBox;
}

namespace edoc {

class TF_eDocImpressaoDocumentos : public frame::TF_Print_Form5, public DialogoImpressaoDocumentos {
public:
    TF_eDocImpressaoDocumentos(ui::Form* owner, ImpressorViagem* gerenciador);
    ~TF_eDocImpressaoDocumentos() override;

    ui::Form* form() override { return this; }

    ui::CheckBox* chkContrato;
    ui::CheckBox* chkDeclaracao;
    ui::CheckBox* chkCartaFrete;
    ui::CheckBox* chkAbastecimento;
    // One row per paper of the CTe of list 16, by ID_CTE and TIPO ("CO" contract, "DE" declaration, "CA"
    // freight letter, "AB" fuel report).
    db::Query* ppQ_Reports;
    db::DataSource* ppDS_Reports;

    QString DiretorioTemp; // the user's private temporary folder (empty when it cannot be had)
    // The word processor that prints merged documents and converts old formats: "LIBREOFFICE" or "NENHUM"
    // (merging and previewing ODT and DOCX need none).
    QString Software;
    // The merged documents of this run, in DiretorioTemp; removed after a print and when the dialog goes.
    QStringList DocumentosTexto;
    int cont = 0; // template rows handled in this run
    // The layout route's printing: the printer name is the one chosen in the printer set-up at each print.
    report::DocumentOutput::PrintOptions Impressao;

    ImpressorViagem* gerenciador() const { return gerenciador_; }

    void FormCreate() override;
    void FormShow();
    // Both buttons: a preview from "&Visualiza", a print from "&Imprime".
    void B_VisualizaClick(ui::Component* Sender) override;

    // A data query of the current template ("RBspd_" + NOME) by name; null when absent.
    db::Dataset* componenteModelo(const QString& nome) const;
    // The report of the layout template being printed (null between rows).
    report::Report* CurrentReport() const;

private:
    void rotaLayout(bool imprimir);
    void rotaEscritorio(bool imprimir);
    void fechaDocumentos();

    ImpressorViagem* gerenciador_;
    std::unique_ptr<ModeloDocumento> modelo_;
};

} // namespace edoc
