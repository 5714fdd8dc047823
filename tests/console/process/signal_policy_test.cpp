#include "console/process/signal_policy.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The handlers' flags exist once: a second policy would share them and
// give back what the first one took.
TEST(SignalPolicy, OnlyOneHoldsTheSignalsAtATime)
{
    {
        SignalPolicy first;
        EXPECT_THROW(SignalPolicy second, std::logic_error);
    }
    EXPECT_NO_THROW(SignalPolicy again) << "given back, the signals can be held anew";
}

}  // namespace
