// "Data_Base" on this executable's database, with scripted dialogs and modal windows, for window tests.
#pragma once
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "tests/support/test_database.h"
#include "tests/ui/ui_session.h"
#include <gtest/gtest.h>
#include <memory>

class WindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        connection_ = new db::Connection(tests::conninfo());
        database_ = new db::Database(QStringLiteral("Data_Base"));
        database_->bindHandle(connection_);
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
        delete connection_;
        connection_ = nullptr;
    }

    UiSession session;

    inline static db::Connection* connection_ = nullptr;
    inline static db::Database* database_ = nullptr;
};
