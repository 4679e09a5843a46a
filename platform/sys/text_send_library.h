#pragma once
// An outside library that sends a text and answers one: loaded by its full path only (never searched for), its
// C export called with zero-terminated Latin-1 texts, and unloaded again after each call. A character outside
// Latin-1 goes as an XML character reference ("&#8364;"); the answer is copied before the library is unloaded.
#include <QString>
#include <array>
#include <stdexcept>

namespace sys {

class TextSendLibraryError : public std::runtime_error {
public:
    enum class Kind {
        Missing, // no file at the path
        Load,    // the loader refused it (detail: the loader's message)
        Call,    // no such export, or no answer from it
    };
    TextSendLibraryError(Kind kind, const QString& detail);
    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }

private:
    Kind kind_;
    QString detail_;
};

// Loads the library at path, calls the export (four texts in, one text out, C calling convention) and unloads it.
QString callTextSendLibrary(const QString& path, const char* exportName, const std::array<QString, 4>& arguments);

// The text as Latin-1 bytes, each character beyond it as a decimal character reference.
QByteArray latin1WithReferences(const QString& text);

} // namespace sys
