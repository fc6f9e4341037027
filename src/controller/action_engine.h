// The action engine: turns the photo booth status text into what the reader does. Every action of
// the list whose reader state equals the tick's reader state and whose pattern matches the status
// text is executed, in list order, on every tick in which this holds. Executing an action may set
// or cancel the payment request, enable or disable the reader, acknowledge a transaction's
// outcome, and send a photo booth command; each execution is logged. An early tick (one that runs
// at once because the status or the reader changed) executes no action that was executed less
// than a second before: repeated executions stay at most one a second.
#pragma once

#include "actions/photo_booth_action.h"
#include "actions/status_pattern.h"
#include "booth/desktop.h"
#include "booth/event_sink.h"
#include "booth/photo_booth_command_sender.h"
#include "booth/photo_booth_finder.h"
#include "controller/tick_snapshot.h"
#include "link/reader_link.h"
#include "settings/settings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cassivo {

// When a run happens: the clock's time, and whether it is an early tick.
struct ActionRunTime {
    std::chrono::milliseconds now{0};
    bool early = false;
};

// How long an approved vend waits for the photo booth to be told of it before it is ended as
// failed, from the response time-out (seconds) the reader reports in its configuration.
std::chrono::milliseconds AcknowledgementWait(int readerTimeoutSeconds);

class ActionEngine {
public:
    // settings gives the alwaysIdle setting, read at every execution.
    ActionEngine(ReaderLink& reader, Desktop& desktop, EventSink& events, const Settings& settings)
        : reader(reader), desktop(desktop), events(events), settings(settings) {}

    // Executes every matching action in list order. The snapshot stays the same for the whole
    // run, even after an action has changed the session.
    void RunActions(const ActionList& actions, const PhotoBoothStatus& status, const TickSnapshot& snapshot,
                    ActionRunTime when = {});

    // The action's state equals readerState, its pattern is not empty and it matches: as a plain
    // substring, or as an ECMAScript regular expression matching the whole text (StatusRegex). A
    // regular expression is compiled once and kept while its pattern stays in the list RunActions
    // is given; one that cannot be used is logged when it is compiled, so once while it stays, and
    // does not match.
    bool ActionMatches(const CPhotoBoothAction& action, const std::wstring& statusText,
                       ReaderState readerState);

    // Acts on the reader as the snapshot's state calls for, logs the action and sends its command
    // to target. False when the state called for nothing (nothing logged, nothing sent).
    bool ExecuteAction(const CPhotoBoothAction& action, WindowHandle target, const TickSnapshot& snapshot);

    // Ends an approved vend as failed once it has waited AcknowledgementWait without the photo
    // booth being told of it (no photo booth window, or no action that acknowledges it). Called at
    // every tick, after the actions.
    void WatchApprovedVend(std::chrono::milliseconds now);

    // Runs before the photo booth hears of an approved vend: the approval goes on record first.
    void SetBeforeBoothHears(std::function<void()> hook) { beforeBoothHears = std::move(hook); }

    // Why each vend was ended as failed since the last call, oldest first (for the alerts).
    std::vector<std::wstring> TakeFailedVends() { return std::exchange(failedVends, {}); }

    // The most statuses without an action that are told for one action list; a status with a
    // countdown in it would otherwise tell a line a second.
    static constexpr std::size_t kUnmatchedLimit = 50;

private:
    // Tells, once per status text and reader state while the list stays the same, that no action
    // of the list matched: the operator sees why nothing happens.
    void TellUnmatched(const ActionList& actions, const std::wstring& statusText, ReaderState state);
    // What the delivery of the acknowledgement of this vend calls for.
    void Acknowledge(CommandDelivery delivery, VendId vend);
    void EndApprovedVendAsFailed(const std::wstring& why, VendId vend);

    // The compiled expression of the action's pattern; compiling one that cannot be used logs why.
    const StatusRegex& Compiled(const CPhotoBoothAction& action);

    // When each action of the list last run was executed, by its place in the list.
    const ActionList* executedList = nullptr;
    std::vector<std::optional<std::chrono::milliseconds>> lastExecuted;
    // The list the statuses told were told for, and the status texts and states told.
    ActionList unmatchedList;
    std::set<std::pair<std::wstring, ReaderState>> unmatchedTold;

    ReaderLink& reader;
    Desktop& desktop;
    EventSink& events;
    const Settings& settings;
    std::map<std::wstring, StatusRegex> expressions;
    std::function<void()> beforeBoothHears;
    VendId waitingVend = 0;                    // the approved vend a tick saw waiting for the photo booth
    std::chrono::milliseconds waitingSince{0}; // when a tick first saw it
    std::vector<std::wstring> failedVends;
};

} // namespace cassivo
