#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the dataset layer. Server errors keep the server's primary message (the text of a
// RAISE EXCEPTION or the server's own message, without "ERROR:" and position lines), the SQLSTATE and,
// apart, the server's DETAIL line.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, const QString& sqlState = {}, const QString& detail = {});
    const QString& message() const { return message_; }
    const QString& sqlState() const { return sqlState_; }
    const QString& detail() const { return detail_; }

private:
    QString message_;
    QString sqlState_;
    QString detail_;
};

// An apply of cached updates ended by an update-error handler that chose Abort (a silent abort:
// nothing of the apply stays, and no message is meant to be shown).
class ApplyAborted : public DatabaseError {
public:
    ApplyAborted();
};

} // namespace db
