#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the dataset layer. Server errors keep the server's message and SQLSTATE.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, const QString& sqlState = {});
    const QString& message() const { return message_; }
    const QString& sqlState() const { return sqlState_; }

private:
    QString message_;
    QString sqlState_;
};

} // namespace db
