/*
 * Renders the listing, appends a landscape report to it, writes the joined document as PDF and as
 * PNG files, and reads both back. The PDF text layer shows that the text stays searchable, and the
 * page and picture sizes show that each page keeps its own format.
 */
#include "platform/report/document_output.h"
#include "platform/report/label_item.h"
#include "tests/report/listing_fixture.h"
#include "tests/report/report_test_support.h"
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <gtest/gtest.h>

using namespace report;

TEST(PdfOutput, PagesCarrySelectableTextAndAppendedReportsKeepTheirPageSize)
{
    reporttest::ListingFixture f;
    Document doc = f.report->render();
    ASSERT_EQ(doc.pageCount(), 2);

    // This report has no dataset; its title band alone is enough for one page.
    Report letter("Carta");
    letter.page.orientation = PageSetup::Orientation::Landscape;
    letter.titleBand().height = 20;
    letter.titleBand().add<LabelItem>("lblCarta", "Carta de Correção Eletrônica").setGeometry(0, 0, 150, 10);
    doc.append(letter.render());
    ASSERT_EQ(doc.pageCount(), 3);

    const QString path = reporttest::outputDir() + "/listing.pdf";
    // Removes the result of an earlier run, so that the load below can't succeed on an old file.
    QFile::remove(path);
    DocumentOutput::savePdf(doc, path);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 3);

    const QString page1 = pdf.getAllText(0).text();
    const QString page2 = pdf.getAllText(1).text();
    // The page still reads "1 de 2" although the joined document has three pages: the total was
    // settled when the listing was rendered, before the append.
    for (const char* t : {"Listagem de Títulos", "Número", "Cliente:", "ALFA", "Total do cliente:", "7.819,50", "BETA",
                          "Emissão:", "05/03/2024 14:30", "Página: 1 de 2"})
        EXPECT_TRUE(page1.contains(QString::fromUtf8(t))) << t;
    EXPECT_LT(page1.indexOf("ALFA"), page1.indexOf("BETA"));
    for (const char* t : {"Total geral:", "8.638,50", "819,00", "Página: 2 de 2"})
        EXPECT_TRUE(page2.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(page2.contains("ALFA"));
    EXPECT_TRUE(pdf.getAllText(2).text().contains(QString::fromUtf8("Carta de Correção Eletrônica")));

    // A4 portrait pages of the listing, a landscape page after them (points).
    EXPECT_NEAR(pdf.pagePointSize(0).width(), 595.3, 1);
    // Points are mm / 25.4 * 72: 297 mm gives 841.9 and 210 mm gives 595.3.
    EXPECT_NEAR(pdf.pagePointSize(0).height(), 841.9, 1);
    EXPECT_NEAR(pdf.pagePointSize(2).width(), 841.9, 1);
    EXPECT_NEAR(pdf.pagePointSize(2).height(), 595.3, 1);

    // The same pages as pictures, one file per page.
    const QStringList pngs = DocumentOutput::savePngs(doc, reporttest::outputDir() + "/listing.png", 100);
    ASSERT_EQ(pngs.size(), 3);
    EXPECT_TRUE(pngs[0].endsWith("/listing-1.png"));
    // At 100 dpi, 210 mm is 826.8 pixels and 297 mm is 1169.3, rounded to 827 and 1169.
    EXPECT_EQ(QImage(pngs[0]).size(), QSize(827, 1169));
    EXPECT_EQ(QImage(pngs[2]).size(), QSize(1169, 827));
}
