#pragma once
// A small designer of stored reports: the bands and their items in a tree, a property panel (positions and
// sizes in millimetres, texts, data pipeline and field, font, alignment, display format, band height and data
// pipeline), a preview of the first page on the pipelines' current rows, and the definition saved to and
// loaded from a file. No scripting.
#include "platform/report/report_item.h"
#include "platform/ui/form.h"
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;

namespace report {
class Band;
class PreviewWidget;
class Report;
} // namespace report

namespace ui {

class Button;
class ComboBox;

class ReportDesigner : public Form {
public:
    // pipelines: the names a layout's items and bands may take their rows from (resolve finds them).
    ReportDesigner(Form* owner, std::unique_ptr<report::Report> report, report::DatasetResolver resolve,
                   QStringList pipelines);
    ~ReportDesigner() override;

    report::Report& report() const { return *report_; }
    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    // Runs for "Yes" of the closing question; a failure keeps the designer open.
    std::function<void(report::Report&)> onSave;

    Button* btnNovaBanda;
    ComboBox* cbxTipoBanda;
    Button* btnNovoItem;
    ComboBox* cbxTipoItem;
    Button* btnExcluir;
    Button* btnAbrirArquivo;
    Button* btnSalvarArquivo;
    QTreeWidget* arvore = nullptr;
    // properties
    QLineEdit* edtNome = nullptr;
    QDoubleSpinBox* edtEsquerda = nullptr;
    QDoubleSpinBox* edtTopo = nullptr;
    QDoubleSpinBox* edtLargura = nullptr;
    QDoubleSpinBox* edtAltura = nullptr;
    QPlainTextEdit* edtTexto = nullptr;
    QComboBox* cbxPipeline = nullptr;
    QComboBox* cbxCampo = nullptr;
    QComboBox* cbxFonte = nullptr;
    QSpinBox* edtTamanhoFonte = nullptr;
    QCheckBox* chkNegrito = nullptr;
    QComboBox* cbxAlinhamento = nullptr;
    QLineEdit* edtFormato = nullptr;
    QDoubleSpinBox* edtAlturaBanda = nullptr;
    QComboBox* cbxPipelineBanda = nullptr;
    QLabel* lblSituacao = nullptr;
    report::PreviewWidget* preview = nullptr;

    // What is selected in the tree.
    report::Band* bandaSelecionada() const;
    report::ReportItem* itemSelecionado() const;
    void seleciona(report::Band* band);
    void seleciona(report::ReportItem* item);
    // Commands of the buttons.
    report::Band& novaBanda(const QString& tipo); // "title", "pageHeader", "columnHeader", "detail", "summary", "pageFooter"
    report::ReportItem& novoItem(const QString& tipo); // a stored kind, into the selected band
    void exclui();
    void salvaArquivo(const QString& arquivo);
    void abreArquivo(const QString& arquivo);
    // The property panel's values into the selected item or band.
    void aplicaPropriedades();
    // The preview of the first page again.
    void atualizaPreview();

private:
    void montaArvore();
    void mostraPropriedades();
    void camposDoPipeline();
    QString nomeNovo(const QString& tipo) const;
    void closeQuery(bool& canClose);

    std::unique_ptr<report::Report> report_;
    report::DatasetResolver resolve_;
    QStringList pipelines_;
    bool modified_ = false;
    int mostrando_ = 0; // the panel is being filled from the selection
};

} // namespace ui
