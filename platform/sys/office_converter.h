#pragma once
#include <QString>

namespace sys {

// LibreOffice without a window, for what an in-process merge cannot do: PDF for printing and old word-processor
// formats (.doc, .rtf) to ODT. Optional at run time.
class OfficeConverter {
public:
    // The program: the one set here, else $CTE_SOFFICE_COMMAND, else "soffice" found on the PATH; empty when
    // there is none.
    static QString program();
    static void setProgram(const QString& program); // tests; empty: back to the default
    // The program can be run (a program that is no executable file counts as none).
    static bool available();

    // Converts the file into outFolder as format ("pdf", "odt") and answers the written file. The converter
    // runs with a profile of its own in profileFolder (a private folder), no shell in between, and is ended
    // after timeoutMs. Throws std::runtime_error with the converter's own error output.
    static QString convert(const QString& file, const QString& format, const QString& outFolder,
                           const QString& profileFolder, int timeoutMs = 180000);
};

} // namespace sys
