// The early tick: when the controller asks for one (a new photo booth status, a new reader state),
// what it reads to find out, and how actions that repeat while their state matches are held to
// one execution a second. The reader is a recording one, whose state the test sets.
#include "controller/payment_controller.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/recording_reader.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::FakeDesktop;
using testing::ManualClock;
using testing::RecordingReader;
using testing::RecordingView;

constexpr const wchar_t* kBooth = L"Orvane Systems Photobooth - ";

class InstantReactionTest : public ::testing::Test {
protected:
    InstantReactionTest() { settings.fotivoActions = testing::ActionsForAnotherTest(); }

    ManualClock clock;
    RecordingReader reader;
    Settings settings;
    FakeDesktop desktop;
    WindowHandle booth = desktop.AddWindow(std::wstring(kBooth) + L"Ready");
    RecordingView view;
    PaymentController controller{reader, settings, desktop, clock, view};
};

TEST_F(InstantReactionTest, ANewStatusOrReaderStateAsksForATickOnlyWithInstantReaction) {
    for (bool instant : {true, false}) {
        settings.instantReaction = instant;
        reader.snapshot.readerState = ReaderState::OFF;
        desktop.SetText(booth, std::wstring(kBooth) + L"Ready");
        reader.intents.clear();
        controller.OnTimer();
        // The reader thread hears of the setting at every tick: it polls at once for a new request.
        std::vector<ReaderIntent> told = reader.Of(ReaderIntent::Kind::InstantReaction);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].flag, instant);
        int enumerations = desktop.topLevelEnumerations;
        EXPECT_FALSE(controller.BoothStatusChanged());
        EXPECT_FALSE(controller.OnReaderChange());

        desktop.SetText(booth, std::wstring(kBooth) + L"Start");
        EXPECT_EQ(controller.BoothStatusChanged(), instant);
        reader.snapshot.readerState = ReaderState::IDLE;
        EXPECT_EQ(controller.OnReaderChange(), instant);
        EXPECT_EQ(desktop.topLevelEnumerations, enumerations) << "watching searches no desktop";

        controller.OnTimer(Tick::Early);
        EXPECT_FALSE(controller.BoothStatusChanged()) << "the tick has seen the new status";
        EXPECT_FALSE(controller.OnReaderChange()) << "and the new state";
        EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Screen - Start");
    }
}

// The reader thread moves on while a tick runs: the tick acted on its snapshot, so the change is
// still news when its notice arrives.
TEST(InstantReactionRace, AStateChangeDuringATickStillAsksForTheNextOne) {
    class RacingDesktop : public FakeDesktop {
    public:
        void EnumerateTopLevelWindows(const TopLevelVisitor& visit) override {
            if (during)
                during();
            FakeDesktop::EnumerateTopLevelWindows(visit);
        }
        std::function<void()> during;
    };
    ManualClock clock;
    RecordingReader reader;
    Settings settings;
    RacingDesktop desktop;
    desktop.AddWindow(std::wstring(kBooth) + L"Ready");
    RecordingView view;
    PaymentController controller{reader, settings, desktop, clock, view};
    controller.OnTimer();

    desktop.during = [&reader] { reader.snapshot.readerState = ReaderState::RESULT; };
    controller.OnTimer();
    EXPECT_TRUE(controller.OnReaderChange());
}

TEST_F(InstantReactionTest, AClosedBoothWindowAsksForATickAndNothingIsWatchedUntilOneIsFoundAgain) {
    controller.OnTimer();
    desktop.Close(booth);
    EXPECT_TRUE(controller.BoothStatusChanged());
    controller.OnTimer(Tick::Early);
    EXPECT_EQ(view.GetText(ViewText::BoothStatus), L"Fotivo is not running");
    int reads = desktop.captionReads;
    EXPECT_FALSE(controller.BoothStatusChanged());
    EXPECT_EQ(desktop.captionReads, reads);
}

TEST_F(InstantReactionTest, EarlyTicksRepeatNoActionWithinASecondButRunNewlyMatchingOnesAtOnce) {
    CPhotoBoothAction ready;
    ready.name = L"Ready";
    ready.pattern = L"Ready";
    ready.command = L"Hello";
    ready.state = ReaderState::OFF;
    CPhotoBoothAction start = ready;
    start.name = L"Start";
    start.pattern = L"Start";
    start.command = L"Go";
    settings.fotivoActions = {ready, start};
    auto executed = [this] {
        std::vector<std::wstring> commands;
        for (const auto& message : desktop.sent)
            commands.push_back(message.Text());
        return commands;
    };

    controller.OnTimer(); // the reader is OFF: the matching action sends its command on every tick
    clock.Advance(300ms);
    controller.OnTimer(Tick::Early);
    EXPECT_EQ(executed(), std::vector<std::wstring>{L"Hello"}) << "not again within the second";

    desktop.SetText(booth, std::wstring(kBooth) + L"Start");
    clock.Advance(100ms);
    controller.OnTimer(Tick::Early);
    EXPECT_EQ(executed(), (std::vector<std::wstring>{L"Hello", L"Go"})) << "a new match runs at once";

    desktop.SetText(booth, std::wstring(kBooth) + L"Ready");
    clock.Advance(100ms);
    controller.OnTimer(Tick::Early); // 500 ms after "Hello"
    clock.Advance(400ms);
    controller.OnTimer(Tick::Early); // 900 ms
    EXPECT_EQ(executed(), (std::vector<std::wstring>{L"Hello", L"Go"}));
    clock.Advance(100ms);
    controller.OnTimer(Tick::Early); // a second after it
    EXPECT_EQ(executed(), (std::vector<std::wstring>{L"Hello", L"Go", L"Hello"}));
    clock.Advance(1ms);
    controller.OnTimer(); // the regular tick runs every match, as ever
    EXPECT_EQ(executed(), (std::vector<std::wstring>{L"Hello", L"Go", L"Hello", L"Hello"}));
}

} // namespace
} // namespace cassivo
