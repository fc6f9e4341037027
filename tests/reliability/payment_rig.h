// The program's payment path in one process, on a manual clock: the reader session's real loop on
// the adapter model, the real controller ticked once a second over a fake desktop that holds the photo booth
// window, a recording view, and a ledger that checks every payment as it happens.
//
// The photo booth has the standard actions of the payment tests (support/booth_actions.h: the
// reader enabled in INIT, a card charged 2.50 for product 7 while the booth shows "Ready", the
// approval acknowledged with "Payment accepted", a failed payment reported with "Payment
// cancelled") and one more: a card presented while it shows "Stop" is cancelled.
#pragma once

#include "controller/payment_controller.h"
#include "link/reader_session.h"
#include "reliability/desktop_ledger.h"
#include "reliability/in_process_adapter.h"
#include "settings/settings.h"
#include "support/booth_actions.h"
#include "support/fake_desktop.h"
#include "support/manual_clock.h"
#include "support/recording_view.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace cassivo::testing {

inline ActionList BoothActions() {
    const PaymentBoothActions booth;
    CPhotoBoothAction stop = MakeAction(L"Stop", ReaderState::CREDIT, L"Stop");
    stop.cancel = true;
    return {booth.enable, booth.charge, stop, booth.paid, booth.failed};
}

inline Settings BoothSettings() {
    Settings settings;
    settings.alwaysIdle = false;
    settings.autoConnect = false; // the in-process adapter never needs a port scan
    settings.fotivoActions = BoothActions();
    return settings;
}

inline mdbsim::AdapterOptions ManualAdapter() {
    mdbsim::AdapterOptions options;
    options.manualResult = true; // the test approves or declines
    options.resultDelay = std::chrono::milliseconds{1500};
    return options;
}

// The desktop of the photo booth PC. whileHandling runs while the photo booth application handles
// a message, before the message counts as delivered: the reader thread goes on meanwhile.
class BoothDesktop : public FakeDesktop {
public:
    CopyDataOutcome SendCopyData(WindowHandle target, std::uintptr_t dwData, const void* data,
                                 std::uint32_t byteCount) override {
        if (whileHandling)
            whileHandling();
        return FakeDesktop::SendCopyData(target, dwData, data, byteCount);
    }
    std::function<void()> whileHandling;
};

// The main window, with every event log line also shown to a watcher.
class WatchedView : public RecordingView {
public:
    void AppendLogLine(const std::wstring& line) override {
        RecordingView::AppendLogLine(line);
        if (watch)
            watch(line);
    }
    std::function<void(const std::wstring&)> watch;
};

class PaymentRig {
public:
    // One step of the reader's loop on the manual clock.
    static constexpr std::chrono::milliseconds kStep{100};

    explicit PaymentRig(Settings initial = BoothSettings(), mdbsim::AdapterOptions options = ManualAdapter())
        : settings(std::move(initial)), adapter(clock, options) {
        adapter.onCommand = [this](const std::string& command) { ledger.OnCommand(command); };
        adapter.onLine = [this](const std::string& line) { ledger.OnAdapterLine(line); };
        adapter.keepLines = true;
        view.watch = [this](const std::wstring& line) { ledger.OnLogLine(line); };
    }
    // The session ends with its stop sequence on the adapter; the ledger, which goes first, no
    // longer follows it then.
    ~PaymentRig() {
        adapter.onCommand = nullptr;
        adapter.onLine = nullptr;
        view.watch = nullptr;
    }

