#include "controller/action_engine.h"

#include "booth/photo_booth_command_sender.h"

#include <algorithm>

namespace cassivo {

using namespace std::chrono_literals;

namespace {
constexpr std::chrono::milliseconds kRepeatInterval = 1s;
// An INIT action withdraws the request and leaves product 1 with it.
constexpr int kInitWithdrawnProduct = 1;

std::wstring Seconds(std::chrono::milliseconds time) {
    return std::to_wstring(time / 1s) + L" s";
}
} // namespace

// The reader reports how long it may take over a command; it gives the vending machine its own
// time for the vend too. Half of it leaves the other half for the end of the vend to reach the
// reader before it gives up by itself; never so short that a photo booth application restarting
// or a window being found again is missed, never so long that the customer stands waiting.
std::chrono::milliseconds AcknowledgementWait(int readerTimeoutSeconds) {
    constexpr int kUnreportedSeconds = 10;
    constexpr std::chrono::milliseconds kShortest = 3s;
    constexpr std::chrono::milliseconds kLongest = 15s;
    std::chrono::seconds timeout{readerTimeoutSeconds > 0 ? readerTimeoutSeconds : kUnreportedSeconds};
    std::chrono::milliseconds half = std::chrono::milliseconds{timeout} / 2;
    return std::clamp(half, kShortest, kLongest);
}

void ActionEngine::RunActions(const ActionList& actions, const PhotoBoothStatus& status,
                              const TickSnapshot& snapshot, ActionRunTime when) {
    if (executedList != &actions || lastExecuted.size() != actions.size()) {
        executedList = &actions;
        lastExecuted.assign(actions.size(), std::nullopt);
    }
    bool matched = false;
    for (std::size_t index = 0; index < actions.size(); ++index) {
        const CPhotoBoothAction& action = actions[index];
        std::optional<std::chrono::milliseconds>& last = lastExecuted[index];
        if (when.early && last && when.now - *last < kRepeatInterval) {
            matched = true; // it matched a moment ago and is only held back
            continue;
        }
        if (!ActionMatches(action, status.statusText, snapshot.readerState))
            continue;
        matched = true;
        if (ExecuteAction(action, status.targetWindow, snapshot))
            last = when.now;
    }
    // While the adapter is connected, in the states the reader waits in for the photo booth (in
    // VEND it waits for the card's bank), and for a list that has actions at all.
    if (!matched && snapshot.connected && snapshot.readerState != ReaderState::VEND && !actions.empty())
        TellUnmatched(actions, status.statusText, snapshot.readerState);
    // Expressions whose pattern has left the list go, so edited actions do not pile up.
    std::erase_if(expressions, [&](const auto& entry) {
        return std::none_of(actions.begin(), actions.end(), [&](const CPhotoBoothAction& action) {
            return action.isRegEx && action.pattern == entry.first;
        });
    });
}

void ActionEngine::TellUnmatched(const ActionList& actions, const std::wstring& statusText,
                                 ReaderState state) {
    if (actions != unmatchedList) {
        unmatchedList = actions;
        unmatchedTold.clear();
    }
    if (unmatchedTold.size() > kUnmatchedLimit || !unmatchedTold.emplace(statusText, state).second)
        return;
    if (unmatchedTold.size() > kUnmatchedLimit) {
        events.AddLogLine(
            L"No action for " + std::to_wstring(kUnmatchedLimit) +
            L" statuses: further statuses without an action are not told until the actions change");
        return;
    }
    events.AddLogLine(L"No action for '" + statusText + L"' in " + ReaderStateName(state));
}

const StatusRegex& ActionEngine::Compiled(const CPhotoBoothAction& action) {
    auto found = expressions.find(action.pattern);
    if (found != expressions.end())
        return found->second;
    const StatusRegex& expression =
        expressions.emplace(action.pattern, StatusRegex(action.pattern)).first->second;
    // The line as the operator's tools know it, and why on a line of its own.
    if (expression.Problem()) {
        events.AddLogLine(L"Invalid regular expression for action '" + action.name + L"': " + action.pattern);
        events.AddLogLine(L"The pattern of action '" + action.name + L"' cannot be used: " +
                          *expression.Problem());
    }
    return expression;
}

bool ActionEngine::ActionMatches(const CPhotoBoothAction& action, const std::wstring& statusText,
                                 ReaderState readerState) {
    if (action.state != readerState || action.pattern.empty())
        return false;
    if (!action.isRegEx)
        return statusText.find(action.pattern) != std::wstring::npos;
    return Compiled(action).Matches(statusText);
}

// The approval is on record before the photo booth hears of it, and the photo booth has the
// acknowledgement before the session may complete the sale with "D,END": a customer is charged
// only for a vend the photo booth was told of. The acknowledgement names the vend, so it never
// reaches a later one, and the reader knows while the photo booth is being told, so that a vend it
// gives up meanwhile is on record as the photo booth has it. A command that can never reach the
// photo booth ends the vend as failed at once; a photo booth window that is not there (yet) is
// tried again at the next tick until WatchApprovedVend gives up.
void ActionEngine::Acknowledge(CommandDelivery delivery, VendId vend) {
    switch (delivery) {
    case CommandDelivery::Delivered:
    case CommandDelivery::NothingToSend: // the operator's choice: the photo booth needs no message
        if (!reader.Intend(ReaderIntent::Acknowledged(vend)))
            events.AddLogLine(L"The photo booth was told of the payment, but the reader no longer holds the "
                              L"vend (it gave it up, or the connection to the MDB-USB interface has been "
                              L"lost): the sale cannot be completed");
        return;
    case CommandDelivery::NoWindow:
        reader.Intend(ReaderIntent::NotTold(vend));
        return;
    case CommandDelivery::TooLong:
        EndApprovedVendAsFailed(L"the photo booth command is too long to send", vend);
        return;
    case CommandDelivery::Refused:
        EndApprovedVendAsFailed(L"the photo booth application does not accept messages from Cassivo", vend);
        return;
    case CommandDelivery::NoAnswer:
        EndApprovedVendAsFailed(L"the photo booth application did not answer", vend);
        return;
    }
}

void ActionEngine::WatchApprovedVend(std::chrono::milliseconds now) {
    // After the actions, so read again: one of them may have acknowledged the vend.
    TickSnapshot after = TakeTickSnapshot(reader);
    if (!after.vend.AwaitingBooth()) {
        waitingVend = 0;
        return;
    }
    if (waitingVend != after.vend.id) {
        waitingVend = after.vend.id;
        waitingSince = now;
    }
    std::chrono::milliseconds wait = AcknowledgementWait(after.configuration.responseTimeout);
    if (now - waitingSince >= wait)
        EndApprovedVendAsFailed(L"the photo booth application could not be told within " + Seconds(wait),
                                after.vend.id);
}

void ActionEngine::EndApprovedVendAsFailed(const std::wstring& why, VendId vend) {
    if (reader.Intend(ReaderIntent::VendUndeliverable(vend))) {
        events.AddLogLine(L"Approved payment not acknowledged: " + why +
                          L". The vend is ended as failed, the customer is not charged");
        failedVends.push_back(why);
    }
    waitingVend = 0;
}

bool ActionEngine::ExecuteAction(const CPhotoBoothAction& action, WindowHandle target,
                                 const TickSnapshot& snapshot) {
    std::wstring line = L"Action: '" + action.name + L"', " + ReaderStateName(snapshot.readerState);
    // What the action asks of the reader reaches the session once the action's line is in the log:
    // the reader thread may send it at once, and the log shows the cause before the command.
    std::vector<ReaderIntent> asked;
    auto setAmount = [&] {
        line += L" set amount to " + std::to_wstring(action.amount);
        asked.push_back(ReaderIntent::Request(action.amount, action.product));
    };
    auto logAndAsk = [&] {
        events.AddLogLine(line);
        for (const ReaderIntent& intent : asked)
            reader.Intend(intent);
    };
    auto appendCommand = [&] {
        if (!action.command.empty())
            line += L", cmd: " + action.command;
    };
    auto send = [&] { return SendPhotoBoothCommand(desktop, events, target, action.command); };

    switch (snapshot.readerState) {
    case ReaderState::OFF:
        if (action.command.empty())
            return false;
        line += L" cmd: " + action.command;
        events.AddLogLine(line);
        send();
        return true;
    case ReaderState::INIT:
        if (settings.alwaysIdle && action.amount > 0) {
            setAmount();
        } else {
            asked.push_back(ReaderIntent::Withdraw(kInitWithdrawnProduct));
            if (action.enable) {
                asked.push_back(ReaderIntent::Enable());
                line += L", enable reader";
            }
        }
        break;
    case ReaderState::IDLE:
        if (action.triggerWhenTransactionFails) {
            if (snapshot.transactionStatus != TransactionFailed)
                return false;
            line += L" transaction failed";
            if (!action.enable) {
                line += L", disable reader";
                asked.push_back(ReaderIntent::Disable());
            }
            appendCommand();
            logAndAsk();
            send();
            reader.Intend(ReaderIntent::FailureHandled());
            return true;
        }
        if (!action.enable) {
            line += L" disable reader";
            asked.push_back(ReaderIntent::Disable());
        } else if (settings.alwaysIdle && action.amount > 0 &&
                   snapshot.transactionStatus == TransactionNone) {
            setAmount();
        }
        break;
    case ReaderState::CREDIT:
        if (action.cancel) {
            line += L" cancel transaction";
            asked.push_back(ReaderIntent::Cancel());
        } else if (action.enable) {
            setAmount();
        } else {
            line += L" disable reader + cancel transaction";
            asked.push_back(ReaderIntent::Cancel());
            asked.push_back(ReaderIntent::Disable());
        }
        break;
    case ReaderState::VEND:
        if (action.enable && action.cancel) {
            line += L" cancel transaction";
            asked.push_back(ReaderIntent::Withdraw());
        } else if (!action.enable) {
            line += L" disable reader";
            asked.push_back(ReaderIntent::Withdraw());
            asked.push_back(ReaderIntent::Disable());
        }
        break;
    case ReaderState::RESULT: {
        // Read again, not from the snapshot: only the first matching action acknowledges the
        // approved vend, and only while it waits for that.
        Vend vend = reader.Snapshot().vend;
        if (!vend.AwaitingBooth())
            return false;
        appendCommand();
        events.AddLogLine(line);
        // The approval reported since the tick began is on record before the photo booth hears.
        if (beforeBoothHears)
            beforeBoothHears();
        // The reader may have given the vend up meanwhile: then the photo booth is not told of it.
        if (!reader.Intend(ReaderIntent::Telling(vend.id))) {
            events.AddLogLine(
                L"The reader no longer holds the approved vend: the photo booth is not told of it");
            return true;
        }
        Acknowledge(send(), vend.id);
        return true;
    }
    default:
        return false;
    }
    appendCommand();
    logAndAsk();
    send();
    return true;
}

} // namespace cassivo
