// Faults of the photo booth application, in process: its window closes in the middle of a payment
// and comes back, or it takes its time over the acknowledgement while the reader goes on.
#include "reliability/journalled_rig.h"
#include "support/held_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::JournalledRig;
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
        rig.Run(10s);
        EXPECT_EQ(rig.Acknowledgements(), 0u);
        EXPECT_EQ(rig.adapter.Count("D,END"), 0);
        EXPECT_EQ(rig.view.GetText(ViewText::BoothStatus), L"Fotivo is not running");

        rig.Show(L"Ready");
        rig.Run(5s);
        if (c.moment == Moment::CardTaken) {
            rig.adapter.model.RemoveCard();
            rig.Run(2s);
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
    rig.desktop.whileHandling = [&] { rig.RunReader(2s); };
    EXPECT_TRUE(rig.Pay());
    EXPECT_EQ(rig.adapter.model.Completed(), 1);
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
}

// The photo booth cannot be told of an approved vend: it does not answer (it hangs, or takes
// longer than the bound), it runs with higher privileges, or it has gone and is not back before
// the reader's time runs out. The customer is not charged: the vend is ended as failed ("D,END,-1",
// never "D,END"), the event log says so, the journal has the failed vend's row and the sales
// summary counts no sale. Once the photo booth is reachable again, the next payment works.
TEST(BoothFaults, AnApprovalThePhotoBoothCannotBeToldOfIsEndedAsFailed) {
    const struct {
        const char* name;
        std::uint32_t refusal; // 0: the window is closed instead
        const wchar_t* why;
    } cases[] = {
        {"does not answer", kErrorTimeout, L"the photo booth application did not answer"},
        {"higher privileges", kErrorAccessDenied,
         L"the photo booth application does not accept messages from Cassivo"},
        {"gone for longer than the reader waits", 0,
         L"the photo booth application could not be told within 15 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalledRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        ASSERT_TRUE(rig.PayUntil(PaymentRig::Moment::VendRequested));
        if (c.refusal != 0)
            rig.desktop.RefuseMessages(rig.booth, c.refusal);
        else
            rig.CloseBooth();
        rig.adapter.model.Approve();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }));
        rig.Run(2s);

        EXPECT_EQ(rig.Acknowledgements(), 0u);
        EXPECT_EQ(rig.adapter.Count("D,END"), 0);
        EXPECT_GE(rig.adapter.Count("D,END,-1"), 1);
        EXPECT_EQ(rig.adapter.model.Completed(), 0);
        EXPECT_TRUE(rig.Logged(std::wstring(L"Approved payment not acknowledged: ") + c.why +
                               L". The vend is ended as failed, the customer is not charged"));
        EXPECT_EQ(rig.Events(),
                  (std::vector<std::string>{"requested", "approved", "not delivered, vend ended as failed"}));
        EXPECT_EQ(rig.Today().approved, 0);
        EXPECT_EQ(rig.Today().approvedSum, 0);

        if (c.refusal != 0)
            rig.desktop.RefuseMessages(rig.booth, 0);
        else
            rig.Show(L"Ready");
        rig.Run(2s);
        EXPECT_EQ(rig.Acknowledgements(), 0u) << "told of the failed vend after all";
        EXPECT_TRUE(rig.Pay());
        EXPECT_EQ(rig.Today().approved, 1);
        EXPECT_EQ(rig.Today().approvedSum, 250);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// The journal's disk stops answering (a network folder whose server has gone) before a payment.
// The photo booth is told of each approval after a short wait all the same and the sales are
// completed; the event log says once that the journal is slow; once the disk answers, every row
// is there.
TEST(BoothFaults, AJournalDiskThatStopsAnsweringNeverHoldsBackThePhotoBooth) {
    JournalledRig rig(testing::HeldDisk::Append);
    ASSERT_TRUE(rig.ReachIdle());
    {
        testing::DiskHeld held;
        ASSERT_TRUE(rig.Pay());
        ASSERT_TRUE(rig.Pay());
        EXPECT_EQ(rig.Acknowledgements(), 2u);
        EXPECT_EQ(rig.adapter.model.Completed(), 2);
        EXPECT_EQ(rig.TimesLogged(L"is slow to write"), 1);
    }
    std::vector<std::string> payment = {"requested", "approved", "booth told", "completed"};
    std::vector<std::string> both = payment;
    both.insert(both.end(), payment.begin(), payment.end());
    EXPECT_EQ(rig.Events(), both);
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
}

