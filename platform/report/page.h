#pragma once
#include "platform/report/primitive.h"
#include <QSizeF>
#include <QStringList>
#include <vector>

namespace report {

// One rendered page: its size in millimetres and its primitives in drawing order.
struct Page {
    QSizeF size; // mm
    std::vector<Primitive> primitives;

    // Texts of the page's text runs, in drawing order.
    QStringList texts() const;
    // Text runs whose text equals text (or, with contains, holds it).
    std::vector<const Primitive*> findText(const QString& text, bool contains = false) const;
    // Primitives produced by the named item.
    std::vector<const Primitive*> byItem(const QString& itemName) const;
};

} // namespace report
