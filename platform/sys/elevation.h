#pragma once
#include "platform/sys/process_runner.h"
#include <QString>
#include <QStringList>

namespace sys {

// Runs a program with administrator rights through the desktop's elevation tool (pkexec: the user
// confirms in the desktop's own prompt). The tool is the command set here, else the program named by
// $CTE_ELEVATION_COMMAND, else pkexec; it receives the program's full path and its arguments.
class Elevation {
public:
    static QStringList command();
    static void setCommand(const QStringList& command); // empty: back to the default

    // Waits for the end with the event loop running. The exit status is the program's; pkexec answers
    // 126 when the user dismissed the prompt and 127 when it could not authorise or run the program.
    static ProcessResult run(const QString& program, const QStringList& arguments);
};

} // namespace sys
