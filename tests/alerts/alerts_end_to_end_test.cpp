// Alerts from end to end, in process: the payment path on the adapter model with the real tick and
// journal (the reliability tests' rig), and at the end of each regular tick what the main window
// hands to the booth's alerts, which post over loopback HTTP to a receiver of the test's own (also
// standing for each chat or push service). The minutes run on the rig's manual clock; delivery takes
// real time on the alerts' own thread.
#include "alerts/booth_alerts.h"
#include "alerts/http_post.h"
#include "alerts/notification_address.h"
#include "controller/alert_watch.h"
#include "link/diagnostic_log.h"
#include "platform/text.h"
#include "reliability/journalled_rig.h"
#include "support/http_receiver.h"
#include "support/log_capture.h"
#include "support/pty_port.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::HttpReceiver;
using testing::PaymentRig;

constexpr char kToken[] = "SECRET-TOKEN";
constexpr wchar_t kBooth[] = L"Fotobox Hall 2";
// Sent last by the test itself: once it has arrived, everything handed before it has too.
constexpr wchar_t kLastWhy[] = L"the end of the test";

std::string AddressAt(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/hooks/" + kToken;
}

// The month's journal file held locked by another program while `locked` is set; its pending file
// and the number file can be written.
struct LockedJournalFile {
    static inline std::atomic<bool> locked = false;
    static bool Append(const std::filesystem::path& file, std::string_view start, std::string_view bytes) {
        std::string name = file.filename().string();
        bool monthFile = name.starts_with("payments-") && !name.ends_with(".pending.csv");
        return !(locked && monthFile) && AppendDurably(file, start, bytes);
    }
};

Settings AlertedBoothSettings() {
    Settings settings = testing::BoothSettings();
    settings.autoConnect = true; // an adapter gone is looked for, and missed
    settings.minComPort = 40;
    settings.maxComPort = 41;
    settings.alertMinutes = 1;
    settings.boothName = kBooth;
    return settings;
}

// One alert as the receiver took it.
struct Delivered {
    std::string event, state, booth, text, time;
    bool operator==(const Delivered&) const = default;
};

// The rig with alerts to the address in the format of the service chosen, wired as the main window
// wires them.
class AlertedRig : public testing::JournalledRig {
public:
    explicit AlertedRig(const std::string& address, AlertService service = AlertService::Automatic)
        : JournalledRig(LockedJournalFile::Append, AlertedBoothSettings()) {
        LockedJournalFile::locked = false;
        settings.alertService = service;
        alerts.Configure(ParseNotificationAddress(Utf8ToWide(address)).address, settings.alertService,
                         settings.boothName, std::chrono::minutes(settings.alertMinutes), PostHttpMessage);
        afterRegularTick = [this] {
            WatchForAlerts(alerts, controller, session, settings, &journal, clock.Now());
        };
    }
    ~AlertedRig() {
        afterRegularTick = nullptr;
        LockedJournalFile::locked = false;
    }

