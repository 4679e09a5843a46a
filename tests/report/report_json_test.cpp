/*
 * Checks that a report survives being saved as JSON and loaded again. The listing is extended with
 * a picture, a shape, a memo and a sub-detail band, rendered, saved, loaded and rendered once
 * more, and the two documents are compared primitive by primitive. Data isn't taken from the JSON:
 * a resolver hands the loaded report the same tables by name.
 */
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/report_json.h"
#include "platform/report/shape_item.h"
#include "tests/report/listing_fixture.h"
#include "tests/report/report_test_support.h"
#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Draws a small 40 by 20 picture in memory, so the test needs no image file.
QByteArray logoPng()
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(5, 5, 30, 10, Qt::darkBlue);
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

TEST(ReportJson, SavedAndLoadedReportRendersTheSamePages)
{
    reporttest::ListingFixture f;
    // Numbers 2 and 14 have parcels, two and one; the other 22 titles have none, which exercises
    // the empty sub-detail as well.
    auto parcels =
        reporttest::makeTable("Q_Parcelas", {"NUMERO:i", "PARCELA:s"},
                              {{2, "2/1 vence 10/04/2024"}, {2, "2/2 vence 10/05/2024"}, {14, "14/1 à vista"}});
    Report& r = *f.report;
    // Margins other than the fixture's 10 mm, so that losing them on the way would move the
    // primitives.
    r.page.setMargins(12, 8, 12, 8);

    auto& logo = r.pageHeader().add<ImageItem>("QRImage1");
    logo.setGeometry(0, 2, 30, 12);
    logo.data = logoPng();
    logo.mode = ImageItem::Mode::Fit;
    auto& box = r.pageHeader().add<ShapeItem>("QRShape3", ShapeItem::Shape::Rectangle);
    box.setGeometry(32, 2, 40, 12);
    box.fill = QColor("#eeeeee");
    auto& memo = r.pageHeader().add<MemoItem>("memoAviso");
    memo.setGeometry(33, 3, 38, 10);
    memo.lines = QStringList{"Relatório conferido", "pelo setor financeiro"};
    memo.font.size = 7;
    memo.alignment = Qt::AlignJustify | Qt::AlignTop;

    Band& sub = r.detail().addSubDetail("SubParcelas", parcels.get());
    // Ties each parcel to the title with the same NUMERO.
    sub.masterFields = "NUMERO";
    sub.detailFields = "NUMERO";
    sub.height = 6;
    sub.add<DataTextItem>("txtParcela", "PARCELA").setGeometry(10, 0, 80, 5);
    sub.header().height = 5;
    sub.header().add<LabelItem>("lblParcelas", "Parcelas:").setGeometry(5, 0, 30, 5);

    const Document before = r.render();
    ASSERT_EQ(before.texts().count("2/1 vence 10/04/2024"), 1);
    ASSERT_EQ(before.texts().count("14/1 à vista"), 1);
    // The sub-detail header comes once for each title that has parcels, not once for each parcel,
    // and not at all for titles without any.
    ASSERT_EQ(before.texts().count("Parcelas:"), 2);

    const QByteArray saved = ReportJson::toBytes(r);
    // The tables stay owned by the fixture and by parcels, so both must outlive the loaded report.
    // An unknown name gives null.
    const DatasetResolver resolve = [&](const QString& name) -> db::Dataset* {
        if (name == "Q_Titulos")
            return f.table.get();
        if (name == "Q_Parcelas")
            return parcels.get();
        return nullptr;
    };
    std::unique_ptr<Report> loaded = ReportJson::fromBytes(saved, resolve);
    loaded->printDateTime = r.printDateTime; // a run-time setting, not part of the definition
    const Document after = loaded->render();

    ASSERT_EQ(after.pageCount(), before.pageCount());
    for (int i = 0; i < before.pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(after.pages[i].size, before.pages[i].size);
        // The sizes must agree before the loop indexes both lists. Comparing by position also
        // checks the drawing order.
        ASSERT_EQ(after.pages[i].primitives.size(), before.pages[i].primitives.size());
        for (size_t k = 0; k < before.pages[i].primitives.size(); ++k)
            EXPECT_TRUE(after.pages[i].primitives[k] == before.pages[i].primitives[k])
                << "primitive " << k << " of item " << before.pages[i].primitives[k].item.toStdString();
    }
    // Saving the loaded report must give the same bytes, which also covers saved settings that
    // leave no trace on the rendered pages.
    EXPECT_EQ(ReportJson::toBytes(*loaded), saved);
    EXPECT_THROW(ReportJson::fromBytes("{\"bands\": {}}"), std::runtime_error);
    EXPECT_THROW(ReportJson::fromBytes("not json"), std::runtime_error);
}
