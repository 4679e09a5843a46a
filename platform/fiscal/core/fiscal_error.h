#pragma once
#include <QString>
#include <stdexcept>

namespace fiscal {

// A failure of a fiscal-document component (bad TX2 text, schema fault, certificate, configuration,
// refused operation); the message is in Portuguese and names the line, field, element, file or service.
class FiscalError : public std::runtime_error {
public:
    explicit FiscalError(const QString& message, bool mayHaveArrived = false);
    const QString& message() const { return message_; }
    // The message went out and the failure came after it (a time-out, a broken connection, a reply cut
    // short or unreadable): the authority may have acted on it.
    bool mayHaveArrived() const { return mayHaveArrived_; }

private:
    QString message_;
    bool mayHaveArrived_ = false;
};

} // namespace fiscal
