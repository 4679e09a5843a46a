#pragma once
// TF_ImprimeDocumento "Impressão de Documentos": a document template chosen by number, the panel of its
// parameters, and its preview or print as a report layout or as merged word-processor documents.
#include "edoc/api/impressao_documentos.h"
#include "edoc/printing/modelo_documento.h"
#include "frame/print/tf_print_form5.h"
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace frame {
class LookupField;
}
namespace ui {
class GroupBox;
class Label;
class MaskEdit;
class PlacedPanel;
class Timer;
} // namespace ui

namespace edoc {

class TF_ImprimeDocumento : public frame::TF_Print_Form5, public ImpressaoModeloDocumento {
public:
    explicit TF_ImprimeDocumento(ui::Form* owner = nullptr);
    ~TF_ImprimeDocumento() override;

    ui::Form* form() override { return this; }

    ui::MaskEdit* edtDocumento;
    ui::SpeedButton* btnDocumento;
    ui::Label* lblDocumento;
    ui::GroupBox* gbParametros;
    ui::PlacedPanel* pnlParametros = nullptr; // the rows of the current template's parameters
    db::Query* Q_Reports;                     // the template row
    db::DataSource* DS_Reports;
    db::Query* qryParametros; // its visible parameters, by ORDEM
    ui::Timer* tmrFoco;       // gives the new panel's first control the focus

    QString NovoDocumento;
    QString AntigoDocumento;
    QString DiretorioTemp; // the user's private temporary folder (empty when it cannot be had)
    // The merged documents of the current template, written in DiretorioTemp; removed by FechaEditores.
    QStringList DocumentosTexto;
    QString TemplateTexto; // the template file written beside them

    void FormCreate() override;
    void FormClose();
    // Both buttons: preview from "&Visualiza", print from "&Imprime".
    void B_VisualizaClick(ui::Component* Sender) override;

    void btnDocumentoClick();
    void edtDocumentoExit();
    void LimpaParametros();
    void MontaParametros();
    // The search SQL of the template's parameter of that name (empty when it has none).
    QString ComandoPesquisaParametro(const QString& nome);
    void PesquisaParametroClick(const QString& nome);
    void PesquisaListaValoresClick(const QString& nome);
    void DescricaoParametroExit(const QString& nome);

    void VisualizaRelatorio(double ID);
    void ImprimeRelatorio(double ID);
    void VisualizaDocumentoTexto(ui::Component* Sender, double ID);
    void ImprimeDocumentoTexto(ui::Component* Sender, double ID);
    // Removes the written template and merged documents; no office program is kept running.
    void FechaEditores();

    void ImprimeDocumentoSemTela(double ID, const db::Params& Params, ui::Component* Sender) override;
    void VisualizaDocumentoSemTela(double ID, const db::Params& Params, ui::Component* Sender) override;

    // The panel's value of a parameter (matched without regard to case); nullopt when the panel has none.
    std::optional<ValorParametro> valorParametro(const QString& nome) const;
    // Every list of values of the panel with its ORDEM.
    std::vector<ValorParametro> listasValores() const;
    ModeloDocumento& modelo() { return *modelo_; }

    // The parameter rows of the panel, in order.
    struct LinhaParametro {
        QString nome;
        QString tipo; // upper-cased: "CARACTER", "NUMÉRICO", "DATA", "LISTA DE VALORES"
        int ordem = 0;
        ui::Control* controle = nullptr;
        ui::Label* rotulo = nullptr;
        ui::SpeedButton* pesquisa = nullptr; // "psq" + NOME
        ui::Label* descricao = nullptr;      // "lblPsq" + NOME
    };
    const std::vector<LinhaParametro>& linhasParametros() const { return linhas_; }

private:
    void executa(bool imprimir, ui::Component* Sender);
    void preenche(const db::Params& Params);
    const LinhaParametro* linha(const QString& nome) const;
    // Prepares the data components and the panel's values for a route.
    void preparaFonteDados(const QString& tipo, double ID);

    frame::LookupField* documento_;
    std::unique_ptr<ModeloDocumento> modelo_;
    std::vector<LinhaParametro> linhas_;
    int alturaBase_ = 145;
};

} // namespace edoc
