#pragma once
#include <QString>
#include <stdexcept>

namespace xml {

// Failure to read, sign, verify or validate an XML document; the message (in Portuguese) names the line,
// element or file concerned.
class XmlError : public std::runtime_error {
public:
    explicit XmlError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace xml
