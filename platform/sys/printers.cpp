/*
 * Lists printers and watches a print queue by running an external command and counting its lines
 * of output. waitForPrinterQueue repeats that query from a timer inside a local event loop until
 * no jobs are left or the time is up.
 */
#include "platform/sys/printers.h"
#include "platform/sys/process_runner.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrinterInfo>
#include <QTimer>

namespace sys {

namespace {

std::function<QStringList()>& source()
{
    static std::function<QStringList()> s;
    return s;
}

} // namespace

QStringList printerNames() { return source() ? source()() : QPrinterInfo::availablePrinterNames(); }

void setPrinterNamesSource(std::function<QStringList()> s) { source() = std::move(s); }

int printerQueueJobs(const QString& printer)
{
    // A name with a leading dash would be read by the command as an option.
    if (printer.startsWith(QLatin1Char('-')))
        return 0;
    const QString fromEnvironment = qEnvironmentVariable("CTE_LPSTAT_COMMAND");
    RunOptions options;
    options.timeoutMs = 10000;
    QStringList arguments{QStringLiteral("-o")};
    if (!printer.isEmpty())
        arguments << printer;
    const ProcessResult r = runProcess(fromEnvironment.isEmpty() ? QStringLiteral("lpstat") : fromEnvironment, arguments, options);
    // A failed query looks like an empty queue, so it also ends waitForPrinterQueue.
    if (!r.succeeded())
        return 0;
    int jobs = 0;
    // Each non-blank line is one job; the final newline leaves an empty piece that must not count.
    for (const QByteArray& line : r.standardOutput.split('\n'))
        if (!line.trimmed().isEmpty())
            ++jobs;
    return jobs;
}

void waitForPrinterQueue(const QString& printer, int maxMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(500);
    // The first query comes after 500 ms, not at once. The time limit is tested first, which
    // spares a last query.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (elapsed.elapsed() >= maxMs || printerQueueJobs(printer) == 0)
            loop.quit();
    });
    tick.start();
    loop.exec();
}

} // namespace sys
