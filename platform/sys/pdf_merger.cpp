/*
 * Appends the pages of the input PDFs to an empty document in memory, writes that to a temporary
 * file in the output's folder and renames it over the output. The inputs stay open until the
 * writing is done, and the output path is touched only by the final rename, which is why it may
 * also be one of the inputs. Failures from qpdf are turned into SystemError with the path
 * concerned.
 */
#include "platform/sys/pdf_merger.h"
#include "platform/sys/system_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// Has to be defined before the qpdf headers, which read it to choose how they offer PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <cstdio>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

namespace sys {

void PdfMerger::merge(const QStringList& inputs, const QString& output)
{
    if (inputs.isEmpty())
        throw SystemError(QStringLiteral("no PDF files to join into %1").arg(output));

    // Pages copied from an input stay bound to its document until the output is written.
    std::vector<std::unique_ptr<QPDF>> sources;
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper mergedPages(merged);
    QString current;
    try {
        for (const QString& input : inputs) {
            // Declared outside the try block so that the handler can name the input being read.
            current = input;
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            source->processFile(QFile::encodeName(input).constData());
            // The false argument appends the page at the end, which keeps the list order.
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
                mergedPages.addPage(page, false);
            sources.push_back(std::move(source));
        }
    } catch (const std::exception& e) {
        throw SystemError(
            QStringLiteral("cannot read the PDF file %1: %2").arg(current, QString::fromLocal8Bit(e.what())));
    }

    // Written beside the target and moved over it at the end, so a failure leaves no half file.
    const QFileInfo target(output);
    // The same folder means the same file system, which rename needs to replace the target in one
    // step.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.%1.XXXXXX").arg(target.fileName()));
    if (!part.open())
        throw SystemError(QStringLiteral("cannot write the PDF file %1: %2").arg(output, part.errorString()));
    // Closing keeps the file and its name; the writer then opens it by that name.
    part.close();
    try {
        QPDFWriter writer(merged, QFile::encodeName(part.fileName()).constData());
        writer.write();
    } catch (const std::exception& e) {
        throw SystemError(
            QStringLiteral("cannot write the PDF file %1: %2").arg(output, QString::fromLocal8Bit(e.what())));
    }
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        throw SystemError(QStringLiteral("cannot write the PDF file %1").arg(output));
    // Until this point the temporary file's destructor deletes it, so each throw above cleans up.
    part.setAutoRemove(false);
    // QTemporaryFile creates files that only the owner can access, and the rename carries that
    // mode over.
    QFile::setPermissions(target.absoluteFilePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString PdfMerger::libraryVersion() { return QString::fromStdString(QPDF::QPDFVersion()); }

} // namespace sys
