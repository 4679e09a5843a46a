/*
 * Helpers for the report tests: makeTable builds the input data, itemPicture cuts one item out of
 * a rendered page, and readBarcodes decodes the codes in such a picture. The define must come
 * before the ZXing header, because it makes the result texts UTF-8 std::string, which readBarcodes
 * relies on.
 */
#define ZX_USE_UTF8
#include "tests/report/report_test_support.h"
#include "platform/db/mem_table.h"
#include "platform/report/document_output.h"
#include "platform/report/page.h"
#include <QDir>
#include <ZXing/ReadBarcode.h>

namespace reporttest {

std::unique_ptr<db::MemTable> makeTable(const QString& name, const QStringList& columns,
                                        const std::vector<QVariantList>& rows)
{
    auto t = std::make_unique<db::MemTable>(name);
    QStringList names;
    for (const QString& c : columns) {
        const QString n = c.section(':', 0, 0);
        const QString type = c.section(':', 1, 1);
        names << n;
        // "VALOR:f" gives a Float field named VALOR; only type s gets a length, 200.
        t->addField(n,
                    type == "i"   ? db::FieldType::Integer
                    : type == "f" ? db::FieldType::Float
                                  : db::FieldType::String,
                    type == "s" ? 200 : 0);
    }
    t->createDataSet();
    for (const QVariantList& row : rows) {
        t->append();
        t->setFieldValues(names, row);
        t->post();
    }
    // Appending leaves the cursor on the last row, so go back for the reader.
    t->first();
    return t;
}

std::vector<Decoded> readBarcodes(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    // The view only points into gray, which must live until decoding ends. The line length is
    // passed because QImage pads its rows.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    std::vector<Decoded> out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid())
            out.push_back({QString::fromStdString(ZXing::ToString(r.format())), QString::fromStdString(r.text())});
    return out;
}

QImage itemPicture(const report::Page& page, const QString& item, double dpi, double margin)
{
    QRectF box;
    for (const report::Primitive* p : page.byItem(item))
        box = box.isNull() ? p->rect : box.united(p->rect);
    // An item without primitives on this page gives an empty image.
    if (box.isNull())
        return {};
    box.adjust(-margin, -margin, margin, margin);
    // Pixels per mm: at 254 dpi this is 10, so a margin of 5 mm becomes 50 pixels.
    const double k = dpi / 25.4;
    const QImage full = report::DocumentOutput::pageImage(page, dpi);
    return full.copy(
        QRect(qRound(box.left() * k), qRound(box.top() * k), qRound(box.width() * k), qRound(box.height() * k)));
}

QString outputDir()
{
    const QString dir = QStringLiteral(CTE_BINARY_DIR) + "/test-output/report";
    QDir().mkpath(dir);
    return dir;
}

} // namespace reporttest
