#pragma once
#include "platform/db/params.h"
#include <QString>
#include <memory>

namespace db {

class Database;

// Calls a server function or procedure ("schema.name" or "package.name"; of "schema.package.name" the
// last two parts name it) with input, output and input-output parameters. Parameters not defined by the
// caller are read from the server's catalogue on prepare, in the routine's argument order (a function's
// value first, as the parameter "Result" of type Result); parameters the caller defined are matched to
// the routine's arguments by name. A function runs as "select * from f(...)", a procedure as
// "CALL p(...)" with NULL in the place of each output argument; output parameters receive the returned
// row's values.
class StoredProc {
public:
    explicit StoredProc(const QString& name = {}, const QString& databaseName = QStringLiteral("Data_Base"));
    ~StoredProc();

    QString name;
    QString databaseName;
    QString storedProcName;
    Params& params() { return params_; }
    Param& paramByName(const QString& n) { return params_.paramByName(n); }

    void prepare();
    void unprepare();
    void execProc(); // runs it; output parameters receive the server's values

private:
    struct Routine;
    Params params_;
    bool prepared_ = false;
    std::unique_ptr<Routine> routine_;
    QString preparedFor_;
};

} // namespace db
