/*
 * Joins rendered documents and gathers their text; append copies the pages and adopts the other
 * title only while its own is empty.
 */
#include "platform/report/document.h"

namespace report {

void Document::append(const Document& other)
{
    if (title.isEmpty())
        title = other.title;
    pages.insert(pages.end(), other.pages.begin(), other.pages.end());
}

QStringList Document::texts() const
{
    QStringList out;
    for (const Page& p : pages)
        out << p.texts();
    return out;
}

} // namespace report
