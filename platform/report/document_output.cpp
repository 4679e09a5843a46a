/*
 * Sends rendered pages to PDF, to a printer or to images. The routes share PagePainter and differ
 * in the device and in the scale, which is the device's dots per millimetre. print has two paths:
 * with a paper form and no output file it hands a temporary PDF to the print command, otherwise it
 * paints on a QPrinter, which writes a PDF itself when an output file is named. Failures detected
 * here are thrown as std::runtime_error with a message in Portuguese.
 */
#include "platform/report/document_output.h"
#include "platform/report/document.h"
#include "platform/report/page_painter.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printer_forms.h"
#include "platform/sys/printers.h"
#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace report {

namespace {

// QPageLayout expects the portrait size plus an orientation, so a 297 x 210 mm page becomes 210 x
// 297 mm, Landscape. ExactMatch keeps a custom size from being replaced by a standard one close to
// it.
QPageLayout layoutFor(const Page& page)
{
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void paintPdf(QPdfWriter& writer, const Document& doc)
{
    if (doc.pages.empty())
        throw std::runtime_error("O documento não tem páginas.");
    writer.setResolution(720);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("report"));
    // The first page's layout has to be in place before the painter begins, because begin opens
    // that page.
    writer.setPageLayout(layoutFor(doc.pages.front()));
    QPainter p;
    if (!p.begin(&writer))
        throw std::runtime_error("Não foi possível gravar o arquivo PDF.");
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) {
            // Set before newPage so that the new page, not the one just finished, takes the size;
            // pages of one document may differ.
            writer.setPageLayout(layoutFor(doc.pages[i]));
            writer.newPage();
        }
        // 720 dots per inch are about 28.3 dots per millimetre.
        PagePainter::paint(p, doc.pages[i], writer.resolution() / kMmPerInch);
    }
    p.end();
}

} // namespace

void DocumentOutput::savePdf(const Document& doc, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QString("Não foi possível gravar o arquivo %1: %2").arg(fileName, file.errorString()).toStdString());
    QPdfWriter writer(&file);
    paintPdf(writer, doc);
    file.close();
}

QByteArray DocumentOutput::pdfBytes(const Document& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer's bytes are returned.
        QPdfWriter writer(&buffer);
        paintPdf(writer, doc);
    }
    return bytes;
}

// Options the choice does not carry keep their defaults; a copy count below 1 becomes 1.
DocumentOutput::PrintOptions DocumentOutput::optionsFor(const sys::PrinterChoice& choice)
{
    PrintOptions o;
    o.printerName = choice.printer;
    o.copies = std::max(1, choice.copies);
    o.outputFileName = choice.outputFile;
    return o;
}

