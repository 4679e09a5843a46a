#pragma once
#include "platform/db/params.h"
#include <QString>

namespace db {

class Database;

// Calls a server function or procedure ("schema.name" or "package.name") with input, output and
// input-output parameters. Parameters not defined by the caller are read from the server's catalogue
// on prepare, in the routine's argument order; a function's value is the parameter of type Result.
class StoredProc {
public:
    explicit StoredProc(const QString& name = {}, const QString& databaseName = QStringLiteral("Data_Base"));

    QString name;
    QString databaseName;
    QString storedProcName;
    Params& params() { return params_; }
    Param& paramByName(const QString& n) { return params_.paramByName(n); }

    void prepare();
    void unprepare() { prepared_ = false; }
    void execProc();   // runs it; output parameters receive the server's values

private:
    Params params_;
    bool prepared_ = false;
};

} // namespace db
