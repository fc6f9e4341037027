// Faults of the photo booth application, in process: its window closes in the middle of a payment
// and comes back, or it takes its time over the acknowledgement while the reader goes on.
#include "reliability/payment_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::PaymentRig;

// The photo booth application goes away at each moment of a payment and is started again ten
// seconds later. A vend approved meanwhile is acknowledged once, after the restart, and only then
// completed; a customer who had not yet been asked is not charged; the next payment works.
TEST(BoothFaults, PhotoBoothClosedInTheMiddleOfAPaymentAndRestarted) {
    using Moment = PaymentRig::Moment;
    const struct {
        const char* name;
        Moment moment;
        int completed; // sales completed by the end
    } cases[] = {
        {"card presented", Moment::CardTaken, 0},
        {"vend requested", Moment::VendApproved, 1},
        {"approved, not yet acknowledged", Moment::ApprovedNotYetAcknowledged, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        ASSERT_TRUE(rig.PayUntil(c.moment));
        rig.CloseBooth();
        rig.ticking = true;
        rig.Run(10000);
        EXPECT_EQ(rig.Acknowledgements(), 0u);
        EXPECT_EQ(rig.adapter.Count("D,END"), 0);
        EXPECT_EQ(rig.view.GetText(ViewText::BoothStatus), L"Fotivo is not running");

        rig.Show(L"Ready");
        rig.Run(5000);
        if (c.moment == Moment::CardTaken) {
            rig.adapter.model.RemoveCard();
            rig.Run(2000);
        }
        EXPECT_EQ(rig.adapter.model.Completed(), c.completed);
        EXPECT_EQ(rig.Acknowledgements(), static_cast<std::size_t>(c.completed));
        EXPECT_TRUE(rig.Pay());
        EXPECT_TRUE(rig.TickRuns());
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// The photo booth application takes two seconds over "Payment accepted" while the reader keeps
// polling: the sale must not be completed before the photo booth has taken the message.
TEST(BoothFaults, PhotoBoothSlowToTakeTheAcknowledgement) {
    PaymentRig rig;
    ASSERT_TRUE(rig.ReachIdle());
    rig.desktop.whileHandling = [&] { rig.RunReader(2000); };
    EXPECT_TRUE(rig.Pay());
    EXPECT_EQ(rig.adapter.model.Completed(), 1);
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
}

} // namespace
} // namespace cassivo
