#pragma once
#include <QByteArray>
#include <QString>

namespace report {

// Sends bytes unchanged to a print queue ("lp -d QUEUE -o raw"), as dot-matrix forms need.
class RawPrinter {
public:
    // Throws std::runtime_error with lp's message when the queue refuses the job or lp cannot run.
    static void send(const QString& queue, const QByteArray& data, int copies = 1);
    static void sendFile(const QString& queue, const QString& fileName, int copies = 1);
    // Writes the bytes to a file (a printer port or a file to send later); throws std::runtime_error.
    static void writeFile(const QString& fileName, const QByteArray& data);
    // The program run to queue jobs; empty (the default): the desktop's print command ($CTE_PRINT_COMMAND or "lp").
    static QString program;
};

} // namespace report
