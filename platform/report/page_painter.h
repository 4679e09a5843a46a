#pragma once

class QPainter;

namespace report {

struct Page;

// Draws a rendered page with QPainter onto any device (PDF, printer, image, screen).
class PagePainter {
public:
    // unitsPerMm: device units per millimetre (dpi / 25.4). The page's top-left corner goes to the painter's
    // current origin.
    static void paint(QPainter& painter, const Page& page, double unitsPerMm);
};

} // namespace report