// The system may deliver a window event while the tick waits for the photo booth to take
// "Payment accepted" (here the photo booth changes its caption as it handles the message, and the
// event asks for a tick at once). That tick runs after the one that sends, never inside it: the
// photo booth hears of the vend once.
TEST(BoothFaults, AWindowEventWhileThePhotoBoothTakesTheAcknowledgementStartsNoTickInsideIt) {
    PaymentRig rig;
    ASSERT_TRUE(rig.ReachIdle());
    int nested = 0;
    rig.desktop.whileHandling = [&] {
        rig.Show(L"Ready, printing");
        if (nested++ == 0)
            rig.controller.OnTimer(Tick::Early);
    };
    EXPECT_TRUE(rig.Pay());
    EXPECT_EQ(rig.Acknowledgements(), 1u);
    EXPECT_EQ(rig.adapter.model.Completed(), 1);
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
}

// Asked to close (the setup program's WM_CLOSE, the Close button) while a payment is in hand, the
// program finishes it or ends it safely first, a few seconds at most: a vend approved meanwhile is
// acknowledged and completed before the window goes; an approval the photo booth cannot hear of is
// ended on the way out without a sale and stays on record; with nothing in hand it closes at once
// and asks no customer to pay any more.
TEST(BoothFaults, AskedToCloseWithAPaymentInHandFinishesItOrEndsItSafely) {
    enum class Moment { Idle, VendUnderWay, ApprovedBoothGone };
    const struct {
        const char* name;
        Moment moment;
        bool closesAtOnce;
        int completed;
        std::vector<std::string> events;
        const wchar_t* why;
    } cases[] = {
        {"nothing in hand", Moment::Idle, true, 0, {}, L"Cassivo closes: asked to close, no payment in hand"},
        {"vend under way, approved during the wait",
         Moment::VendUnderWay,
         false,
         1,
         {"requested", "approved", "booth told", "completed"},
         L"Cassivo closes: the payment in hand has ended"},
        {"approved, photo booth gone",
         Moment::ApprovedBoothGone,
         false,
         0,
         {"requested", "approved", "lost with the adapter"},
         L"Cassivo closes: the payment in hand did not end within 5 s; the reader ends it on the way out without "
         L"a sale"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalledRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        if (c.moment != Moment::Idle) {
            ASSERT_TRUE(rig.PayUntil(PaymentRig::Moment::VendRequested));
            if (c.moment == Moment::ApprovedBoothGone) {
                rig.CloseBooth();
                rig.adapter.model.Approve();
                ASSERT_TRUE(
                    rig.RunUntil([&] { return rig.session.GetTransactionStatus() == TransactionSucceeded; }));
            }
        }
        ASSERT_EQ(rig.controller.RequestClose(), c.closesAtOnce);
        if (c.moment == Moment::VendUnderWay)
            rig.adapter.model.Approve();
        if (!c.closesAtOnce) {
            EXPECT_TRUE(rig.RunUntil([&] { return rig.controller.ReadyToClose(); }, kCloseWait + 1s));
        } else {
            // The window lingers a moment: no customer is asked to pay any more.
            int requests = rig.adapter.Count("D,REQ,2.50,7");
            rig.adapter.model.PresentCard(rig.clock.Now());
            rig.Run(3s);
            EXPECT_EQ(rig.adapter.Count("D,REQ,2.50,7"), requests);
        }
        EXPECT_TRUE(rig.Logged(c.why));
        rig.controller.Shutdown();
        EXPECT_EQ(rig.adapter.model.Completed(), c.completed);
        EXPECT_EQ(rig.Acknowledgements(), static_cast<std::size_t>(c.completed));
        EXPECT_EQ(rig.Events(), c.events);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

} // namespace
} // namespace cassivo
