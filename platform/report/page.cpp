/*
 * Searches the primitives of a rendered page by text or by item name, in drawing order. The
 * pointers returned point into the page's own vector, so they last only until it is changed or
 * destroyed.
 */
#include "platform/report/page.h"

namespace report {

QStringList Page::texts() const
{
    QStringList out;
    for (const Primitive& p : primitives)
        if (p.kind == Primitive::Kind::Text)
            out << p.text;
    return out;
}

std::vector<const Primitive*> Page::findText(const QString& text, bool contains) const
{
    std::vector<const Primitive*> out;
    // Text comparison is case-sensitive; with contains, an empty text matches every text run.
    for (const Primitive& p : primitives)
        if (p.kind == Primitive::Kind::Text && (contains ? p.text.contains(text) : p.text == text))
            out.push_back(&p);
    return out;
}

std::vector<const Primitive*> Page::byItem(const QString& itemName) const
{
    std::vector<const Primitive*> out;
    for (const Primitive& p : primitives)
        if (p.item == itemName)
            out.push_back(&p);
    return out;
}

} // namespace report
