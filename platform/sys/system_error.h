#pragma once
#include <QString>
#include <stdexcept>

namespace sys {

// Failure of a machine service (file, process, library, PDF, spreadsheet); the message says what failed.
class SystemError : public std::runtime_error {
public:
    explicit SystemError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace sys
