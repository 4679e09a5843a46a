// Where the print tests leave their PDF and PNG files, and the text of a PDF read back.
#pragma once
#include <QDir>
#include <QPdfDocument>
#include <QString>
#include "platform/report/document.h"
#include <algorithm>
#include <QStringList>

namespace fiscaltest {

inline QString outputDir()
{
    const QString dir = QStringLiteral(CTE_BINARY_DIR) + "/test-output/fiscal";
    QDir().mkpath(dir);
    return dir;
}

// The text of every page of a PDF file, page by page.
inline QStringList pdfText(const QString& file)
{
    QPdfDocument pdf;
    if (pdf.load(file) != QPdfDocument::Error::None)
        return {};
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i)
        pages << pdf.getAllText(i).text();
    return pages;
}

// The black bars 10 mm high or more of a page (a bar code's): their extent, narrowest width and heights.
struct Bars {
    double left = 1e9, right = -1e9, narrowest = 1e9, lowest = 1e9, highest = 0;
};
inline Bars bars(const report::Page& page)
{
    Bars b;
    for (const report::Primitive& p : page.primitives)
        if (p.kind == report::Primitive::Kind::Rect && p.fill == QColor(Qt::black) && p.rect.height() >= 10) {
            b.left = std::min(b.left, p.rect.left());
            b.right = std::max(b.right, p.rect.right());
            b.narrowest = std::min(b.narrowest, p.rect.width());
            b.lowest = std::min(b.lowest, p.rect.height());
            b.highest = std::max(b.highest, p.rect.height());
        }
    return b;
}

} // namespace fiscaltest
