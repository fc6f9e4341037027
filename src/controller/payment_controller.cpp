#include "controller/payment_controller.h"

#include <algorithm>
#include <cwchar>
#include <optional>

namespace cassivo {

using namespace std::chrono_literals;

namespace {

// "MDB Status: IDLE, request amount=150, TransactionNone".
std::wstring MdbStatusLine(const TickSnapshot& snapshot) {
    return L"MDB Status: " + ReaderStateName(snapshot.readerState) + L", request amount=" +
           std::to_wstring(snapshot.requestAmount) + L", " +
           TransactionStatusName(snapshot.transactionStatus);
}

} // namespace

PaymentController::PaymentController(ReaderLink& reader, const Settings& settings, Desktop& desktop,
                                     Clock& clock, MainWindowView& view)
    : reader(reader), settings(settings), clock(clock), view(view), eventLog(view), finder(desktop),
      engine(reader, desktop, eventLog, settings), scheduler(settings) {
    engine.SetBeforeBoothHears([this] {
        TakeReaderNews();
        journalFeed.AwaitOnDisk();
    });
}

// A tick asked for while one runs (the system may deliver a window event while the tick waits for
// the photo booth to take a message) runs after it, never inside it.
void PaymentController::OnTimer(Tick tick) {
    if (ticking) {
        if (!deferredTick || tick == Tick::Regular)
            deferredTick = tick;
        return;
    }
    ticking = true;
    RunTick(tick);
    while (deferredTick) {
        Tick next = *deferredTick;
        deferredTick.reset();
        RunTick(next);
    }
    ticking = false;
}

void PaymentController::RunTick(Tick tick) {
    reader.Intend(ReaderIntent::InstantReaction(scheduler.Instant()));
    TakeReaderNews();
    TickSnapshot snapshot = TakeTickSnapshot(reader);
    SuperviseConnection(snapshot);
    SetWindowTextIfChanged(view, ViewText::DeviceInfo, snapshot.deviceInfo);

    ConnectionMode mode = settings.connectionMode;
    tickMode = mode;
    finder.FindPhotoBoothWindows(mode);
    PhotoBoothStatus status = finder.ReadPhotoBoothStatus(mode);
    boothFound = !status.statusText.empty();
    journalFeed.SetPlace(mode, status.statusText);
    // While closing, only the vend in hand is finished: it is acknowledged, nothing new is asked.
    bool closing = closeRequestedAt.has_value();
    std::wstring boothLine;
    if (!status.statusText.empty()) {
        boothLine = StatusLabel(mode) + status.statusText;
        if (!closing || snapshot.readerState == ReaderState::RESULT)
            engine.RunActions(ActionsOfMode(settings, mode), status, snapshot,
                              {clock.Now(), tick == Tick::Early});
    } else {
        boothLine = finder.NotRunningMessage(mode);
        NoStatusRule(snapshot, boothLine);
    }
    SetWindowTextIfChanged(view, ViewText::BoothStatus, GuideToActions(mode).value_or(boothLine));
    if (closing)
        reader.Intend(ReaderIntent::Disable());
    engine.WatchApprovedVend(clock.Now());
    scheduler.TickRan(snapshot);
}

// A mode without actions takes no payment whatever the booth shows: the line says what to do, and
// the event log says it once each time the list is found empty.
std::optional<std::wstring> PaymentController::GuideToActions(ConnectionMode mode) {
    if (!ActionsOfMode(settings, mode).empty()) {
        noActionsTold = false;
        return std::nullopt;
    }
    std::wstring guide = L"No actions for " + std::wstring(PhotoBoothAppOf(mode).modeName) +
                         L" yet: Settings..., Standard actions...";
    if (!noActionsTold)
        eventLog.AddLogLine(guide);
    noActionsTold = true;
    return guide;
}

bool PaymentController::BoothStatusChanged() {
    return scheduler.BoothCallsForTick([this] { return finder.WatchedTextChanged(tickMode); });
}

void PaymentController::SuperviseConnection(const TickSnapshot& snapshot) {
    if (snapshot.connected) {
        SetCaption(L" - Connected to " + snapshot.portName +
                   (snapshot.alwaysIdleActive ? L", Selection first/always idle mode"
                                              : L", Authorization first/idle mode"));
        std::wstring line = MdbStatusLine(snapshot);
        if (view.GetText(ViewText::MdbStatus) != line) {
            view.SetText(ViewText::MdbStatus, line);
            eventLog.AddLogLine(line);
        }
        return;
    }
    SetWindowTextIfChanged(view, ViewText::MdbStatus,
                           L"Not connected to reader, status: " + ReaderStateName(snapshot.readerState));
    ReconnectStep(snapshot);
}

void PaymentController::ReconnectStep(const TickSnapshot& snapshot) {
    if (!settings.autoConnect) {
        SetCaption(L" - Disconnected");
        return;
    }
    std::chrono::milliseconds now = clock.Now();
    if (snapshot.scanning) {
        SetCaption(L" - Disconnected, auto reconnecting...");
        return;
    }
    if (reconnectHeld) {
        SetCaption(L" - Disconnected, finding the adapter...");
        return;
    }
    if (now > nextReconnectTime) {
        SetCaption(L" - Disconnected, auto reconnecting...");
        OnConnect();
        automaticAttempt = TakeTickSnapshot(reader).scanning;
        if (!automaticAttempt)
            nextReconnectTime = clock.Now() + kReconnectInterval;
        return;
    }
    wchar_t countdown[64];
    std::swprintf(countdown, 64, L" - Disconnected, auto reconnect in %d secs",
                  static_cast<int>((nextReconnectTime - now) / 1s + 1));
    SetCaption(countdown);
}

// The flag is set on every tick without a status; the line is logged only while the reader is
// still in the state the flag is about to change.
void PaymentController::NoStatusRule(const TickSnapshot& snapshot, std::wstring& message) {
    // The line goes to the log before the reader is asked: its thread may send the command at once.
    if (snapshot.connected) {
        if (settings.disableWhenNotInPhotoBoothMode) {
            message += L", disable reader";
            if (snapshot.readerState == ReaderState::IDLE)
                eventLog.AddLogLine(message);
            reader.Intend(ReaderIntent::Disable());
        } else {
            if (snapshot.readerState == ReaderState::INIT)
                eventLog.AddLogLine(message + L", enable reader");
            reader.Intend(ReaderIntent::Enable());
        }
    }
    // No payment is asked of a customer while the photo booth application is away.
    if (snapshot.readerState == ReaderState::CREDIT)
        reader.Intend(ReaderIntent::Withdraw());
}

void PaymentController::HoldReconnect(bool held) {
    if (reconnectHeld && !held)
        nextReconnectTime = clock.Now();
    reconnectHeld = held;
}

void PaymentController::OnConnect() {
    TickSnapshot snapshot = TakeTickSnapshot(reader);
    if (snapshot.connected) {
        eventLog.AddLogLine(L"Disconnect from VUR2URA interface");
        reader.Intend(ReaderIntent::Disconnect());
    } else if (!snapshot.scanning && !reader.Intend(ReaderIntent::Connect(
                                         settings.minComPort, settings.maxComPort, settings.alwaysIdle))) {
        // No attempt could start (a reader thread is still ending, or none could be created).
        eventLog.AddLogLine(L"Unable to connect to VUR2URA interface");
    }
    // A scan that runs already goes on; its outcome is logged when it ends.
    SetConnectButton();
}

void PaymentController::SetConnectButton() {
    view.SetText(ViewText::ConnectButton, TakeTickSnapshot(reader).connected ? L"Disconnect" : L"Connect");
}

bool PaymentController::OnReaderChange() {
    TakeReaderNews();
    return scheduler.ReaderCallsForTick(TakeTickSnapshot(reader));
}

void PaymentController::TakeReaderNews() {
    ReaderNews news = reader.TakeNews();
    for (const std::wstring& notice : news.notices)
        eventLog.AddLogLine(notice);
    std::wstring port = TakeTickSnapshot(reader).portName;
    // At once, also when the reader tells of a change between two ticks.
    journalFeed.SetPort(port);
    journalFeed.Record(news.events);
    salesCompleted +=
        static_cast<int>(std::count_if(news.events.begin(), news.events.end(), [](const PaymentEvent& event) {
            return event.kind == PaymentEventKind::Completed;
        }));
    if (!news.scanOutcome)
        return;
    if (*news.scanOutcome)
        eventLog.AddLogLine(L"Connected to VUR2URA interface on " + news.foundPort);
    else
        eventLog.AddLogLine(L"Unable to connect to VUR2URA interface");
    SetConnectButton();
    if (automaticAttempt) // counted from the end of the attempt, however long the port scan took
        nextReconnectTime = clock.Now() + kReconnectInterval;
    automaticAttempt = false;
}

// A vend the reader works on, an approval not yet acknowledged, or an acknowledged sale whose
// "D,END" has not yet gone out: the reader's vend says. A customer who has presented a card but
// whose vend the reader has not taken is not waited for: the stop sequence cancels the request.
bool PaymentController::PaymentInHand() const {
    return TakeTickSnapshot(reader).vend.InHand();
}

bool PaymentController::RequestClose() {
    if (closeRequestedAt)
        return ReadyToClose();
    closeRequestedAt = clock.Now();
    // Told before the reader is disabled, whose thread may send the command at once.
    const bool inHand = PaymentInHand();
    if (!inHand)
        eventLog.AddLogLine(L"Cassivo closes: asked to close, no payment in hand");
    else
        eventLog.AddLogLine(L"Asked to close while a payment is in hand: closing once it has ended, in " +
                            std::to_wstring(kCloseWait / 1s) + L" s at most");
    reader.Intend(ReaderIntent::Disable());
    return !inHand;
}

bool PaymentController::ReadyToClose() {
    if (!closeRequestedAt)
        return false;
    if (!PaymentInHand()) {
        eventLog.AddLogLine(L"Cassivo closes: the payment in hand has ended");
        return true;
    }
    if (clock.Now() - *closeRequestedAt < kCloseWait)
        return false;
    eventLog.AddLogLine(L"Cassivo closes: the payment in hand did not end within " +
                        std::to_wstring(kCloseWait / 1s) +
                        L" s; the reader ends it on the way out without a sale");
    return true;
}

void PaymentController::Shutdown() {
    reader.Intend(ReaderIntent::Disconnect());
    TakeReaderNews();
}

void PaymentController::SetCaption(const std::wstring& rest) {
    SetWindowTextIfChanged(view, ViewText::Caption, kAppName + rest);
}

} // namespace cassivo
