/*
 * Builds the page frame that the listing reports share and lays out their columns one by one. The
 * constructor makes the page header and footer; a listing then calls addListingBands once, and
 * CriaColuna for each column, which needs those bands. CriaColuna places a column right of the
 * last one and may turn the page. Whatever depends on the page width goes through fitBands, which
 * runs at construction, after a turn and again before printing.
 */
#include "frame/print/moldura_relatorio.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_column.h"

namespace frame {

namespace {

// Landscape A4 is 297 - 210 = 87 mm wider than portrait, about 328.8 pixels, so the moved items
// keep nearly the same distance from the right edge.
constexpr double kLandscapeShift = 328; // pixels the footer items move when the page turns

report::FontSpec font(double size, bool bold = false)
{
    report::FontSpec f;
    f.family = QStringLiteral("Arial");
    f.size = size;
    f.bold = bold;
    return f;
}

} // namespace

report::FontSpec MolduraRelatorio::fonteRelatorio(double size, bool bold) { return font(size, bold); }

MolduraRelatorio::MolduraRelatorio(const QString& name, const QString& nomeSistema, const Rodape& rodape)
    : report::Report(name)
{
    page.setPaper(QStringLiteral("A4"));
    page.orientation = report::PageSetup::Orientation::Portrait;
    page.setMargins(10, 10, 10, 10);

    QRBand2 = &pageHeader();
    QRBand2->name = QStringLiteral("QRBand2");
    QRBand2->height = mm(62);
    QRImage1 = &QRBand2->add<report::ImageItem>(QStringLiteral("QRImage1"));
    QRImage1->setGeometry(mm(1), mm(2), mm(140), mm(52));
    QRImage1->mode = report::ImageItem::Mode::Stretch;
    QRLabel1 = &QRBand2->add<report::LabelItem>(QStringLiteral("QRLabel1"), QStringLiteral("Título do Relatório"));
    QRLabel1->font = font(14);
    QRLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QRShape1 = &QRBand2->add<report::ShapeItem>(QStringLiteral("QRShape1"), report::ShapeItem::Shape::HorizontalLine);

    QRBand4 = &pageFooter();
    QRBand4->name = QStringLiteral("QRBand4");
    QRBand4->height = mm(24);
    QRShape2 = &QRBand4->add<report::ShapeItem>(QStringLiteral("QRShape2"), report::ShapeItem::Shape::HorizontalLine);
    QRLabel4 = &QRBand4->add<report::LabelItem>(QStringLiteral("QRLabel4"), nomeSistema);
    QRLabel4->setGeometry(mm(1), mm(6), mm(300), mm(16));
    QRLabel5 = &QRBand4->add<report::LabelItem>(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"));
    QRLabel5->setGeometry(mm(rodape.Emissao), mm(6), mm(56), mm(16));
    QRSysData1 = &QRBand4->add<report::SystemVariableItem>(QStringLiteral("QRSysData1"),
                                                           report::SystemVariableItem::Kind::DateTime);
    QRSysData1->setGeometry(mm(rodape.DataHora), mm(6), mm(150), mm(16));
    QRLabel6 = &QRBand4->add<report::LabelItem>(QStringLiteral("QRLabel6"), QStringLiteral("Página:"));
    QRLabel6->setGeometry(mm(rodape.Pagina), mm(6), mm(46), mm(16));
    QRSysData2 = &QRBand4->add<report::SystemVariableItem>(QStringLiteral("QRSysData2"),
                                                           report::SystemVariableItem::Kind::PageNumber);
    QRSysData2->setGeometry(mm(rodape.NumeroPagina), mm(6), mm(40), mm(16));
    for (report::TextItem* t :
         std::initializer_list<report::TextItem*>{QRLabel4, QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        t->font = font(8);

    fitBands();
    // The page may have changed since construction, hence the second fit. Code that assigns its
    // own beforePrint replaces this one and loses both the fit and the logo unless it calls them
    // itself.
    beforePrint = [this](report::Report&, bool&) {
        fitBands();
        CarregaLogotipo();
    };
}

MolduraRelatorio::~MolduraRelatorio() = default;

void MolduraRelatorio::fitBands()
{
    const double largura = bandWidth();
    // The title starts clear of the logo, which ends at 1 + 140 = 141. On a band of 190 mm, about
    // 718 pixels, it gets the remaining 568.
    QRLabel1->setGeometry(mm(150), mm(8), largura - mm(150), mm(30));
    QRShape1->setGeometry(0, mm(56), largura, mm(4));
    QRShape2->setGeometry(0, 0, largura, mm(4));
}

void MolduraRelatorio::CarregaLogotipo()
{
    if (!QRImage1->visible || QRImage1Tag != 0)
        return;
    // Set before the load, so a missing or unreadable logo is not tried again for this report. A
    // hidden image returns earlier with the tag still 0 and can load on a later print.
    QRImage1Tag = 1;
    try {
        // If this throws, the image keeps what it had, because clear comes after it; a null result
        // leaves the image empty. Either way the report goes on without a logo.
        const std::unique_ptr<QImage> logo = LogotipoEmpresa();
        QRImage1->clear();
        if (logo)
            QRImage1->picture = *logo;
    } catch (...) {
    }
}

void MolduraRelatorio::Preview()
{
    ui::FormPtr<TF_Preview> preview(ui::createForm<TF_Preview>());
    preview->Execute(*this);
}

void MolduraRelatorio::turnToLandscape()
{
    page.orientation = report::PageSetup::Orientation::Landscape;
    // Only the right-hand footer items move; the system's name stays at the left. The shift adds
    // to the current positions, so a second call would push them too far: CriaColuna calls this
    // only while the page is portrait.
    for (report::ReportItem* item :
         std::initializer_list<report::ReportItem*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        item->left += mm(kLandscapeShift);
    fitBands();
}

void MolduraRelatorio::addListingBands(double cabecalho, double detalhe, report::Band*& ColumnHeaderBand1,
                                       report::Band*& DetailBand1)
{
    ColumnHeaderBand1 = &columnHeader();
    ColumnHeaderBand1->name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1->height = mm(cabecalho);
    ColumnHeaderBand1->color = QColor(0xC0, 0xC0, 0xC0);
    DetailBand1 = &detail();
    DetailBand1->name = QStringLiteral("DetailBand1");
    DetailBand1->height = mm(detalhe);
    DetailBand1->color = Qt::white;
}

QString MolduraRelatorio::columnCaption(const ui::GridColumn& coluna)
{
    if (!coluna.caption().isEmpty())
        return coluna.caption();
    // A column not bound to a field object still gets a caption, its plain field name.
    const db::Field* f = coluna.field();
    return f ? f->displayName() : coluna.fieldName();
}

int MolduraRelatorio::columnWidth(const ui::GridColumn& coluna)
{
    const int w = coluna.width();
    return w > 0 ? w : 64;
}

bool MolduraRelatorio::CriaColuna(report::Band& cabecalho, report::Band& detalhe, const QString& titulo,
                                  const QString& campo, int largura, int alinhamentoTitulo, int alinhamentoTexto)
{
    // A first column 100 wide runs from 1 to 101, so the second starts at 111. The header band
    // must hold nothing but column captions, since any other item would push the next column
    // along.
    const double left = cabecalho.items().empty() ? 1 : pixels(cabecalho.itemsRight()) + 10;
    auto& label = cabecalho.add<report::LabelItem>(QStringLiteral("QRLabel_%1").arg(campo), titulo);
    label.setGeometry(mm(left), mm(2), mm(largura), cabecalho.height - mm(4));
    label.font = font(8, true);
    label.setAlignment(alinhamentoTitulo | Qt::AlignVCenter);

    auto& texto = detalhe.add<report::DataTextItem>(QStringLiteral("QRDBText_%1").arg(campo), campo);
    texto.setGeometry(label.left, mm(1), label.width, detalhe.height - mm(2));
    texto.font = font(8);
    texto.setAlignment(alinhamentoTexto | Qt::AlignVCenter);

    // Compared in design pixels, as laid out.
    const auto overflows = [&] { return left + largura > LarguraBanda() + 1e-6; };
    // With 190 mm of width (718.1 pixels), a column at 700 that is 64 wide would end at 764 and
    // turns the page; 277 mm in landscape (1046.9) holds it. The small tolerance absorbs rounding
    // between millimetres and pixels.
    if (overflows() && page.orientation == report::PageSetup::Orientation::Portrait)
        turnToLandscape();
    // Measured again, as the turn may have made room. Removing both items frees their place, so a
    // narrower column that comes later can still fit. The page stays landscape even if the column
    // that turned it is dropped.
    if (overflows()) {
        cabecalho.removeItem(&label);
        detalhe.removeItem(&texto);
        return false;
    }
    return true;
}

} // namespace frame
