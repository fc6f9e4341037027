// The adapter simulator's automatic customers, on the model driven by hand: the PC must see a
// declined customer's session end before the next customer comes.
#include "adapter_model.h"

#include <gtest/gtest.h>

#include <string>

namespace mdbsim {
namespace {

std::string Poll(AdapterModel& model, std::uint64_t nowMs) {
    return model.Receive("D,STATUS", nowMs).at(0);
}

// A customer presents a card every six seconds; every vend is declined. The vend request comes
// late (as when the photo booth was busy), so the declined session ends after the next customer
// was due: that customer walks away, and the next one comes a whole period after the end.
TEST(AdapterModelCustomers, ACustomerWhoseVendIsDeclinedWalksAway) {
    AdapterModel model({.resultDelayMs = 1500, .customerEveryMs = 6000, .declineEvery = 1});
    model.Receive("D,1", 0);
    Poll(model, 0); // the reset reported
    model.Receive("D,READER,1", 0);
    model.Tick(0);
    model.Tick(6000);
    ASSERT_EQ(model.GetState(), State::Credit);

    model.Receive("D,REQ,1.50,3", 11000);
    model.Tick(12500);
    EXPECT_EQ(Poll(model, 12600).rfind("d,STATUS,RESULT,-1,", 0), 0u);
    model.Tick(12700);
    EXPECT_EQ(Poll(model, 13100).rfind("d,STATUS,IDLE,", 0), 0u);
    model.Tick(18599);
    EXPECT_EQ(model.GetState(), State::Idle);
    model.Tick(18600);
    EXPECT_EQ(model.GetState(), State::Credit);
    EXPECT_EQ(model.Declined(), 1);
}

} // namespace
} // namespace mdbsim
