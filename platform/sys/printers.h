#pragma once
#include <QStringList>
#include <functional>

namespace sys {

// Where the print dialog sends a job: a printer (empty: the default) with its copies, or, with "print to
// file", the PDF file to write instead of any printer.
struct PrinterChoice {
    QString printer;
    int copies = 1;
    QString outputFile;
    bool toFile() const { return !outputFile.isEmpty(); }
};

// Names of the installed printers, in the system's order.
QStringList printerNames();
// Replaces the system's printer list (tests); an empty function restores it.
void setPrinterNamesSource(std::function<QStringList()> source);

// Jobs waiting in the printer's queue (empty: the default printer), asked of "lpstat -o" (or the program of
// $CTE_LPSTAT_COMMAND); 0 when the queue cannot be asked.
int printerQueueJobs(const QString& printer);
// Waits while the printer's queue holds jobs, asking every 500 ms with the event loop running (windows stay
// responsive), at most maxMs.
void waitForPrinterQueue(const QString& printer, int maxMs = 60000);

} // namespace sys
