#pragma once
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "tests/support/test_database.h"
#include <gtest/gtest.h>
#include <memory>

// A "Data_Base" bound to a fresh connection to this executable's database.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = std::make_unique<db::Connection>(tests::conninfo());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
    }
    void TearDown() override
    {
        database.reset();
        conn.reset();
    }
    void exec(const QString& sql) { conn->execScript(sql); }
    // One value through this test's connection, as text ("" for null).
    QString value(const QString& sql)
    {
        const db::Result r = conn->exec(sql);
        return r.rowCount() && !r.isNull(0, 0) ? QString::fromUtf8(r.rawValue(0, 0)) : QString();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};
