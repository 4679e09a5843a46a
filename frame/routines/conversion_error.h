#pragma once
#include <QString>
#include <stdexcept>

namespace frame {

// A value that does not convert to the type a routine needs (a non-digit in a check-digit text, a text that is
// not hexadecimal, a variant that is not a truth value). The message is meant for the error window.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace frame