    // Session steps every kStep and a controller tick every second (and, with instant reaction,
    // early ones), for time.
    void Run(std::chrono::milliseconds time) {
        for (std::chrono::milliseconds elapsed{0}; elapsed < time; elapsed += kStep)
            Step();
    }
    // The reader thread alone, as while the tick waits for the photo booth.
    void RunReader(std::chrono::milliseconds time) {
        bool held = ticking;
        ticking = false;
        Run(time);
        ticking = held;
    }
    // Runs until the condition holds, at most longest; whether it came to hold.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds longest = std::chrono::seconds{30}) {
        for (std::chrono::milliseconds elapsed{0}; elapsed < longest; elapsed += kStep) {
            if (condition())
                return true;
            Step();
        }
        return condition();
    }

    void Show(const std::wstring& status) {
        if (booth == 0)
            booth = desktop.AddWindow(kBoothCaption + status);
        else
            desktop.SetText(booth, kBoothCaption + status);
    }
    void CloseBooth() {
        desktop.Close(booth);
        booth = 0;
    }

    // Connected, the reader enabled by the INIT action and waiting for a customer.
    bool ReachIdle() {
        session.Attach(adapter.OpenPort(), settings.alwaysIdle);
        return RunUntil([&] {
            return session.GetReaderState() == ReaderState::IDLE && Adapter() == mdbsim::State::Idle;
        });
    }

    // The moments of a payment at which a fault strikes, in their order.
    enum class Moment {
        CardTaken,                  // the reader is in CREDIT; the tick, held from then on, has not asked
        RequestSet,                 // the tick has asked for 2.50; the adapter waits in CREDIT
        VendRequested,              // the session waits for the vend's result
        VendApproved,               // the adapter has approved; the session has not yet heard it
        ApprovedNotYetAcknowledged, // approved while the tick is held: the photo booth was not told
        AcknowledgedNotYetEnded,    // approved and acknowledged, the sale not yet completed
    };
    // From idle: a customer presents a card and the payment is driven to moment; whether it got there.
    bool PayUntil(Moment moment) {
        if (!adapter.model.PresentCard(clock.Now()))
            return false;
        switch (moment) {
        case Moment::CardTaken:
            if (!RunUntil([&] { return session.GetReaderState() == ReaderState::CREDIT; }))
                return false;
            ticking = false;
            Run(kStep);
            return true;
        case Moment::RequestSet:
            return RunUntil([&] { return session.GetRequestAmount() == 250; }) &&
                   Adapter() == mdbsim::State::Credit;
        case Moment::VendRequested:
            return RunUntil([&] { return session.GetTransactionStatus() == TransactionPending; });
        case Moment::VendApproved:
            if (!RunUntil([&] { return session.GetTransactionStatus() == TransactionPending; }))
                return false;
            adapter.model.Approve();
            return true;
        case Moment::ApprovedNotYetAcknowledged:
            if (!RunUntil([&] { return Adapter() == mdbsim::State::Vend; }))
                return false;
            ticking = false;
            adapter.model.Approve();
            return RunUntil([&] { return session.GetTransactionStatus() == TransactionSucceeded; });
        case Moment::AcknowledgedNotYetEnded:
            if (!RunUntil([&] { return Adapter() == mdbsim::State::Vend; }))
                return false;
            adapter.model.Approve();
            return RunUntil([&] { return session.GetTransactionStatus() == TransactionComplete; });
        }
        return false;
    }

    // A customer pays with an approved card: true when the photo booth was told once and the sale
    // was completed, and the reader waits for the next customer.
    bool Pay() {
        int completed = adapter.model.Completed();
        std::size_t acknowledged = Acknowledgements();
        if (!RunUntil([&] { return adapter.model.PresentCard(clock.Now()); }, std::chrono::seconds{5}))
            return false;
        if (!RunUntil([&] { return Adapter() == mdbsim::State::Vend; }))
            return false;
        adapter.model.Approve();
        return RunUntil([&] {
                   return adapter.model.Completed() == completed + 1 && Adapter() == mdbsim::State::Idle &&
                          session.GetReaderState() == ReaderState::IDLE;
               }) &&
               Acknowledgements() == acknowledged + 1;
    }

    // The tick still runs: a new photo booth status shows in the window within a second.
    bool TickRuns() {
        std::wstring probe = L"Ready " + std::to_wstring(++probes);
        Show(probe);
        Run(std::chrono::milliseconds{1100});
        bool shown = view.GetText(ViewText::BoothStatus) == L"Screen - " + probe;
        Show(L"Ready");
        return shown;
    }

    mdbsim::State Adapter() const { return adapter.model.GetState(); }
    std::size_t Acknowledgements() const { return Sent(kAccepted); }
    std::size_t Sent(const std::wstring& command) const {
        std::size_t n = 0;
        for (const FakeDesktop::SentMessage& message : desktop.sent)
            n += message.Text() == command;
        return n;
    }
    // Lines the adapter sends at every step before anything else, as a faulty adapter would.
    std::vector<std::string> noise;
    // False holds the controller, as if the next tick had not come yet.
    bool ticking = true;
    // Told the wall time of each round of the reader's loop (false) and of each call on the
    // window's thread (true), for a benchmark.
    std::function<void(bool window, double ms)> timeSteps;
    // Runs at the end of each regular tick, as the main window's timer goes on after the tick.
    std::function<void()> afterRegularTick;
    int ticks = 0;

    Settings settings;
    ManualClock clock;
    InProcessAdapter adapter;
    CVUR2URA session{clock};
    BoothDesktop desktop;
    WindowHandle booth = desktop.AddWindow(std::wstring(kBoothCaption) + L"Ready");
    WatchedView view;
    PaymentController controller{session, settings, desktop, clock, view};
    DesktopLedger ledger{desktop, ActionsOfMode(settings, settings.connectionMode), kAccepted, kCancelled};

private:
    void Step() {
        clock.Advance(kStep);
        for (const std::string& line : noise)
            adapter.Deliver(line);
        adapter.model.Tick(clock.Now());
        Timed(false, [&] { session.ServeOnce(); });
        if (!ticking)
            return;
        // As the main window does with instant reaction: every step is a watch period, and a
        // change of the reader's state is noticed at once.
        bool readerChanged = false, early = false;
        Timed(true, [&] {
            readerChanged = controller.OnReaderChange();
            early = readerChanged || controller.BoothStatusChanged();
        });
        if (early || clock.Now() >= nextTick) {
            Timed(true, [&] { controller.OnTimer(early ? Tick::Early : Tick::Regular); });
            if (!early && afterRegularTick)
                afterRegularTick();
            ledger.CatchUp();
            ++ticks;
            nextTick = clock.Now() + kTickPeriod;
        }
    }

    template <typename Call> void Timed(bool window, const Call& call) {
        auto start = std::chrono::steady_clock::now();
        call();
        if (timeSteps)
            timeSteps(
                window,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    std::chrono::milliseconds nextTick{0};
    int probes = 0;
};

} // namespace cassivo::testing
