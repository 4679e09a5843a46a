#include "platform/sys/finally.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Leaves a scope holding a guard whose cleanup counts and may fail; body may fail too.
std::string leave(bool bodyFails, bool cleanupFails, bool dismiss, int& runs)
{
    try {
        auto guard = sys::finally([&] {
            ++runs;
            if (cleanupFails)
                throw Failure("cleanup");
        });
        if (dismiss)
            guard.dismiss();
        if (bodyFails)
            throw Failure("body");
    } catch (const Failure& e) {
        return e.what();
    }
    return "none";
}

TEST(Finally, CleanupRunsOnEveryWayOutAndOnlyTheFirstFailureLeaves)
{
    struct Case {
        bool bodyFails, cleanupFails, dismiss;
        int runs;
        const char* leaves;
    };
    const Case cases[] = {
        {false, false, false, 1, "none"},   {true, false, false, 1, "body"},
        {false, true, false, 1, "cleanup"}, // a failing cleanup on the normal way out is reported
        {true, true, false, 1, "body"},     // while the body's failure leaves, the cleanup's is dropped
        {false, true, true, 0, "none"},     {true, true, true, 0, "body"},
    };
    for (const Case& c : cases) {
        int runs = 0;
        EXPECT_EQ(leave(c.bodyFails, c.cleanupFails, c.dismiss, runs), c.leaves)
            << c.bodyFails << c.cleanupFails << c.dismiss;
        EXPECT_EQ(runs, c.runs) << c.bodyFails << c.cleanupFails << c.dismiss;
    }
}

TEST(Finally, InsideAHandlerTheNormalWayOutStillReportsTheCleanup)
{
    // A handler has no exception leaving it: a guard made and left there is on its normal way out.
    int runs = 0;
    std::string seen;
    try {
        throw Failure("first");
    } catch (const Failure&) {
        seen = leave(false, true, false, runs);
    }
    EXPECT_EQ(seen, "cleanup");
    EXPECT_EQ(runs, 1);
}

TEST(Finally, AGuardMadeDuringUnwindingReportsItsCleanup)
{
    // A destructor running while an exception leaves may use a guard of its own on its normal way out.
    struct Unwinder {
        std::string& seen;
        int& runs;
        ~Unwinder() { seen = leave(false, true, false, runs); }
    };
    std::string seen;
    int runs = 0;
    try {
        Unwinder u{seen, runs};
        throw Failure("outer");
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "outer");
    }
    EXPECT_EQ(seen, "cleanup");
    EXPECT_EQ(runs, 1);
}

} // namespace