void DocumentOutput::print(const Document& doc, const PrintOptions& o)
{
    if (doc.pages.empty())
        throw std::runtime_error("O documento não tem páginas.");
    // On a paper form the pages take its size and a job to a printer goes to the print command with the
    // form's media; a job to a file is the PDF of those pages.
    const auto form = sys::PrinterForms::current(o.printerName);
    // The caller's document is const, so the form's size goes on a copy; without a form nothing is
    // copied and pages refers to doc itself.
    Document onForm;
    if (form) {
        onForm = doc;
        for (Page& page : onForm.pages)
            page.size = QSizeF(form->widthMm, form->heightMm);
    }
    const Document& pages = form ? onForm : doc;
    if (form && o.outputFileName.isEmpty()) {
        // QTemporaryFile deletes the file when it goes out of scope, so the object has to outlive
        // the command that reads it.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/cte-print-XXXXXX.pdf"));
        if (!file.open())
            throw std::runtime_error("Não foi possível criar o arquivo de impressão.");
        file.write(pdfBytes(pages));
        // The command opens the file by name while it is still open here, and bytes left in the
        // buffer would be missing from the job.
        file.flush();
        QStringList arguments = sys::Desktop::printCommand();
        // The first element is the program and the rest are its leading arguments, so the list
        // must not be empty.
        const QString program = arguments.takeFirst();
        // With no printer named, the option is omitted and the command picks its own default.
        if (!o.printerName.isEmpty())
            arguments << QStringLiteral("-d") << o.printerName;
        if (o.copies > 1)
            arguments << QStringLiteral("-n") << QString::number(o.copies);
        arguments << sys::PrinterForms::mediaArguments(o.printerName) << QFileInfo(file.fileName()).absoluteFilePath();
        sys::RunOptions run;
        // Two minutes.
        run.timeoutMs = 120000;
        run.keepEventsRunning = true;
        const sys::ProcessResult r = sys::runProcess(program, arguments, run);
        if (!r.succeeded())
            throw std::runtime_error(QString("A impressão falhou: %1").arg(r.describe()).toStdString());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!o.outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(o.outputFileName);
    } else {
        const QPrinterInfo info =
            o.printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(o.printerName);
        // Covers both an unknown printer name and a computer without a default printer; the
        // message tells them apart.
        if (info.isNull())
            throw std::runtime_error(QString("Impressora não encontrada: %1")
                                         .arg(o.printerName.isEmpty() ? QStringLiteral("não há impressora padrão neste computador.")
                                                                      : o.printerName)
                                         .toStdString());
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(doc.title);
    // Clamped again because the options need not come from optionsFor.
    printer.setCopyCount(std::max(1, o.copies));
    printer.setDuplex(o.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    // Puts the origin at the corner of the paper instead of the printable area, in line with the
    // zero margins of layoutFor.
    printer.setFullPage(true);
    // Page numbers are 1-based and inclusive, and toPage 0 means the last page. Of 5 pages, 3 to 9
    // prints 3 to 5, while starting at 6 is an error.
    const int first = std::max(1, o.fromPage);
    const int last = o.toPage > 0 ? std::min(o.toPage, pages.pageCount()) : pages.pageCount();
    if (first > last)
        throw std::runtime_error("Nenhuma página no intervalo a imprimir.");
    printer.setPageLayout(layoutFor(pages.pages[first - 1]));
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error((o.outputFileName.isEmpty()
                                      ? QStringLiteral("A impressora %1 recusou a impressão.").arg(printer.printerName())
                                      : QStringLiteral("Não foi possível gravar o arquivo %1.").arg(o.outputFileName))
                                     .toStdString());
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            printer.setPageLayout(layoutFor(pages.pages[i - 1]));
            printer.newPage();
        }
        PagePainter::paint(p, pages.pages[i - 1], printer.resolution() / kMmPerInch);
    }
    // Some devices report a failed job only when painting ends, so this result is checked as well.
    if (!p.end())
        throw std::runtime_error("A impressão falhou.");
}

QImage DocumentOutput::pageImage(const Page& page, double dpi, bool monochrome)
{
    const double k = dpi / kMmPerInch;
    // A 210 x 297 mm page at 96 dpi gives 794 x 1123 pixels. The minimum of 1 avoids a null image,
    // which a painter cannot draw on.
    QImage img(qMax(1, qRound(page.size.width() * k)), qMax(1, qRound(page.size.height() * k)), QImage::Format_RGB32);
    // An inch is 0.0254 m, so 96 dpi is stored as 3780 dots per metre and the image keeps its
    // physical size.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    {
        // The painter has to be finished with the image before it is converted or returned, hence
        // the inner block.
        QPainter p(&img);
        PagePainter::paint(p, page, k);
    }
    // Thresholding makes each pixel plain black or white, so edges of text and bars get no dither
    // dots.
    return monochrome ? img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : img;
}

QStringList DocumentOutput::savePngs(const Document& doc, const QString& fileName, double dpi)
{
    QStringList out;
    for (int i = 0; i < doc.pageCount(); ++i) {
        QString name;
        // With a placeholder the caller decides where the 1-based page number goes; otherwise it
        // goes before the suffix, so a.b.png gives a.b-1.png and a name without a suffix gets png.
        if (fileName.contains("%1")) {
            name = fileName.arg(i + 1);
        } else {
            const QFileInfo fi(fileName);
            const QString suffix = fi.suffix().isEmpty() ? QStringLiteral("png") : fi.suffix();
            name = fi.path() + '/' + fi.completeBaseName() + '-' + QString::number(i + 1) + '.' + suffix;
        }
        // A failure stops at that page; images already written stay on disk.
        if (!pageImage(doc.pages[i], dpi).save(name, "PNG"))
            throw std::runtime_error(QString("Não foi possível gravar o arquivo %1.").arg(name).toStdString());
        out << name;
    }
    return out;
}

} // namespace report
