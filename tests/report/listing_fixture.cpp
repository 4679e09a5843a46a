/*
 * Builds the sample listing that several report tests share: first the rows in a memory table,
 * then a Report bound to that table, then its bands from page header to page footer with named
 * items. The tests look items up by these names and derive page breaks and positions from these
 * heights and offsets, so a change here shifts their expected numbers. Nothing is rendered here; a
 * test may still alter the table or the report before it calls render.
 */
#include "tests/report/listing_fixture.h"
#include "platform/report/aggregate_item.h"
#include "platform/report/barcode_item.h"
#include "platform/report/data_text_item.h"
#include "platform/report/label_item.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include "tests/report/report_test_support.h"

namespace reporttest {

using namespace report;

ListingFixture::ListingFixture()
{
    // The rows of a client stand together, so the CLIENTE group changes just once, between 12 and
    // 13. The factors 100.25 and 10.5 are exact in binary, so the sums 7819.5 and 819 carry no
    // rounding error.
    std::vector<QVariantList> rows;
    for (int n = 1; n <= 24; ++n)
        rows.push_back({n <= 12 ? "ALFA" : "BETA", n, n <= 12 ? 100.25 * n : 10.5 * (n - 12)});
    table = makeTable("Q_Titulos", {"CLIENTE:s", "NUMERO:i", "VALOR:f"}, rows);

    report = std::make_unique<Report>("TF_Listagem");
    Report& r = *report;
    r.title = "Listagem de Títulos";
    // The report gets a plain pointer while the fixture keeps ownership. The struct declares table
    // before report, so the report is destroyed first and doesn't outlive its data.
    r.dataset = table.get();
    // A fixed time makes the footer text predictable: "05/03/2024 14:30".
    r.printDateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0));

    Band& header = r.pageHeader();
    header.height = 20;
    auto& title = header.add<LabelItem>("QRLabel1", "Listagem de Títulos");
    // The width is taken as a number at this moment; margins changed later by a test don't resize
    // this item.
    title.setGeometry(0, 2, r.bandWidth(), 8);
    title.font.size = 14;
    title.font.bold = true;
    title.alignment = Qt::AlignRight | Qt::AlignVCenter;
    header.add<ShapeItem>("QRShape1", ShapeItem::Shape::HorizontalLine).setGeometry(0, 16, r.bandWidth(), 2);

    Band& columns = r.columnHeader();
    columns.height = 8;
    columns.color = QColor("silver");
    auto& l1 = columns.add<LabelItem>("lblNumero", "Número");
    l1.setGeometry(1, 1, 30, 6);
    l1.font.bold = true;
    auto& l2 = columns.add<LabelItem>("lblValor", "Valor");
    l2.setGeometry(41, 1, 40, 6);
    l2.font.bold = true;
    l2.alignment = Qt::AlignRight | Qt::AlignVCenter;

    ReportGroup& g = r.addGroup("GrupoCliente", "CLIENTE");
    g.header().height = 10;
    g.header().add<LabelItem>("lblCliente", "Cliente:").setGeometry(1, 2, 20, 6);
    g.header().add<DataTextItem>("txtCliente", "CLIENTE").setGeometry(22, 2, 60, 6);
    g.footer().height = 10;
    g.footer().add<LabelItem>("lblTotalCliente", "Total do cliente:").setGeometry(1, 2, 40, 6);
    auto& sum = g.footer().add<AggregateItem>("sumCliente", AggregateItem::Function::Sum, "VALOR");
    sum.setGeometry(41, 2, 40, 6);
    // Gives thousands groups and two decimals, as in "7.819,50" for the first client.
    sum.displayFormat = ",0.00";
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    auto& count = g.footer().add<AggregateItem>("countCliente", AggregateItem::Function::Count);
    count.setGeometry(90, 2, 20, 6);

    Band& detail = r.detail();
    detail.height = 10;
    detail.add<DataTextItem>("txtNumero", "NUMERO").setGeometry(1, 2, 30, 6);
    auto& value = detail.add<DataTextItem>("txtValor", "VALOR");
    value.setGeometry(41, 2, 40, 6);
    value.displayFormat = ",0.00";
    value.alignment = Qt::AlignRight | Qt::AlignVCenter;

    Band& summary = r.summary();
    summary.height = 25;
    summary.add<LabelItem>("lblTotal", "Total geral:").setGeometry(1, 2, 40, 6);
    auto& total = summary.add<AggregateItem>("sumTotal", AggregateItem::Function::Sum, "VALOR");
    total.setGeometry(41, 2, 40, 6);
    total.displayFormat = ",0.00";
    total.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Unlike sumCliente, which starts again for each group, this sum isn't cleared by being
    // printed.
    total.resetAfterPrint = false;
    auto& bars = summary.add<BarcodeItem>("barChave", BarcodeItem::Symbology::Code128);
    // Ends at 24 mm, inside the 25 mm band. With digits packed in pairs, the 44 digits of kKey
    // take 24 symbols of 11 modules and a stop of 13, together 277 modules or 83.1 mm at 0.3 mm
    // each, which fits the width of 100.
    bars.setGeometry(1, 10, 100, 14);
    bars.text = kKey;
    bars.moduleWidth = 0.3;
    bars.showText = true;
    bars.font.size = 7;

    Band& footer = r.pageFooter();
    footer.height = 10;
    footer.add<ShapeItem>("QRShape2", ShapeItem::Shape::HorizontalLine).setGeometry(0, 0, r.bandWidth(), 1);
    footer.add<LabelItem>("QRLabel4", " TALMO - Sistemas Corporativos").setGeometry(0, 2, 80, 6);
    footer.add<LabelItem>("QRLabel5", "Emissão:").setGeometry(90, 2, 15, 6);
    auto& date = footer.add<SystemVariableItem>("QRSysData1", SystemVariableItem::Kind::DateTime);
    date.setGeometry(106, 2, 35, 6);
    // In this format mm is the month and nn the minutes.
    date.format = "dd/mm/yyyy hh:nn";
    auto& page = footer.add<SystemVariableItem>("QRSysData2", SystemVariableItem::Kind::PageOfPages, "Página: ");
    page.setGeometry(150, 2, 40, 6);
    // Joined to the item's prefix this prints "Página: 1 de 2" on the first of two pages.
    page.format = "%1 de %2";
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace reporttest
