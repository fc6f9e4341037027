// The reader thread's life on a port played by the test: it alone closes the port, a thread that
// ends by itself or is held in the port never leaves the session unable to connect again, and a
// thread that cannot be created is reported as a failed attempt.
#include "link/reader_session.h"
#include "support/scripted_port.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <system_error>
#include <thread>

namespace cassivo {
namespace {

using testing::LentPort;
using testing::ScriptedPort;
using testing::WaitFor;

class ReaderThreadTest : public ::testing::Test {
protected:
    ReaderSessionPlatform Platform() {
        ReaderSessionPlatform platform;
        platform.openPort = [this](int) -> std::unique_ptr<SerialPort> {
            return std::make_unique<LentPort>(ports.emplace_back());
        };
        return platform;
    }

    std::deque<ScriptedPort> ports; // every port the session has opened, in order
};

TEST_F(ReaderThreadTest, AThreadThatEndsByItselfWhileDisconnectAsksItToStopLeavesTheSessionConnectable) {
    CVUR2URA session(SystemClock(), Platform());
    ASSERT_TRUE(session.Connect(1, 2, true));
    ScriptedPort& first = ports.back();
    first.HoldWrites(); // the next poll stays inside its write
    first.WaitUntilHeld();

    std::thread disconnect([&] { session.Disconnect(); });
    ASSERT_TRUE(WaitFor([&] { return session.GetThreadState() == ReaderThreadState::StopRequested; }));
    first.Unplug(); // the held write fails: the thread ends by itself, not by the stop sequence
    first.Release();
    disconnect.join();

    EXPECT_EQ(session.GetThreadState(), ReaderThreadState::Stopped);
    EXPECT_FALSE(session.IsConnected());
    EXPECT_TRUE(session.Connect(1, 2, true)) << "the next attempt finds the adapter again";
    EXPECT_EQ(ports.size(), 2u);
}

TEST_F(ReaderThreadTest, DisconnectGivesUpOnAThreadHeldInAReadAndOnlyThatThreadClosesThePort) {
    CVUR2URA session(SystemClock(), Platform());
    ASSERT_TRUE(session.Connect(1, 2, true));
    ScriptedPort& held = ports.back();
    held.HoldReads();
    held.WaitUntilHeld();

    session.Disconnect(); // returns after its bounded wait
    EXPECT_FALSE(held.Closed()) << "the window's thread never closes the reader thread's port";
    EXPECT_EQ(session.GetThreadState(), ReaderThreadState::StopRequested);
    EXPECT_FALSE(session.BeginConnect(1, 2, true)) << "no second thread while the first still runs";

    held.Release();
    ASSERT_TRUE(WaitFor([&] { return session.GetThreadState() == ReaderThreadState::Stopped; }));
    EXPECT_TRUE(held.Closed());
    EXPECT_NE(held.ClosedBy(), std::this_thread::get_id());
    EXPECT_TRUE(session.Connect(1, 2, true));
}

// Time stands still and a pause lasts until something ends it: whatever the reader thread does
// after its first round, it was woken to do.
class StillClock : public Clock {
public:
    std::uint64_t NowMs() override { return 100000; }
    void SleepMs(std::uint32_t) override {}
    void WaitMs(std::uint32_t, std::condition_variable& wake, std::unique_lock<std::mutex>& held,
                const std::function<bool()>& woken) override {
        wake.wait(held, woken);
    }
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
        EXPECT_EQ(session.GetThreadState(), ReaderThreadState::Stopped);
    }
}

TEST_F(ReaderThreadTest, AThreadThatCannotBeCreatedIsAFailedAttemptAndTheNextOneWorks) {
    bool refuse = true;
    ReaderSessionPlatform platform = Platform();
    platform.startThread = [&refuse](std::function<void()> body) {
        if (refuse)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
    CVUR2URA session(SystemClock(), platform);
    EXPECT_FALSE(session.BeginConnect(1, 2, true));
    EXPECT_FALSE(session.IsScanning());
    EXPECT_EQ(session.GetThreadState(), ReaderThreadState::Stopped);
    EXPECT_EQ(session.TakeScanOutcome(), std::nullopt);

    refuse = false;
    EXPECT_TRUE(session.Connect(1, 2, true));
}

} // namespace
} // namespace cassivo
