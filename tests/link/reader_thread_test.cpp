// The reader thread's life on a port played by the test: it alone closes the port, a thread that
// ends by itself or is held in the port never leaves the session unable to connect again, a
// thread that cannot be created is reported as a failed attempt, and an adapter that sends
// without pause never keeps the thread from stopping.
#include "link/reader_session.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/scripted_port.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <system_error>
#include <thread>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::LentPort;
using testing::LogCapture;
using testing::ManualClock;
using testing::ScriptedPort;
using testing::WaitFor;

// Lets the session open ports that the test owns. The session gets a LentPort around a
// ScriptedPort kept here, so a test can still ask how a port was closed after the session has let
// go of it.
class ReaderThreadTest : public ::testing::Test {
protected:
    ReaderSessionPlatform Platform() {
        ReaderSessionPlatform platform;
        // Ignores the port number and adds a fresh port on each call, so the size of `ports` tells
        // how often the session opened one.
        platform.openPort = [this](int) -> std::unique_ptr<SerialPort> {
            return std::make_unique<LentPort>(ports.emplace_back());
        };
        return platform;
    }

    // A deque, because adding at the end leaves references to earlier elements valid; tests hold
    // on to the first port while a reconnect adds a second.
    std::deque<ScriptedPort> ports; // every port the session has opened, in order
};

bool AnyNoticeHas(const std::vector<std::wstring>& notices, const std::wstring& text) {
    return std::any_of(notices.begin(), notices.end(),
                       [&](const std::wstring& notice) { return notice.find(text) != std::wstring::npos; });
}

// Well above the limit of 256 characters for a line. It has no line end of its own; the floods
// that need one add it.
const std::string kOverlong(1000, 'x');

TEST_F(ReaderThreadTest, AThreadThatEndsByItselfWhileDisconnectAsksItToStopLeavesTheSessionConnectable) {
    CVUR2URA session(SystemClock(), Platform());
    ASSERT_TRUE(session.Connect(1, 2, true));
    ScriptedPort& first = ports.back();
    first.HoldWrites(); // the next poll stays inside its write
    first.WaitUntilHeld();

    // Disconnect waits for the reader thread, which is held in its write, so it needs a thread of
    // its own while the test goes on to unplug the port.
    std::thread disconnect([&] { session.Disconnect(); });
    // Makes sure the stop request is already made when the write fails, so that both ways of
    // ending really meet.
    ASSERT_TRUE(WaitFor([&] { return session.Snapshot().thread == ReaderThreadState::StopRequested; }));
    // Has to come before Release: otherwise the held write would succeed and the thread would go
    // on to the stop sequence.
    first.Unplug(); // the held write fails: the thread ends by itself, not by the stop sequence
    first.Release();
    disconnect.join();

    EXPECT_EQ(session.Snapshot().thread, ReaderThreadState::Stopped);
    EXPECT_FALSE(session.IsConnected());
    EXPECT_TRUE(session.Connect(1, 2, true)) << "the next attempt finds the adapter again";
    // Two openings in all: the reconnect opened a new port and did not reuse the one that failed.
    EXPECT_EQ(ports.size(), 2u);
}

TEST_F(ReaderThreadTest, DisconnectGivesUpOnAThreadHeldInAReadAndOnlyThatThreadClosesThePort) {
    CVUR2URA session(SystemClock(), Platform());
    ASSERT_TRUE(session.Connect(1, 2, true));
    ScriptedPort& held = ports.back();
    held.HoldReads();
    held.WaitUntilHeld();

    // Called on the test's own thread: if the wait were not bounded, the test would hang here,
    // since only the Release below frees the reader thread.
    session.Disconnect(); // returns after its bounded wait
    EXPECT_FALSE(held.Closed()) << "the window's thread never closes the reader thread's port";
    EXPECT_EQ(session.Snapshot().thread, ReaderThreadState::StopRequested);
    // The held thread still owns its port, so a new attempt is refused until that thread has
    // reported Stopped.
    EXPECT_FALSE(session.BeginConnect(1, 2, true)) << "no second thread while the first still runs";

    held.Release();
    ASSERT_TRUE(WaitFor([&] { return session.Snapshot().thread == ReaderThreadState::Stopped; }));
    EXPECT_TRUE(held.Closed());
    // The port was closed by another thread than the one that called Disconnect.
    EXPECT_NE(held.ClosedBy(), std::this_thread::get_id());
    EXPECT_TRUE(session.Connect(1, 2, true));
}

