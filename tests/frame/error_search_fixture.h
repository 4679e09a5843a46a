#pragma once
#include "tests/db/db_fixture.h"
#include "tests/ui/ui_session.h"
#include <memory>

// A window test: "Data_Base" bound to a connection of its own to this executable's database, and scripted
// dialogs and modal windows (an unexpected one fails the test).
class FrameWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session = std::make_unique<UiSession>();
    }
    void TearDown() override
    {
        session.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<UiSession> session;
};
