// Faults of the adapter on the serial line, in process: the session takes the adapter model's
// lines through HandleLine, the controller ticks once a second, and the ledger checks every
// payment. After each fault the tick must still run and the next payment must come through.
#include "reliability/payment_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::PaymentRig;

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += static_cast<char>(b);
    return bytes;
}

TEST(AdapterFaults, GarbageBinaryAndHugeLinesAmidEveryPayment) {
    const struct {
        const char* name;
        std::vector<std::string> lines; // sent before every reply of the adapter
    } cases[] = {
        {"garbage", {"\x01garbage\xfe,#,x"}},
        {"every byte", {AllBytes(), std::string("d,STATUS,\0IDLE,", 15)}},
        {"10 kB line", {std::string(10240, 'x')}},
        {"10 kB of configuration", {"d,STATUS,?,#," + std::string(10240, '9')}},
        {"fragments", {",", "#", "d,", "d,STATUS", "d,STATUS,", "D,ERR", "v,", "h,2,x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentRig rig;
        rig.noise = c.lines;
        ASSERT_TRUE(rig.ReachIdle());
        EXPECT_TRUE(rig.Pay());
        EXPECT_TRUE(rig.Pay());
        EXPECT_TRUE(rig.TickRuns());
        rig.noise.clear();
        EXPECT_TRUE(rig.Pay());
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

TEST(AdapterFaults, BurstOfErrorLines) {
    PaymentRig rig;
    ASSERT_TRUE(rig.ReachIdle());
    for (int i = 0; i < 100; ++i)
        for (const char* line :
             {"D,ERR,\"-1\"", "D,ERR,", "D,ERR,\"timeout\"", "D,ERR,\"cashless master busy\""})
            rig.noise.push_back(line);
    EXPECT_TRUE(rig.Pay());
    EXPECT_TRUE(rig.TickRuns());
    rig.noise.clear();
    EXPECT_TRUE(rig.Pay());
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    EXPECT_EQ(rig.Acknowledgements(), 2u);
}

// A configuration line that claims more decimal places than any reader has: no vend request can
// be formed, so none goes out (not an empty line either) and the event log says why, once; the
// customer leaves, the photo booth hears of the failure, and a sound configuration line puts
// everything right again.
TEST(AdapterFaults, GarbledDecimalPlacesSendNoVendRequest) {
    mdbsim::AdapterOptions options = testing::ManualAdapter();
    options.configuration = {}; // status lines without configuration: the garbled one stays
    PaymentRig rig(testing::BoothSettings(), options);
    ASSERT_TRUE(rig.ReachIdle());
    rig.adapter.Deliver("d,STATUS,IDLE,#,3,1978,1,2147483647,30,8");
    rig.Run(1s);
    ASSERT_EQ(rig.session.Snapshot().configuration.decimalPlaces, 2147483647);

    ASSERT_TRUE(rig.adapter.model.PresentCard(rig.clock.Now()));
    rig.Run(5s);
    EXPECT_EQ(rig.session.GetRequestAmount(), 250);
    for (const std::string& command : rig.adapter.sent)
        EXPECT_TRUE(!command.empty() && command.rfind("D,REQ,", 0) != 0) << command;
    const std::vector<std::wstring> logged = rig.view.LogTexts();
    EXPECT_EQ(
        std::count(
            logged.begin(), logged.end(),
            L"Vend request of 250 for product 7 not sent: the reader reports 2147483647 decimal places"),
        1);
    rig.adapter.model.RemoveCard();
    rig.Run(3s);
    EXPECT_EQ(rig.Sent(testing::kCancelled), 1u);

    rig.adapter.Deliver("d,STATUS,IDLE,#,3,1978,1,2,30,8");
    EXPECT_TRUE(rig.Pay());
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
}

// The reader resets while a customer's session is open, and the photo booth has left its payment
// screen when the reader comes back. Whatever the moment, no sale is completed that the photo
// booth was not told about, nothing is acknowledged twice, a session that ended without a vend is
// reported as failed, no request is left for the next customer, and the next payment works.
TEST(AdapterFaults, ReaderResetInTheMiddleOfAVend) {
    using Moment = PaymentRig::Moment;
    const struct {
        const char* name;
        Moment moment;
        std::size_t cancelledReports; // what the photo booth hears of the lost vend
    } cases[] = {
        {"card presented, request set", Moment::RequestSet, 1},
        {"vend requested", Moment::VendRequested, 1},
        // The approved vend went with the reset: the photo booth, never told of it, hears it failed.
        {"approved, not yet acknowledged", Moment::ApprovedNotYetAcknowledged, 1},
        {"acknowledged, not yet ended", Moment::AcknowledgedNotYetEnded, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        ASSERT_TRUE(rig.PayUntil(c.moment));
        // The photo booth has moved on by the time the reader is back.
        rig.adapter.model.Reset();
        rig.Show(L"Browse");
        rig.ticking = true;
        ASSERT_TRUE(rig.RunUntil([&] { return rig.session.GetReaderState() == ReaderState::IDLE; }));
        rig.Run(3s);
        EXPECT_EQ(rig.adapter.Count("D,END"), 0);
        EXPECT_EQ(rig.Sent(testing::kCancelled), c.cancelledReports);

        // A customer taps while the photo booth shows no payment screen.
        ASSERT_TRUE(rig.adapter.model.PresentCard(rig.clock.Now()));
        rig.Run(3s);
        EXPECT_EQ(rig.Adapter(), mdbsim::State::Credit) << "asked the customer to pay";
        rig.adapter.model.RemoveCard();
        rig.Run(2s);
        rig.Show(L"Ready");

        EXPECT_TRUE(rig.Pay());
        EXPECT_TRUE(rig.TickRuns());
        EXPECT_LE(rig.Acknowledgements(), 2u);
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// The adapter ignores every command and answers nothing: idle, while a vend is pending, and after
// the acknowledgement before "D,END". Ten seconds without a line and the session gives it up as if
// it had been unplugged, and says so; the tick goes on, and nothing the photo booth was not told
// of is completed. When it talks again the reconnect finds it on the same port, the interrupted
// payment is never completed, and the next one works.
TEST(AdapterFaults, AdapterFallsSilent) {
    using Moment = PaymentRig::Moment;
    const struct {
        const char* name;
        std::optional<Moment> moment; // none: idle
        std::size_t acknowledgements;
    } cases[] = {
        {"idle", std::nullopt, 0},
        {"vend approved", Moment::VendApproved, 0},
        {"acknowledged", Moment::AcknowledgedNotYetEnded, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentRig rig;
        ASSERT_TRUE(rig.ReachIdle());
        if (c.moment) {
            ASSERT_TRUE(rig.PayUntil(*c.moment));
        }
        rig.adapter.silent = true;
        rig.Run(9s);
        EXPECT_TRUE(rig.session.IsConnected()) << "busy is not silent: nine polls unanswered";
        rig.Run(2s);
        EXPECT_FALSE(rig.session.IsConnected());
        const std::vector<std::wstring> logged = rig.view.LogTexts();
        EXPECT_EQ(std::count(logged.begin(), logged.end(),
                             L"MDB-USB interface not answering on COM3, disconnected"),
                  1);
        EXPECT_TRUE(rig.TickRuns());
        EXPECT_EQ(rig.adapter.Count("D,END"), 0);

        rig.adapter.silent = false;
        ASSERT_TRUE(rig.ReachIdle()) << "the adapter is found again";
        rig.Run(5s);
        EXPECT_EQ(rig.Acknowledgements(), c.acknowledgements);
        EXPECT_EQ(rig.adapter.Count("D,END"), 0) << "a sale completed across the silence";
        EXPECT_TRUE(rig.Pay());
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// The adapter is given up (here it falls silent) after the reader approved a vend that the tick
// had not yet acknowledged, and no connect attempt follows (automatic connect is off). The vend is
// lost with the link: the photo booth is never told "Payment accepted" for it, nothing is
// completed, and the reader shows OFF.
TEST(AdapterFaults, AnApprovalLostWithTheAdapterIsNeverAcknowledged) {
    PaymentRig rig;
    ASSERT_TRUE(rig.ReachIdle());
    ASSERT_TRUE(rig.PayUntil(PaymentRig::Moment::ApprovedNotYetAcknowledged));
    rig.adapter.silent = true;
    rig.RunReader(11s);
    ASSERT_FALSE(rig.session.IsConnected());
    rig.ticking = true;
    rig.Run(3s);
    EXPECT_EQ(rig.Acknowledgements(), 0u);
    EXPECT_EQ(rig.adapter.Count("D,END"), 0);
    EXPECT_EQ(rig.session.GetReaderState(), ReaderState::OFF);
    EXPECT_EQ(rig.session.GetTransactionStatus(), TransactionNone);
    EXPECT_TRUE(rig.TickRuns());
    EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
}

} // namespace
} // namespace cassivo
