#include "controller/action_engine.h"

#include "booth/photo_booth_command_sender.h"

#include <exception>
#include <regex>

namespace cassivo {

void ActionEngine::RunActions(const ActionList& actions, const PhotoBoothStatus& status,
                              const TickSnapshot& snapshot) {
    for (const CPhotoBoothAction& action : actions)
        if (ActionMatches(action, status.statusText, snapshot.readerState))
            ExecuteAction(action, status.targetWindow, snapshot);
}

bool ActionEngine::ActionMatches(const CPhotoBoothAction& action, const std::wstring& statusText,
                                 ReaderState readerState) {
    if (action.state != readerState || action.pattern.empty())
        return false;
    if (!action.isRegEx)
        return statusText.find(action.pattern) != std::wstring::npos;
    // Compiled at every test: patterns are short and the tick comes once a second. A matcher that
    // runs out of resources fails like a pattern that does not compile.
    try {
        std::wregex expression(action.pattern, std::regex_constants::ECMAScript);
        return std::regex_match(statusText, expression);
    } catch (const std::exception&) {
        events.AddLogLine(L"Invalid regular expression for action '" + action.name + L"': " + action.pattern);
        return false;
    }
}

void ActionEngine::ExecuteAction(const CPhotoBoothAction& action, WindowHandle target,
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
    case OFF:
        if (action.command.empty())
            return;
        line += L" cmd: " + action.command;
        events.AddLogLine(line);
        send();
        return;
    case INIT:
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
    case IDLE:
        if (action.triggerWhenTransactionFails) {
            if (snapshot.transactionStatus != TransactionFailed)
                return;
            line += L" transaction failed";
            if (!action.enable) {
                line += L", disable reader";
                session.SetReaderEnabled(false);
            }
            appendCommand();
            events.AddLogLine(line);
            send();
            session.SetTransactionStatus(TransactionNone);
            return;
        }
        if (!action.enable) {
            line += L" disable reader";
            session.SetReaderEnabled(false);
        } else if (settings.alwaysIdle && action.amount > 0 &&
                   snapshot.transactionStatus == TransactionNone) {
            setAmount();
        }
        break;
    case CREDIT:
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
    case VEND:
        if (action.enable && action.cancel) {
            line += L" cancel transaction";
            session.SetRequest(0, 0);
        } else if (!action.enable) {
            line += L" disable reader";
            session.SetRequest(0, 0);
            session.SetReaderEnabled(false);
        }
        break;
    case RESULT:
        // Read again, not from the snapshot: only the first matching action acknowledges a success.
        if (session.GetTransactionStatus() != TransactionSucceeded)
            return;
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
        return;
    default:
        return;
    }
    appendCommand();
    events.AddLogLine(line);
    send();
}

} // namespace cassivo