    // Runs the booth, a step of 100 ms each millisecond of real time, until what the alerts' thread
    // does shows; whether it did within the bound.
    bool RunWhileWaiting(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + testing::kLongEnough;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Run(100ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A customer pays and the reader approves while the photo booth refuses Cassivo's messages: the
    // vend is ended as failed. The photo booth takes messages again afterwards.
    bool VendEndedAsFailed() {
        if (!PayUntil(PaymentRig::Moment::VendRequested))
            return false;
        desktop.RefuseMessages(booth, kErrorAccessDenied);
        adapter.model.Approve();
        bool ended = RunUntil([&] { return Adapter() == mdbsim::State::Idle; });
        Run(2s);
        desktop.RefuseMessages(booth, 0);
        return ended;
    }

    // The photo booth application closed while the reader is enabled, for longer than the alerts'
    // minute, and started again.
    void CloseBoothPastTheMinute() {
        CloseBooth();
        Run(65s);
        Show(L"Ready");
        Run(2s);
    }

    // The adapter answers again and is found (attached once the scan that may run on the reader
    // thread has ended).
    bool PlugInAgain() {
        adapter.silent = false;
        return RunWhileWaiting([&] { return session.Snapshot().thread == ReaderThreadState::Stopped; }) &&
               ReachIdle();
    }

    // What reached the receiver, up to a last alert that the test hands the booth's alerts itself.
    std::vector<HttpReceiver::Request> ReceivedUntilTheLast(HttpReceiver& receiver) {
        alerts.VendEndedAsFailed(L"-", kLastWhy);
        bool last = RunWhileWaiting([&] {
            std::vector<HttpReceiver::Request> received = receiver.Received();
            return !received.empty() && received.back().shown.find(WideToUtf8(kLastWhy)) != std::string::npos;
        });
        EXPECT_TRUE(last) << "the last alert did not arrive";
        std::vector<HttpReceiver::Request> received = receiver.Received();
        if (last)
            received.pop_back();
        return received;
    }
    // The same, in the generic body's fields.
    std::vector<Delivered> DeliveredUntilTheLast(HttpReceiver& receiver) {
        std::vector<Delivered> delivered;
        for (const HttpReceiver::Request& request : ReceivedUntilTheLast(receiver)) {
            EXPECT_EQ(request.path, std::string("/hooks/") + kToken);
            nlohmann::json body = nlohmann::json::parse(request.body);
            delivered.push_back({body["event"], body["state"], body["booth"], body["text"], body["time"]});
        }
        return delivered;
    }

    testing::ComFolder noAdapterPorts;
    BoothAlerts alerts;
};

std::vector<std::pair<std::string, std::string>> Kinds(const std::vector<Delivered>& delivered) {
    std::vector<std::pair<std::string, std::string>> kinds;
    for (const Delivered& d : delivered)
        kinds.emplace_back(d.event, d.state);
    return kinds;
}

// Every alert names the booth, and an "over" the time its condition began, as its raising did.
void ExpectBoothAndTimes(const std::vector<Delivered>& delivered) {
    std::string booth = WideToUtf8(kBooth);
    for (std::size_t i = 0; i < delivered.size(); ++i) {
        EXPECT_EQ(delivered[i].booth, booth);
        EXPECT_TRUE(delivered[i].text.starts_with(booth + ": ")) << delivered[i].text;
        EXPECT_FALSE(delivered[i].time.empty());
        if (delivered[i].state == "over") {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(delivered[i - 1].event, delivered[i].event);
            EXPECT_EQ(delivered[i - 1].time, delivered[i].time);
        }
    }
}

// Each condition that needs a person lasts past its minute, then twice as long: it is told once,
// and once again when it is over; a vend ended as failed is told once. Nothing else is sent, the
// payments stay whole and the journal has every row in its month's file at the end.
TEST(AlertsEndToEnd, EachAlertAndItsOverReachTheOperatorOnceInOrderNamingTheBooth) {
    using Step = std::function<void(AlertedRig&)>;
    const struct {
        const char* name;
        Step fault;
        Step mend; // none: told once, at once
        const char* event;
    } cases[] = {
        {"adapter unplugged, then plugged in again", [](AlertedRig& rig) { rig.adapter.silent = true; },
         [](AlertedRig& rig) { ASSERT_TRUE(rig.PlugInAgain()); }, "adapter-not-connected"},
        {"photo booth application closed while the reader is enabled, then started again",
         [](AlertedRig& rig) { rig.CloseBooth(); }, [](AlertedRig& rig) { rig.Show(L"Ready"); },
         "photo-booth-not-found"},
        {"journal file locked during a payment, then free again",
         [](AlertedRig& rig) {
             LockedJournalFile::locked = true;
             ASSERT_TRUE(rig.Pay());
             ASSERT_TRUE(rig.RunWhileWaiting([&] { return !rig.journal.Whole(); }));
         },
         [](AlertedRig& rig) {
             LockedJournalFile::locked = false;
             ASSERT_TRUE(rig.RunWhileWaiting([&] { return rig.journal.Whole(); }));
         },
         "journal-not-writable"},
        {"vend the photo booth could not be told of",
         [](AlertedRig& rig) { ASSERT_TRUE(rig.VendEndedAsFailed()); }, nullptr, "vend-ended-as-failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReceiver receiver;
        AlertedRig rig(AddressAt(receiver.port));
        ASSERT_TRUE(rig.ReachIdle());
        c.fault(rig);
        rig.Run(2min + 5s);
        if (c.mend) {
            c.mend(rig);
            rig.Run(3s);
        }
        std::vector<Delivered> delivered = rig.DeliveredUntilTheLast(receiver);
        std::vector<std::pair<std::string, std::string>> expected;
        if (c.mend)
            expected = {{c.event, "raised"}, {c.event, "over"}};
        else
            expected = {{c.event, "once"}};
        EXPECT_EQ(Kinds(delivered), expected);
        ExpectBoothAndTimes(delivered);
        EXPECT_TRUE(rig.journal.Whole());
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

// The operator's service cannot be reached while payments go on: nothing listens at its address,
// or it takes the message and never answers. The window's thread never waits for it: the photo
// booth is told of every approval and the sales are completed while the alerts wait (the post to
// the service that does not answer is still under way after them), and the journal has every
// row. Once the service is back the alerts arrive in the order they were raised, each once. The
// address's token is in neither the event log nor the diagnostic log file.
TEST(AlertsEndToEnd, AnUnreachableServiceHoldsNoPaymentAndGetsTheAlertsInOrderOnceBack) {
    const struct {
        const char* name;
        bool listening; // the service takes the connection and holds the message
    } cases[] = {{"nothing listening", false}, {"the service never answers", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture capture(kDebugTraffic | kDebugFile);
        std::optional<HttpReceiver> service;
        int port = 0;
        if (c.listening) {
            service.emplace();
            service->Hold();
            port = service->port;
        } else {
            port = HttpReceiver().port; // free, and nothing listens there any more
        }
        AlertedRig rig(AddressAt(port));
        auto held = [&] {
            return c.listening ? service->Holding() : rig.Logged(L"Alert could not be sent to 127.0.0.1");
        };
        ASSERT_TRUE(rig.ReachIdle());

        ASSERT_TRUE(rig.VendEndedAsFailed());
        ASSERT_TRUE(rig.RunWhileWaiting(held)) << "the first alert is not under way";
        EXPECT_TRUE(rig.Pay());
        EXPECT_TRUE(rig.Pay());
        rig.CloseBoothPastTheMinute();
        EXPECT_TRUE(rig.Pay());
        if (c.listening) {
            EXPECT_TRUE(service->Holding() && service->Received().size() == 1u)
                << "the first post ended before the payments did";
        }
        EXPECT_EQ(rig.Acknowledgements(), 3u);
        EXPECT_EQ(rig.adapter.model.Completed(), 3);
        std::vector<std::string> sale = {"requested", "approved", "booth told", "completed"};
        std::vector<std::string> events = {"requested", "approved", "not delivered, vend ended as failed"};
        for (int i = 0; i < 3; ++i)
            events.insert(events.end(), sale.begin(), sale.end());
        EXPECT_EQ(rig.Events(), events);

        if (c.listening)
            service->LetGo();
        else
            service.emplace(port);
        std::vector<Delivered> delivered = rig.DeliveredUntilTheLast(*service);
        EXPECT_EQ(Kinds(delivered),
                  (std::vector<std::pair<std::string, std::string>>{{"vend-ended-as-failed", "once"},
                                                                    {"photo-booth-not-found", "raised"},
                                                                    {"photo-booth-not-found", "over"}}));
        ExpectBoothAndTimes(delivered);
        if (!c.listening) {
            EXPECT_TRUE(rig.RunWhileWaiting([&] { return rig.Logged(L"Alerts reach 127.0.0.1 again"); }));
            EXPECT_EQ(rig.TimesLogged(L"Alert could not be sent to 127.0.0.1"), 1);
        }
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});

        EXPECT_FALSE(rig.Logged(Utf8ToWide(kToken)));
        std::string file = capture.FileBytes();
        EXPECT_NE(file.find("The vend is ended as failed"), std::string::npos)
            << "the event log goes to the file";
        if (!c.listening) {
            EXPECT_NE(file.find("Alerts reach 127.0.0.1 again"), std::string::npos);
        }
        EXPECT_EQ(file.find(kToken), std::string::npos);
        for (const std::wstring& line : capture.Messages())
            EXPECT_EQ(line.find(Utf8ToWide(kToken)), std::wstring::npos) << WideToUtf8(line);
    }
}

// One run's alerts (a vend ended as failed, the photo booth application closed past its minute and
// started again) reach each service readable in its own format, each once and in order, at the path
// the service takes; the address's token is in neither log. The services stand on this computer, so
// the run chooses each by the setting, as an operator does for a host the service is not known by.
TEST(AlertsEndToEnd, EachServiceReadsOneRunsAlertsOnceInOrder) {
    const struct {
        AlertService service;
        HttpReceiver::Emulated emulated;
        std::string path;   // of the address
        std::string posted; // where the messages go
    } cases[] = {
        {AlertService::Generic, HttpReceiver::Emulated::Any, "/hooks/SECRET-TOKEN", "/hooks/SECRET-TOKEN"},
        {AlertService::Slack, HttpReceiver::Emulated::Slack, "/services/T0/B0/SECRET-TOKEN",
         "/services/T0/B0/SECRET-TOKEN"},
        {AlertService::Discord, HttpReceiver::Emulated::Discord, "/api/webhooks/1/SECRET-TOKEN",
         "/api/webhooks/1/SECRET-TOKEN"},
        {AlertService::GoogleChat, HttpReceiver::Emulated::GoogleChat,
         "/v1/spaces/AAA/messages?key=K&token=SECRET-TOKEN",
         "/v1/spaces/AAA/messages?key=K&token=SECRET-TOKEN"},
        {AlertService::Teams, HttpReceiver::Emulated::Teams,
         "/workflows/1/triggers/manual/paths/invoke?sig=SECRET-TOKEN",
         "/workflows/1/triggers/manual/paths/invoke?sig=SECRET-TOKEN"},
        {AlertService::Telegram, HttpReceiver::Emulated::Telegram,
         "/bot123:SECRET-TOKEN/sendMessage?chat_id=42", "/bot123:SECRET-TOKEN/sendMessage"},
        {AlertService::Ntfy, HttpReceiver::Emulated::Ntfy, "/booth-SECRET-TOKEN", "/booth-SECRET-TOKEN"},
    };
    const std::string booth = WideToUtf8(kBooth);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"vend-ended-as-failed", booth + ": a paid vend was ended as failed at "},
        {"photo-booth-not-found", booth + ": the photo booth application has not been found since "},
        {"photo-booth-not-found",
         booth + ": the photo booth application is running again (it was not found since "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(AlertServiceName(c.service)));
        testing::LogCapture capture(kDebugTraffic | kDebugFile);
        HttpReceiver receiver(0, c.emulated);
        AlertedRig rig(receiver.Url(c.path), c.service);
        ASSERT_TRUE(rig.ReachIdle());
        ASSERT_TRUE(rig.VendEndedAsFailed());
        rig.CloseBoothPastTheMinute();

        std::vector<HttpReceiver::Request> received = rig.ReceivedUntilTheLast(receiver);
        ASSERT_EQ(received.size(), expected.size());
        for (std::size_t i = 0; i < received.size(); ++i) {
            const HttpReceiver::Request& request = received[i];
            EXPECT_TRUE(request.readable) << request.status << " " << request.body;
            EXPECT_EQ(request.path, c.posted);
            EXPECT_TRUE(request.shown.starts_with(expected[i].second)) << request.shown;
            if (c.emulated == HttpReceiver::Emulated::Ntfy) {
                EXPECT_EQ(request.title, booth + " - " + expected[i].first);
            }
        }
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
        EXPECT_FALSE(rig.Logged(Utf8ToWide(kToken)));
        EXPECT_EQ(capture.FileBytes().find(kToken), std::string::npos);
    }
}

} // namespace
} // namespace cassivo
