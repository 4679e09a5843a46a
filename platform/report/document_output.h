#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

namespace sys {
struct PrinterChoice;
}

namespace report {

struct Document;
struct Page;

// Where a document goes: PDF file (selectable text), printer, PNG images.
class DocumentOutput {
public:
    struct PrintOptions {
        QString printerName; // empty: the system's default printer
        int copies = 1;
        int fromPage = 0; // 1-based; 0 = from the first
        int toPage = 0;   // 0 = to the last
        bool duplex = false;
        QString outputFileName; // set: the printer writes a PDF file instead (no device needed)
    };
    // The options of a print dialog's choice: its printer and copies, or its file.
    static PrintOptions optionsFor(const sys::PrinterChoice& choice);

    // Throws std::runtime_error when the file cannot be written.
    static void savePdf(const Document& doc, const QString& fileName);
    static QByteArray pdfBytes(const Document& doc);
    // Prints without a dialog (on a paper form of the printer, the pages take the form's size). Throws
    // std::runtime_error, with a text for the user, for an unknown printer or a failed job.
    static void print(const Document& doc, const PrintOptions& options);
    // A page as a picture at dpi (white background), optionally as a 1-bit image.
    static QImage pageImage(const Page& page, double dpi, bool monochrome = false);
    // One PNG per page. A "%1" in fileName is replaced by the page number, otherwise "-<n>" goes before the
    // extension. Returns the files written; throws std::runtime_error when one cannot be written.
    static QStringList savePngs(const Document& doc, const QString& fileName, double dpi);
};

} // namespace report
