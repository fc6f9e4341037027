#include "controller/action_engine.h"

#include "booth/photo_booth_command_sender.h"

#include <algorithm>

namespace cassivo {

namespace {
constexpr std::uint64_t kRepeatIntervalMs = 1000;
} // namespace

void ActionEngine::RunActions(const ActionList& actions, const PhotoBoothStatus& status,
                              const TickSnapshot& snapshot, ActionRunTime when) {
    if (executedList != &actions || lastExecuted.size() != actions.size()) {
        executedList = &actions;
        lastExecuted.assign(actions.size(), std::nullopt);
    }
    for (std::size_t index = 0; index < actions.size(); ++index) {
        const CPhotoBoothAction& action = actions[index];
        std::optional<std::uint64_t>& last = lastExecuted[index];
        if (when.early && last && when.now - *last < kRepeatIntervalMs)
            continue;
        if (ActionMatches(action, status.statusText, snapshot.readerState) &&
            ExecuteAction(action, status.targetWindow, snapshot))
            last = when.now;
    }
    // Expressions whose pattern has left the list go, so edited actions do not pile up.
    std::erase_if(expressions, [&](const auto& entry) {
        return std::none_of(actions.begin(), actions.end(), [&](const CPhotoBoothAction& action) {
            return action.isRegEx && action.pattern == entry.first;
        });
    });
}

const StatusRegex& ActionEngine::Compiled(const CPhotoBoothAction& action) {
    auto found = expressions.find(action.pattern);
    if (found != expressions.end())
        return found->second;
    const StatusRegex& expression =
        expressions.emplace(action.pattern, StatusRegex(action.pattern)).first->second;
    if (expression.Problem())
        events.AddLogLine(L"Invalid regular expression for action '" + action.name + L"': " + action.pattern +
                          L" (" + *expression.Problem() + L")");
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

bool ActionEngine::ExecuteAction(const CPhotoBoothAction& action, WindowHandle target,
                                 const TickSnapshot& snapshot) {
    std::wstring line = L"Action: '" + action.name + L"', " + ReaderStateName(snapshot.readerState);
    auto setAmount = [&] {
        line += L" set amount to " + std::to_wstring(action.amount);
        session.SetRequest(action.amount, action.product);
    };
    auto appendCommand = [&] {
        if (!action.command.empty())
            line += L", cmd: " + action.command;
    };
    auto send = [&] { SendPhotoBoothCommand(desktop, events, target, action.command); };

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
            session.SetRequest(0, 1);
            if (action.enable) {
                session.SetReaderEnabled(true);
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
                session.SetReaderEnabled(false);
            }
            appendCommand();
            events.AddLogLine(line);
            send();
            session.SetTransactionStatus(TransactionNone);
            return true;
        }
        if (!action.enable) {
            line += L" disable reader";
            session.SetReaderEnabled(false);
        } else if (settings.alwaysIdle && action.amount > 0 &&
                   snapshot.transactionStatus == TransactionNone) {
            setAmount();
        }
        break;
    case ReaderState::CREDIT:
        if (action.cancel) {
            line += L" cancel transaction";
            session.SetRequest(-1, 0);
        } else if (action.enable) {
            setAmount();
        } else {
            line += L" disable reader + cancel transaction";
            session.SetRequest(-1, 0);
            session.SetReaderEnabled(false);
        }
        break;
    case ReaderState::VEND:
        if (action.enable && action.cancel) {
            line += L" cancel transaction";
            session.SetRequest(0, 0);
        } else if (!action.enable) {
            line += L" disable reader";
            session.SetRequest(0, 0);
            session.SetReaderEnabled(false);
        }
        break;
    case ReaderState::RESULT:
        // Read again, not from the snapshot: only the first matching action acknowledges a success.
        if (session.GetTransactionStatus() != TransactionSucceeded)
            return false;
        appendCommand();
        events.AddLogLine(line);
        if (journal)
            journal->Take();
        // The photo booth takes the acknowledgement before the session may complete the sale with
        // "D,END": a photo booth that is slow or hangs must not leave a customer charged for
        // nothing.
        send();
        if (journal)
            journal->BoothTold();
        session.SetTransactionStatus(TransactionComplete);
        return true;
    default:
        return false;
    }
    appendCommand();
    events.AddLogLine(line);
    send();
    return true;
}

} // namespace cassivo
