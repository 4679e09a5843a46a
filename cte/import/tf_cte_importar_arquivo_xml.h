#pragma once
// TF_CteImportarArquivoXML ("Importar XML"): the user picks one authorised CTe file (cteProc of layout
// 3.00 or 4.00); the file passes its checks and is staged and reviewed through the review window, created
// for each import.
#include "cte/import/cte_importar_arquivo_xml_window.h"
#include "cte/import/cte_xml_checks.h"
#include "frame/bases/tf_single_form5.h"
#include <QStringList>

namespace ui {
class Edit;
class Label;
class SpeedButton;
} // namespace ui

namespace cte {

class TF_CteImportarArquivoXML : public frame::TF_Single_Form5, public CteImportarArquivoXMLWindow {
public:
    explicit TF_CteImportarArquivoXML(ui::Form* owner = nullptr);
    ui::Form& window() override { return *this; }

    ui::Label* Label1;
    ui::Edit* edtArquivoImportado;
    ui::SpeedButton* B_Arquivo;
    ui::SpeedButton* B_Importar;
    // The file dialog's filter.
    QString OpenDialogXMLFilter = QStringLiteral("xml|*.xml");

    QStringList v_XML;      // the lines of the chosen file
    ArquivoCTe XMLDocument; // the file as read and parsed
    xml::Node DocXMLCTe;    // its cteProc element
    double v_codigoViagemCTE = 0;
    double v_codigoPedidoCTE = 0;
    double v_codigoPedidoViagemCTE = 0;
    bool v_ImportadoViagem = false;
    bool v_importadoPedido = false;
    int v_FormaEmissaoCTe = 1; // 1 shows the review window; other values save without it
    bool v_Finalizado = false;

    void FormCreate() override;
    void B_SairClick() override;
    void B_ArquivoClick();
    void B_ImportarClick();
    // Binds the file's cteProc element and returns its versao (empty when absent).
    QString LeVersaoXML(const ArquivoCTe& arquivo);

private:
    // The company's CTe environment (identificacao_ambiente_cte; 0 without parameters).
    int ambienteEmpresa() const;
    // The 4.00 schema folder of the company's CTe component.
    QString pastaEsquemas() const;
};

} // namespace cte
