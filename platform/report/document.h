#pragma once
#include "platform/report/page.h"
#include <QString>
#include <vector>

namespace report {

// The pages of one or more rendered reports, ready for the preview and the outputs.
struct Document {
    QString title;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
    // Appends the pages of another document (its page numbers stay as they were rendered).
    void append(const Document& other);
    // All text runs of all pages, page by page.
    QStringList texts() const;
};

} // namespace report
