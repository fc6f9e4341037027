// Watches what needs a person at a booth nobody watches: the card reader's adapter not connected,
// the photo booth application not found while the reader is enabled, the payment journal not
// writable, each for longer than the operator's number of minutes; and a paid vend ended as
// failed, at once. Each condition is told once when it has lasted long enough and once when it is
// over; one that ends before it has lasted long enough is not told at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace cassivo {

// The last three are told by BoothAlerts: a booth quiet for its hours (raised, and over at the next
// sale), the start after an unexpected end and the day's takings (once each).
enum class AlertKind {
    AdapterNotConnected,
    PhotoBoothNotFound,
    JournalNotWritable,
    VendEndedAsFailed,
    BoothQuiet,
    StartedAgain,
    DailyReport
};

// What the tick sees; each true is a condition that needs a person once it lasts.
struct AlertObservation {
    bool adapterMissing = false; // not connected, while Cassivo tries to be
    bool boothFound = true;      // the photo booth application's window was found
    bool readerEnabled = false;  // the card reader is enabled: customers may pay
    bool journalFailing = false; // rows cannot be written to the journal's files
};

struct Alert {
    AlertKind kind = AlertKind::AdapterNotConnected;
    bool over = false;  // the condition has ended
    std::wstring since; // the local time it began, as the caller writes times
    // For a failed vend: why the photo booth could not be told; for a quiet booth: how long it was
    // open without a sale; for a start after an unexpected end: what the start closed.
    std::wstring why;
};

class AlertMonitor {
public:
    explicit AlertMonitor(std::chrono::minutes after) : after(after) {}
    // Another number of minutes; what holds and what was told stay.
    void SetAfter(std::chrono::minutes minutes) { after = minutes; }

    // The conditions at now (on a steady clock), with now written as the local time; returns the
    // alerts to send, oldest condition first.
    std::vector<Alert> Observe(std::chrono::milliseconds now, const std::wstring& nowText,
                               const AlertObservation& seen);
    // A paid vend was ended as failed: told at once.
    static Alert VendEndedAsFailed(const std::wstring& nowText, const std::wstring& why);

private:
    struct Watch {
        bool present = false; // the condition holds
        std::chrono::milliseconds sinceTime{0};
        std::wstring since;
        bool told = false;
    };
    void Step(AlertKind kind, Watch& watch, bool present, std::chrono::milliseconds now,
              const std::wstring& nowText, std::vector<Alert>& alerts) const;

    std::chrono::milliseconds after;
    Watch adapter, booth, journal;
};

} // namespace cassivo
