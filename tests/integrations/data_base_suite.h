#pragma once
// A suite whose tests run on the module's database "Data_Base", bound to one connection of the test database
// for the whole suite; its parameters name the test database too, for the integrations' own connections.
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "tests/support/test_database.h"
#include <gtest/gtest.h>

namespace integrationstest {

class DataBaseSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        connection_ = new db::Connection(tests::conninfo());
        database_ = new db::Database(QStringLiteral("Data_Base"));
        database_->setParams({QStringLiteral("SERVER NAME=") + tests::conninfo(), QStringLiteral("USER NAME="),
                              QStringLiteral("PASSWORD="), QStringLiteral("DEFAULT COMPANY=1")});
        database_->bindHandle(connection_);
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
        delete connection_;
        connection_ = nullptr;
    }

    static inline db::Connection* connection_ = nullptr;
    static inline db::Database* database_ = nullptr;
};

} // namespace integrationstest
