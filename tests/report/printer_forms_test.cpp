// Paper forms: the media option reaches the print command of a document and of a raw job, and the pages of a
// document printed on a form take its size.
#include "platform/report/document_output.h"
#include "platform/report/label_item.h"
#include "platform/report/raw_printer.h"
#include "platform/report/report.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printer_forms.h"
#include "platform/sys/printers.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QPdfDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A print command that records its arguments (one line) and keeps the file it was given.
QString impressora(const QTemporaryDir& dir)
{
    return tests::writeFile(dir.filePath(QStringLiteral("lp")),
                            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '%1'\n"
                                           "for a in \"$@\"; do f=\"$a\"; done\ncp \"$f\" '%2'\n")
                                .arg(dir.filePath(QStringLiteral("args")), dir.filePath(QStringLiteral("job")))
                                .toUtf8(),
                            true);
}

TEST(PrinterForms, AFormIsReplacedByNameAndItsMediaReachesThePrintCommands)
{
    sys::PrinterForms::clear();
    const auto limpa = qScopeGuard([] {
        sys::PrinterForms::clear();
        sys::Desktop::setPrintCommand({});
        report::RawPrinter::program.clear();
    });
    QTemporaryDir dir;
    sys::Desktop::setPrintCommand({impressora(dir)});
    report::RawPrinter::program = impressora(dir);
    report::Report r(QStringLiteral("Nota"));
    r.titleBand().height = 10;
    r.titleBand().add<report::LabelItem>(QStringLiteral("lbl"), QStringLiteral("NOTA FISCAL")).setGeometry(0, 0, 60, 6);
    const report::Document doc = r.render();
    report::DocumentOutput::PrintOptions o;
    o.printerName = QStringLiteral("Matricial");
    o.copies = 2;

    // without a form the raw job carries no media
    report::RawPrinter::send(QStringLiteral("Matricial"), "ESC", 1);
    EXPECT_FALSE(QString::fromUtf8(tests::readFile(dir.filePath(QStringLiteral("args")))).contains(QStringLiteral("media")));

    sys::PrinterForms::define(QStringLiteral("Custom"), 18, 18);
    sys::PrinterForms::define(QStringLiteral("custom"), 18, 18);
    EXPECT_EQ(sys::PrinterForms::count(), 1);
    EXPECT_THROW(sys::PrinterForms::select(QStringLiteral("Nenhum")), std::runtime_error);
    // a printer's default form serves when none is selected
    sys::PrinterForms::setDefault(QStringLiteral("Matricial"), QStringLiteral("Custom"));
    report::DocumentOutput::print(doc, o);
    EXPECT_EQ(QString::fromUtf8(tests::readFile(dir.filePath(QStringLiteral("args")))).section(QLatin1Char('|'), 0, 5),
              QStringLiteral("-d|Matricial|-n|2|-o|media=Custom.180x180mm"));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(dir.filePath(QStringLiteral("job"))), QPdfDocument::Error::None);
    const QSizeF pontos = pdf.pagePointSize(0);
    EXPECT_NEAR(pontos.width() / 72 * 25.4, 180, 0.5);
    EXPECT_NEAR(pontos.height() / 72 * 25.4, 180, 0.5);

    sys::PrinterForms::define(QStringLiteral("Bobina"), 8, 30);
    sys::PrinterForms::select(QStringLiteral("Bobina"));
    report::RawPrinter::send(QStringLiteral("Matricial"), "ESC", 3);
    EXPECT_EQ(QString::fromUtf8(tests::readFile(dir.filePath(QStringLiteral("args")))).section(QLatin1Char('|'), 0, 7),
              QStringLiteral("-d|Matricial|-o|raw|-n|3|-o|media=Custom.80x300mm"));
}

// "Print to file" in the print dialog: the PDF lands at the chosen path, on a form's size too, and the print
// command is never called; an unknown printer is told in the user's language.
TEST(PrinterForms, APrintToAFileWritesThePdfAtItsPathAndAMissingPrinterIsToldInPortuguese)
{
    sys::PrinterForms::clear();
    const auto limpa = qScopeGuard([] {
        sys::PrinterForms::clear();
        sys::Desktop::setPrintCommand({});
    });
    QTemporaryDir dir;
    sys::Desktop::setPrintCommand({impressora(dir)});
    report::Report r(QStringLiteral("Listagem"));
    r.titleBand().height = 10;
    r.titleBand().add<report::LabelItem>(QStringLiteral("lbl"), QStringLiteral("LISTAGEM")).setGeometry(0, 0, 60, 6);
    const report::Document doc = r.render();

    sys::PrinterChoice arquivo;
    arquivo.printer = QStringLiteral("Matricial");
    arquivo.copies = 2;
    arquivo.outputFile = dir.filePath(QStringLiteral("saida.pdf"));
    const report::DocumentOutput::PrintOptions o = report::DocumentOutput::optionsFor(arquivo);
    EXPECT_EQ(o.copies, 2);
    report::DocumentOutput::print(doc, o);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(arquivo.outputFile), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 1);

    // on a form the file has the form's pages, and still no job goes to the print command
    sys::PrinterForms::define(QStringLiteral("Custom"), 18, 18);
    sys::PrinterForms::setDefault(QStringLiteral("Matricial"), QStringLiteral("Custom"));
    arquivo.outputFile = dir.filePath(QStringLiteral("formulario.pdf"));
    report::DocumentOutput::print(doc, report::DocumentOutput::optionsFor(arquivo));
    QPdfDocument form;
    ASSERT_EQ(form.load(arquivo.outputFile), QPdfDocument::Error::None);
    EXPECT_NEAR(form.pagePointSize(0).width() / 72 * 25.4, 180, 0.5);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("args"))));

    report::DocumentOutput::PrintOptions semFila;
    semFila.printerName = QStringLiteral("Fila Que Nao Existe");
    try {
        report::DocumentOutput::print(doc, semFila);
        ADD_FAILURE() << "printed on a printer that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Impressora não encontrada: Fila Que Nao Existe"));
    }
}

} // namespace
