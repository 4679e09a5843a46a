/*
 * Converts documents by running LibreOffice as a separate process and checking that the expected
 * file appeared. The program comes from the override, the environment or the PATH, and is looked
 * up again on each call. A conversion prepares the folders, removes an old result, runs the
 * process and turns a failure into an exception.
 */
#include "platform/sys/office_converter.h"
#include "platform/sys/process_runner.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

namespace sys {

namespace {

QString& overrideProgram()
{
    // The static is created on first use, and setProgram assigns through the returned reference.
    static QString p;
    return p;
}

} // namespace

QString OfficeConverter::program()
{
    if (!overrideProgram().isEmpty())
        return overrideProgram();
    const QString fromEnvironment = qEnvironmentVariable("CTE_SOFFICE_COMMAND");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

void OfficeConverter::setProgram(const QString& program) { overrideProgram() = program; }

bool OfficeConverter::available()
{
    const QString p = program();
    if (p.isEmpty())
        return false;
    // A bare name is searched on the PATH, while anything with a "/" is tested as a path.
    const QFileInfo info(p.contains(QLatin1Char('/')) ? p : QStandardPaths::findExecutable(p));
    return info.isFile() && info.isExecutable();
}

QString OfficeConverter::convert(const QString& file, const QString& format, const QString& outFolder,
                                 const QString& profileFolder, int timeoutMs)
{
    const QString soffice = program();
    if (!available())
        throw std::runtime_error("LibreOffice (soffice) não está instalado.");
    const QFileInfo source(file);
    if (!QDir().mkpath(outFolder) || !QDir().mkpath(profileFolder))
        throw std::runtime_error(QStringLiteral("A pasta %1 não pôde ser criada.").arg(outFolder).toStdString());
    // Only the last suffix is replaced, so "a.b.doc" becomes "a.b.pdf".
    const QString target = QDir(outFolder).filePath(source.completeBaseName() + QLatin1Char('.') + format);
    // An old result must go first, or the check after the run could take it for a new one.
    QFile::remove(target);
    RunOptions options;
    options.timeoutMs = timeoutMs;
    options.keepEventsRunning = true;
    options.workingFolder = outFolder;
    // Paths are passed as absolute because the process runs in outFolder, where relative ones
    // would resolve differently.
    const ProcessResult r = runProcess(soffice,
                                       {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                        QStringLiteral("-env:UserInstallation=")
                                            + QUrl::fromLocalFile(QFileInfo(profileFolder).absoluteFilePath()).toString(),
                                        QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                                        QFileInfo(outFolder).absoluteFilePath(), source.absoluteFilePath()},
                                       options);
    // A successful exit is not enough; the file must exist as well. The reason given is the
    // process's error output, its described failure, or a general text when both are empty.
    if (!r.succeeded() || !QFileInfo(target).isFile()) {
        QString why = r.succeeded() ? QString::fromLocal8Bit(r.standardError).trimmed() : r.describe();
        if (why.isEmpty())
            why = QStringLiteral("nenhum arquivo %1 foi gerado").arg(format);
        throw std::runtime_error(QStringLiteral("A conversão de %1 para %2 falhou: %3")
                                     .arg(source.fileName(), format.toUpper(), why)
                                     .toStdString());
    }
    return target;
}

} // namespace sys
