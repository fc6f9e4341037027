// The adapter simulator's automatic customers, on the model driven by hand: the PC must see a
// declined customer's session end before the next customer comes.
#include "adapter_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace mdbsim {
namespace {

using namespace std::chrono_literals;

std::string Poll(AdapterModel& model, std::chrono::milliseconds now) {
    return model.Receive("D,STATUS", now).at(0);
}

// A customer presents a card every six seconds; every vend is declined. The vend request comes
// late (as when the photo booth was busy), so the declined session ends after the next customer
// was due: that customer walks away, and the next one comes a whole period after the end.
TEST(AdapterModelCustomers, ACustomerWhoseVendIsDeclinedWalksAway) {
    AdapterModel model({.resultDelay = 1500ms, .customerEvery = 6s, .declineEvery = 1});
    model.Receive("D,1", 0ms);
    Poll(model, 0ms); // the reset reported
    model.Receive("D,READER,1", 0ms);
    model.Tick(0ms);
    model.Tick(6s);
    ASSERT_EQ(model.GetState(), State::Credit);

    model.Receive("D,REQ,1.50,3", 11s);
    model.Tick(12500ms);
    EXPECT_EQ(Poll(model, 12600ms).rfind("d,STATUS,RESULT,-1,", 0), 0u);
    model.Tick(12700ms);
    EXPECT_EQ(Poll(model, 13100ms).rfind("d,STATUS,IDLE,", 0), 0u);
    model.Tick(18599ms);
    EXPECT_EQ(model.GetState(), State::Idle);
    model.Tick(18600ms);
    EXPECT_EQ(model.GetState(), State::Credit);
    EXPECT_EQ(model.Declined(), 1);
}

} // namespace
} // namespace mdbsim
