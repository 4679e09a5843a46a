#pragma once
#include <QString>
#include <QStringList>

namespace sys {

// Joins PDF files page by page with libqpdf.
class PdfMerger {
public:
    // Writes every page of the input files, in list order, into output (replaced when it exists; the
    // output may be one of the inputs). Throws SystemError naming the file that failed; output is left
    // untouched then.
    static void merge(const QStringList& inputs, const QString& output);
    // The library's version (it is linked in, so this also tells the merge is at hand).
    static QString libraryVersion();
};

} // namespace sys
