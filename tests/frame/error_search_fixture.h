#pragma once
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "tests/support/test_database.h"
#include "tests/ui/ui_session.h"
#include <gtest/gtest.h>
#include <memory>

// A window test: "Data_Base" bound to a connection of its own to this executable's database, and scripted
// dialogs and modal windows (an unexpected one fails the test).
class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = std::make_unique<db::Connection>(tests::conninfo());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
        session = std::make_unique<UiSession>();
    }
    void TearDown() override
    {
        session.reset();
        database.reset();
        conn.reset();
    }
    // One value through the test's connection, as text ("" for null).
    QString value(const QString& sql)
    {
        const db::Result r = conn->exec(sql);
        return r.rowCount() && !r.isNull(0, 0) ? QString::fromUtf8(r.rawValue(0, 0)) : QString();
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<UiSession> session;
};