// A driver call that never returns while the program ends: the session goes within its bound all
// the same (the window gone, the instance lock let go), and its thread, which keeps what it needs,
// ends by itself once the driver lets it go, closing its port.
TEST_F(ReaderThreadTest, ASessionGoesWithinItsBoundWhileADriverHoldsItsThreadAndTheThreadEndsLater) {
    std::atomic<bool> threadEnded{false};
    ReaderSessionPlatform platform = Platform();
    platform.startThread = [&threadEnded](std::function<void()> body) {
        return std::thread([&threadEnded, body = std::move(body)] {
            body();
            threadEnded = true;
        });
    };
    auto session = std::make_unique<CVUR2URA>(SystemClock(), platform);
    ASSERT_TRUE(session->Connect(1, 2, true));
    ScriptedPort& held = ports.back();
    held.HoldReads();
    held.WaitUntilHeld();

    std::atomic<bool> gone{false};
    std::thread owner([&] {
        session.reset();
        gone = true;
    });
    EXPECT_TRUE(WaitFor([&] { return gone.load(); }, 10s)) << "the session's end waited on the driver";
    EXPECT_FALSE(threadEnded.load());
    held.Release();
    owner.join();
    EXPECT_TRUE(WaitFor([&] { return threadEnded.load(); }));
    EXPECT_TRUE(held.Closed());
    EXPECT_NE(held.ClosedBy(), std::this_thread::get_id());
}

// Time stands still and a pause lasts until something ends it: whatever the reader thread does
// after its first round, it was woken to do. The clock tells when the thread has begun a pause, so
// that a line the test sends is not read in the round before it.
class StillClock : public Clock {
public:
    std::chrono::milliseconds Now() override { return std::chrono::seconds{100}; }
    void Sleep(std::chrono::milliseconds) override {}
    void Wait(std::chrono::milliseconds, std::condition_variable& wake, std::unique_lock<std::mutex>& held,
              const std::function<bool()>& woken) override {
        ++pauses;
        wake.wait(held, woken);
    }
    std::atomic<int> pauses{0};
};

TEST_F(ReaderThreadTest, WithInstantReactionANewRequestEndsThePauseAndAStateChangeIsNoticed) {
    for (bool instant : {false, true}) {
        StillClock clock;
        CVUR2URA session(clock, Platform());
        std::atomic<int> notices{0};
        session.SetChangeNotice([&notices] { ++notices; });
        session.SetInstantReaction(instant);
        ASSERT_TRUE(session.Connect(1, 2, true));
        ScriptedPort& port = ports.back();
        ASSERT_TRUE(WaitFor([&] { return port.WrittenCount("D,STATUS") == 1; })); // the first poll
        ASSERT_TRUE(WaitFor([&] { return clock.pauses == 1; })) << "the first round is over";
        int noticesConnected = notices;

        port.Arrive("d,STATUS,IDLE,");
        session.SetRequest(150, 3);
        if (instant) {
            ASSERT_TRUE(WaitFor([&] { return port.WrittenCount("D,STATUS") == 2; }))
                << "the request's poll goes out at once";
            ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
            EXPECT_TRUE(WaitFor([&] { return notices > noticesConnected; })) << "the new state is noticed";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(port.WrittenCount("D,STATUS"), 1) << "the one-second cadence keeps its pause";
            EXPECT_EQ(session.GetReaderState(), ReaderState::OFF);
            EXPECT_EQ(notices, noticesConnected);
        }
        session.Disconnect(); // a stop request ends the pause too
        EXPECT_EQ(session.Snapshot().thread, ReaderThreadState::Stopped);
    }
}

