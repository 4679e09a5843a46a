#pragma once
#include <QString>
#include <stdexcept>

namespace finance::slips {

// A refusal of the bank-slip engine (a bank without rules, an operation a bank does not offer, a title that
// does not fit a file layout); the message is the user's.
class ErroBoleto : public std::runtime_error {
public:
    explicit ErroBoleto(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A value that does not fit its field of a file layout (too long, negative, not above zero).
class CampoNaoCabe : public ErroBoleto {
public:
    using ErroBoleto::ErroBoleto;
};

} // namespace finance::slips
