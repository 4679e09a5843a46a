#pragma once
#include "platform/sys/printers.h"
#include "platform/sys/process_runner.h"
#include <QString>
#include <QStringList>

namespace sys {

// The desktop's file opener and print command. Each command is a program with leading arguments; the
// file goes last, as one argument, with its absolute path (so a name never reads as an option).
// The command is the one set here, else the program named by $CTE_OPEN_COMMAND / $CTE_PRINT_COMMAND,
// else xdg-open / lp.
class Desktop {
public:
    static QStringList openCommand();
    static void setOpenCommand(const QStringList& command); // empty: back to the default
    static QStringList printCommand();
    static void setPrintCommand(const QStringList& command); // empty: back to the default

    // Hands the file to the opener; false (errorString: why) when it could not start or, within 3 s, ended
    // with a failure (no program for the file). One still running then is left to run.
    static bool openFile(const QString& path, QString* errorString = nullptr);
    // Prints the file (on the default printer, or "-d PRINTER"; "-n COPIES" for more than one) and waits for
    // the command's answer.
    static ProcessResult printFile(const QString& path, const QString& printer = {}, int copies = 1);
    // The same on the printer of a print dialog's choice; with "print to file" the PDF at path is copied onto
    // the chosen file instead (replacing it) and no command runs.
    static ProcessResult printFile(const QString& path, const PrinterChoice& choice);
};

} // namespace sys
