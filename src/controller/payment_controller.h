// The payment controller: the main window's one-second tick and its Connect/Disconnect button.
//
// The main window owns the reader session, the settings (with the action lists), the desktop,
// the clock and its view, and builds one PaymentController over them; they must outlive it. It
// calls, always on the user-interface thread:
//   OnTimer()   on every WM_TIMER of its one-second timer;
//   OnConnect() on a click on the Connect button;
//   OnReaderChange() when the reader session says that a connect attempt has ended or the
//               connection was lost (the session's change notice, posted to the window);
//   Log()       for the event log list's context menu (clear, save), and as the event sink of
//               anything else that reports to the event log.
// The controller writes the caption, the Connect button's text, the three status labels and the
// log list through the view, and nothing else of the window.
#pragma once

#include "booth/desktop.h"
#include "booth/photo_booth_finder.h"
#include "controller/action_engine.h"
#include "controller/event_log.h"
#include "controller/journal_feed.h"
#include "controller/main_window_view.h"
#include "controller/tick_snapshot.h"
#include "link/reader_session.h"
#include "platform/clock.h"
#include "settings/settings.h"

#include <cstdint>
#include <string>

namespace cassivo {

// The first word of the main window's caption.
inline constexpr const wchar_t* kProgramName = L"Cassivo";
// An automatic connect attempt follows this long after the previous one has finished.
inline constexpr std::uint64_t kReconnectIntervalMs = 10000;

class PaymentController {
public:
    PaymentController(CVUR2URA& session, const Settings& settings, Desktop& desktop, Clock& clock,
                      MainWindowView& view);

    // One tick, in this order and always to the end: the outcome of a connect attempt that has
    // ended; snapshot of the session; the connection in the caption and the MDB status line
    // (logged once per change) with the automatic reconnect; the adapter description; the photo
    // booth window's status, then either the action engine or the reader rule for a missing
    // status. A connect attempt runs on the session's reader thread; the tick never waits for it.
    void OnTimer();
    // Disconnects when connected; otherwise starts a scan of the port range unless one runs
    // already. The scan's outcome is logged when it ends. Does not move the time of the next
    // automatic attempt.
    void OnConnect();
    // Logs what the reader thread has to tell (an adapter that stopped answering, a vend request
    // that could not be formed) and the outcome of a connect attempt that has ended, and sets
    // the button's text. The payment events reported so far go to the journal.
    void OnReaderChange();

    EventLog& Log() { return eventLog; }
    // Every payment's events go to the journal from the next tick on; it must outlive the
    // controller.
    void AttachJournal(PaymentJournal& journal) { journalFeed.Attach(&journal); }

private:
    void SuperviseConnection(const TickSnapshot& snapshot);
    void ReconnectStep();
    void NoStatusRule(std::wstring& message);
    void SetCaption(const std::wstring& rest);

    CVUR2URA& session;
    const Settings& settings;
    Clock& clock;
    MainWindowView& view;
    EventLog eventLog;
    PhotoBoothFinder finder;
    ActionEngine engine;
    JournalFeed journalFeed;
    std::uint64_t nextReconnectTime = 0; // tick count after which the next automatic attempt runs
    bool automaticAttempt = false;       // the scan that runs was started by the reconnect
};

} // namespace cassivo
