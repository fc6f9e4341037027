// The payment controller: the main window's one-second tick and its Connect/Disconnect button.
//
// The main window owns the reader session, the settings (with the action lists), the desktop,
// the clock and its view, and builds one PaymentController over them; they must outlive it. It
// calls, always on the user-interface thread:
//   OnTimer()   on every WM_TIMER of its one-second timer;
//   OnConnect() on a click on the Connect button;
//   OnReaderChange() when the reader session says that a connect attempt has ended, the
//               connection was lost or the reader's state changed (the session's change notice,
//               posted to the window);
//   BoothStatusChanged() often (with instant reaction), to learn whether the photo booth window
//               shows something new.
// With instant reaction on (the scheduler, Schedule(), decides), OnReaderChange() and
// BoothStatusChanged() answer whether the tick is to run at once; the main window then runs
// OnTimer(Tick::Early) and starts its second anew, so the next regular tick comes a second after the early
// one.
//   Log()       for the event log list's context menu (clear, save), and as the event sink of
//               anything else that reports to the event log.
// The controller writes the caption, the Connect button's text, the three status labels and the
// log list through the view, and nothing else of the window.
#pragma once

#include "booth/desktop.h"
#include "booth/photo_booth_finder.h"
#include "controller/action_engine.h"
#include "controller/app_name.h"
#include "controller/event_log.h"
#include "controller/journal_feed.h"
#include "controller/main_window_view.h"
#include "controller/tick_scheduler.h"
#include "controller/tick_snapshot.h"
#include "link/reader_link.h"
#include "platform/clock.h"
#include "settings/settings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {

// The tick's period, and with instant reaction how often the photo booth window that the last
// tick found is read again (BoothStatusChanged).
inline constexpr std::chrono::milliseconds kTickPeriod = std::chrono::seconds{1};
inline constexpr std::chrono::milliseconds kWatchPeriod{100};
// An automatic connect attempt follows this long after the previous one has finished.
inline constexpr std::chrono::milliseconds kReconnectInterval = std::chrono::seconds{10};
// Asked to close while a payment is in hand, the program waits this long at most for it to end.
inline constexpr std::chrono::milliseconds kCloseWait = std::chrono::seconds{5};

// A regular tick comes from the one-second timer; an early one runs at once because something the
// tick reacts to has changed.
enum class Tick { Regular, Early };

class PaymentController {
public:
    PaymentController(ReaderLink& reader, const Settings& settings, Desktop& desktop, Clock& clock,
                      MainWindowView& view);

    // One tick, in this order and always to the end: the outcome of a connect attempt that has
    // ended; snapshot of the session; the connection in the caption and the MDB status line
    // (logged once per change) with the automatic reconnect; the adapter description; the photo
    // booth window's status, then either the action engine or the reader rule for a missing
    // status. A connect attempt runs on the session's reader thread; the tick never waits for it.
    // An early tick is a whole tick, but executes no action that was executed less than a second
    // before, so that an action repeated while its state matches runs at most once a second.
    // An approved vend that the photo booth could not be told of in time is ended as failed.
    // Ticks never nest: one asked for while a tick runs runs right after it.
    void OnTimer(Tick tick = Tick::Regular);
    // Disconnects when connected; otherwise starts a scan of the port range unless one runs
    // already. The scan's outcome is logged when it ends. Does not move the time of the next
    // automatic attempt.
    void OnConnect();
    // The session's change notice: takes what the reader thread has to tell (TakeReaderNews), then
    // answers whether the tick is to run now (the scheduler's ReaderCallsForTick).
    bool OnReaderChange();
    // True, with instant reaction, when the photo booth window the last tick found shows another
    // status text (read again without searching the desktop): the tick is to run now.
    bool BoothStatusChanged();
    // When a tick runs: instant reaction's one owner.
    const TickScheduler& Schedule() const { return scheduler; }

    // While held (the settings dialog's Find the adapter tries the ports), the automatic reconnect
    // starts no attempt; one already running ends by itself. Released, the next attempt is due at
    // once, so that an adapter just found is connected to at the next tick.
    void HoldReconnect(bool held);

    // The program is asked to close (by the operator, another program such as the setup program,
    // or Windows). From now on no payment is asked for and the reader is disabled; a payment in
    // hand (a vend under way, an approval to acknowledge, a sale to complete) is given up to
    // kCloseWait to end, the ticks going on meanwhile. True when the program may close now;
    // the event log says why it closes.
    bool RequestClose();
    // After RequestClose: true once the payment in hand has ended or the wait is over.
    bool ReadyToClose();
    // The last act before the window goes: the adapter is let go (its stop sequence ends any
    // session still open without a sale) and what the session reported on the way, a payment
    // lost with it included, goes to the journal.
    void Shutdown();

    EventLog& Log() { return eventLog; }
    // The last tick found the photo booth application's status.
    bool BoothFound() const { return boothFound; }
    // Why each vend was ended as failed since the last call, oldest first.
    std::vector<std::wstring> TakeFailedVends() { return engine.TakeFailedVends(); }
    // How many sales were completed ("D,END" went out) since the last call.
    int TakeSalesCompleted() { return std::exchange(salesCompleted, 0); }
    // Every payment's events go to the journal from the next tick on; it must outlive the
    // controller.
    void AttachJournal(PaymentJournal& journal) { journalFeed.Attach(&journal); }

private:
    void RunTick(Tick tick);
    // Logs what the reader has to tell (an adapter that stopped answering, a vend request that
    // could not be formed) and the outcome of a connect attempt that has ended, and sets the
    // button's text. The payment events reported so far go to the journal.
    void TakeReaderNews();
    bool PaymentInHand() const;
    void SetConnectButton();
    void SuperviseConnection(const TickSnapshot& snapshot);
    void ReconnectStep(const TickSnapshot& snapshot);
    void NoStatusRule(const TickSnapshot& snapshot, std::wstring& message);
    // The photo booth status line's guide when the mode has no actions yet (told once in the event
    // log); nothing when it has.
    std::optional<std::wstring> GuideToActions(ConnectionMode mode);
    void SetCaption(const std::wstring& rest);

    ReaderLink& reader;
    const Settings& settings;
    Clock& clock;
    MainWindowView& view;
    EventLog eventLog;
    PhotoBoothFinder finder;
    ActionEngine engine;
    JournalFeed journalFeed;
    TickScheduler scheduler;
    std::chrono::milliseconds nextReconnectTime{0}; // the next automatic attempt runs after it
    bool automaticAttempt = false;                  // the scan that runs was started by the reconnect
    bool reconnectHeld = false;                     // HoldReconnect
    bool boothFound = false;    // the last tick found the photo booth application's status
    bool noActionsTold = false; // the event log has told that the mode has no actions
    ConnectionMode tickMode = ConnectionMode::Fotivo; // the connection mode the last tick searched for
    int salesCompleted = 0;                           // since the alerts last took them
    std::optional<std::chrono::milliseconds> closeRequestedAt; // when the program was asked to close
    bool ticking = false;                                      // a tick runs
    std::optional<Tick> deferredTick;                          // asked for while it ran
};

} // namespace cassivo
