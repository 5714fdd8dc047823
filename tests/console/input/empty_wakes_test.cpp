#include "console/input/empty_wakes.h"

#include <gtest/gtest.h>

namespace {

// The key wait's count of wakes that found nothing to read: only an
// unbroken run of them means the terminal stopped answering.
TEST(EmptyWakes, OnlyAnUnbrokenRunMeansTheTerminalStoppedAnswering)
{
    struct Case {
        const char* name;
        int wakesBeforeAByte;  // empty wakes, then a byte read; repeated
        int runs;
        bool gone;
    };
    const Case cases[] = {
        {"one run past the limit", EmptyWakes::LIMIT + 1, 1, true},
        {"one run up to the limit", EmptyWakes::LIMIT, 1, false},
        {"many runs up to the limit, each ended by a byte", EmptyWakes::LIMIT, 20, false},
        {"typing, a wake for nothing now and then", 1, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyWakes wakes;
        bool gone = false;
        for (int run = 0; run < c.runs; ++run) {
            for (int i = 0; i < c.wakesBeforeAByte; ++i) gone = wakes.wokeForNothing() || gone;
            wakes.byteRead();
        }
        EXPECT_EQ(gone, c.gone);
    }
}

}  // namespace
