#pragma once
#include "platform/report/report.h"

namespace report {
class ImageItem;
class LabelItem;
class ShapeItem;
class SystemVariableItem;
} // namespace report
namespace ui {
class GridColumn;
}

namespace frame {

// The common page of the listing reports: A4 portrait, a page header with the company logo, the title
// and a line, a page footer with the system's name, the printing date and time and the page number.
// Positions and sizes are given in screen pixels of the report's design (96 per inch) and kept in mm.
class MolduraRelatorio : public report::Report {
public:
    struct Rodape {
        double Emissao, DataHora, Pagina, NumeroPagina; // left positions of the footer items, pixels
    };

    MolduraRelatorio(const QString& name, const QString& nomeSistema, const Rodape& rodape);
    ~MolduraRelatorio();

    report::Band* QRBand2 = nullptr; // page header
    report::Band* QRBand4 = nullptr; // page footer
    report::ImageItem* QRImage1 = nullptr;
    int QRImage1Tag = 0;                   // 1 once the logo was read
    report::LabelItem* QRLabel1 = nullptr; // title
    report::ShapeItem* QRShape1 = nullptr;
    report::LabelItem* QRLabel4 = nullptr; // system's name
    report::LabelItem* QRLabel5 = nullptr; // "Emissão:"
    report::SystemVariableItem* QRSysData1 = nullptr;
    report::LabelItem* QRLabel6 = nullptr; // "Página:"
    report::SystemVariableItem* QRSysData2 = nullptr;
    report::ShapeItem* QRShape2 = nullptr;

    // Loads the current company's logo into QRImage1 once per report (errors are ignored).
    void CarregaLogotipo();
    // Shows the report in the viewer window.
    void Preview();

    static double mm(double pixels) { return pixels * 25.4 / 96.0; }
    // Arial of that size, the reports' font.
    static report::FontSpec fonteRelatorio(double size, bool bold = false);
    static double pixels(double mm) { return mm * 96.0 / 25.4; }
    // Width of the bands in design pixels.
    double LarguraBanda() const { return pixels(bandWidth()); }

protected:
    // Adds a column: a caption on the header band and the field's text on the detail band, placed 10
    // pixels after the last item (at 1 on an empty band). A column that passes the portrait width turns
    // the page to landscape; one that passes the landscape width too is left out. Returns whether it
    // stayed.
    bool CriaColuna(report::Band& cabecalho, report::Band& detalhe, const QString& titulo, const QString& campo,
                    int largura, int alinhamentoTitulo, int alinhamentoTexto);
    // A grid column's caption (its field's display name when it has none) and width (a hidden column keeps
    // no width of its own in the grid: it gets the default width of 64).
    static QString columnCaption(const ui::GridColumn& coluna);
    static int columnWidth(const ui::GridColumn& coluna);
    // The column-header band (silver) and the detail band (white) of a listing, heights in pixels.
    void addListingBands(double cabecalho, double detalhe, report::Band*& ColumnHeaderBand1,
                         report::Band*& DetailBand1);
    // The page header and footer follow the page's width.
    void fitBands();

private:
    void turnToLandscape();
};

} // namespace frame
