#pragma once
#include <QString>
#include <stdexcept>

namespace fiscal {

// A failure of a fiscal-document component (bad TX2 text, schema fault, certificate, configuration,
// refused operation); the message is in Portuguese and names the line, field, element, file or service.
class FiscalError : public std::runtime_error {
public:
    explicit FiscalError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace fiscal