TEST_F(ReaderThreadTest, AThreadThatCannotBeCreatedIsAFailedAttemptAndTheNextOneWorks) {
    bool refuse = true;
    ReaderSessionPlatform platform = Platform();
    // Holds `refuse` by reference, so the test can change the answer after the session has been
    // given the platform.
    platform.startThread = [&refuse](std::function<void()> body) {
        if (refuse)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
    CVUR2URA session(SystemClock(), platform);
    // The exception must end here as a plain false. The scan flag, the thread state and the
    // outcome are then checked to be as if no attempt had been made.
    EXPECT_FALSE(session.BeginConnect(1, 2, true));
    EXPECT_FALSE(session.IsScanning());
    EXPECT_EQ(session.Snapshot().thread, ReaderThreadState::Stopped);
    EXPECT_EQ(session.TakeScanOutcome(), std::nullopt);

    refuse = false;
    EXPECT_TRUE(session.Connect(1, 2, true));
}

TEST_F(ReaderThreadTest, AnAdapterThatNeverStopsSendingStillLetsDisconnectEndTheThread) {
    // Three ways to keep a reader busy: a line that never ends, complete lines that follow one
    // another, and lines that are dropped for their length. In each case the thread must still get
    // round to looking at the stop request.
    struct Flood {
        const char* what;
        std::string bytes;
    } floods[] = {
        {"bytes without a line end", "x"},
        {"status lines without pause", "d,STATUS,IDLE,\r\n"},
        {"overlong lines without pause", kOverlong + "\n"},
    };
    for (const Flood& flood : floods) {
        CVUR2URA session(SystemClock(), Platform());
        ASSERT_TRUE(session.Connect(1, 2, true));
        ScriptedPort& port = ports.back();
        // The flood starts only after the first poll, so the connection is already made and the
        // handshake is not disturbed.
        ASSERT_TRUE(WaitFor([&] { return port.WrittenCount("D,STATUS") == 1; }));
        port.Flood(flood.bytes);
        // Gives the flood time to reach the reader thread, so that Disconnect meets a thread
        // already busy with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        session.Disconnect();
        EXPECT_EQ(session.Snapshot().thread, ReaderThreadState::Stopped) << flood.what;
        // The first "D,0" was sent on connecting, the second is the last command of the stop
        // sequence.
        EXPECT_EQ(port.WrittenCount("D,0"), 2) << flood.what << ": the stop sequence ran to its end";
        EXPECT_TRUE(port.Closed()) << flood.what;
        port.Flood(""); // so that a thread still reading lets the session go
    }
}

TEST_F(ReaderThreadTest, OverlongLinesAreDroppedAndToldOnceAndTheLinesAfterThemAreHandled) {
    LogCapture log(kDebugTraffic);
    CVUR2URA session(SystemClock(), Platform());
    ASSERT_TRUE(session.Connect(1, 2, true));
    ScriptedPort& port = ports.back();
    port.Arrive(kOverlong);
    port.Arrive("d,STATUS,INIT,");
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::INIT; }))
        << "the line after an overlong one is read whole";
    port.Flood("x"); // a line that never ends
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    port.Flood("");
    port.Arrive("d,STATUS,IDLE,"); // ends the endless line and goes with it
    port.Arrive("d,STATUS,IDLE,#,3,1,1,2,5,0");
    ASSERT_TRUE(WaitFor([&] { return session.GetReaderState() == ReaderState::IDLE; }));
    // The configuration comes from the short line that follows the endless one, which shows that
    // this line was read from its very beginning.
    EXPECT_EQ(session.Snapshot().configuration.decimalPlaces, 2);

    std::vector<std::wstring> notices = session.TakeNotices();
    // Two lines were too long, the 1000 characters and the endless one, but the notice may appear
    // once.
    EXPECT_EQ(
        std::count_if(notices.begin(), notices.end(),
                      [](const std::wstring& n) { return n.find(L"more than 256 characters") != n.npos; }),
        1)
        << "told once a connection";
    std::size_t longest = 0;
    for (const std::wstring& message : log.Messages())
        longest = std::max(longest, message.size());
    // Leaves room for 256 characters and some text around them; one whole overlong line with its
    // 1000 would exceed it.
    EXPECT_LT(longest, 400u) << "the traffic log keeps the head of an overlong line only";

    session.Disconnect();
    ASSERT_TRUE(session.Connect(1, 2, true));
    ports.back().Arrive(kOverlong);
    std::vector<std::wstring> later;
    // Keeps what each try has taken, since a notice handed over in one try need not be there in
    // the next.
    EXPECT_TRUE(WaitFor([&] {
        for (std::wstring& notice : session.TakeNotices())
            later.push_back(std::move(notice));
        return AnyNoticeHas(later, L"more than 256 characters");
    })) << "and told again on the next connection";
}

// Time moves when the test moves it; a pause takes real time, so the reader thread reads on.
class SteppedClock : public ManualClock {
public:
    void Wait(std::chrono::milliseconds time, std::condition_variable& wake,
              std::unique_lock<std::mutex>& held, const std::function<bool()>& woken) override {
        wake.wait_for(held, time, woken);
    }
};

TEST_F(ReaderThreadTest, AnAdapterThatSendsOnlyOverlongLinesIsGivenUpLikeASilentOne) {
    struct Flood {
        std::string bytes;
        bool givenUp;
    } floods[] = {
        {kOverlong + "\n", true},
        {"x", true},
        {"D,ERR,other\n", false}, // lines the protocol ignores, but lines: the adapter answers
    };
    for (const Flood& flood : floods) {
        SteppedClock clock;
        CVUR2URA session(clock, Platform());
        ASSERT_TRUE(session.Connect(1, 2, true));
        ScriptedPort& port = ports.back();
        ASSERT_TRUE(WaitFor([&] { return port.WrittenCount("D,STATUS") == 1; }));
        port.Flood(flood.bytes);
        for (int second = 1; second <= 12 && !port.Closed(); ++second) {
            clock.Advance(1s);
            ASSERT_TRUE(WaitFor([&] { return port.WrittenCount("D,STATUS") > second || port.Closed(); }, 3s))
                << flood.bytes << ": a poll at every second of the flood";
        }
        EXPECT_EQ(port.Closed(), flood.givenUp) << flood.bytes;
        EXPECT_EQ(AnyNoticeHas(session.TakeNotices(), L"not answering"), flood.givenUp) << flood.bytes;
        port.Flood("");
    }
}

} // namespace
} // namespace cassivo
