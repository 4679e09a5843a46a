#pragma once
#include <QImage>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

namespace db {
class MemTable;
}
namespace report {
struct Page;
}

namespace reporttest {

// A memory table with the given columns ("NAME:type" with type s, i or f) and rows.
std::unique_ptr<db::MemTable> makeTable(const QString& name, const QStringList& columns,
                                        const std::vector<QVariantList>& rows);

struct Decoded {
    QString format; // "Code128", "ITF", "QRCode"
    QString text;
};
// Every bar code zxing-cpp finds in the picture.
std::vector<Decoded> readBarcodes(const QImage& image);

// The picture of one item of a page at dpi: the page rendered and cut to the item's primitives plus a
// white border of margin mm.
QImage itemPicture(const report::Page& page, const QString& item, double dpi, double margin = 5);

// Where test output goes (kept after the run so a person can look at it).
QString outputDir();

} // namespace reporttest
