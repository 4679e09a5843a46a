#pragma once
// What every benchmark program shares: the smoke run (CTE_BENCH_SMOKE set: each program once on its smallest
// size, as ./test runs them, timing nothing that is checked) and a demo database of its own.
#include "tests/support/test_database.h"
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace bench {

inline bool smoke() { return std::getenv("CTE_BENCH_SMOKE") != nullptr; }

// The size asked for: the smallest in a smoke run, else the argument given (its least the smallest), else the
// program's own.
inline int size(int argc, char** argv, int index, int usual, int smallest)
{
    if (smoke())
        return smallest;
    return argc > index ? std::max(smallest, std::atoi(argv[index])) : usual;
}

// A database made from the demo files by their one loader (a clone of the demo template ./test makes, or
// database/create-db --demo), dropped when the program ends unless kept.
class DemoDatabase {
public:
    explicit DemoDatabase(const QString& name) : name_(name) { ok_ = tests::makeDemoDatabase(name_); }
    ~DemoDatabase()
    {
        if (!keep_)
            std::system(("dropdb --if-exists --force '" + name_.toStdString() + "' >/dev/null 2>&1").c_str());
    }
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;
    bool ok() const { return ok_; }
    const QString& name() const { return name_; }
    QString conninfo() const { return QStringLiteral("dbname=") + name_; }
    // Left for looking at afterwards: not dropped.
    void keep() { keep_ = true; }

private:
    QString name_;
    bool ok_ = false;
    bool keep_ = false;
};

} // namespace bench
