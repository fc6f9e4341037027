// The reader protocol itself, with no session around it: any mix of the controller's intents, the
// connection's steps, the passing of time and adapter lines. Whatever the order, the protocol never
// completes a sale ("D,END") that was not acknowledged, never sends a vend request without a
// positive request, never sends both "D,END" and "D,END,-1" for one line, answers no intent of the
// controller with a command, keeps its state one of the reader's, and reports exactly the changes of
// state and status it made.
//
// Input: lines separated by line feeds. A line that begins with a byte below 16 is an input other
// than a line, chosen by that byte, with the next byte as its argument.
#include "link/reader_protocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace cassivo;

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "reader protocol fuzz: %s\n", what);
        std::abort();
    }
}

bool Has(const ReaderResult& result, const wchar_t* command) {
    return std::find(result.commands.begin(), result.commands.end(), command) != result.commands.end();
}

bool IsVendRequest(const std::wstring& command) {
    return command.rfind(L"D,REQ,", 0) == 0 && command != L"D,REQ,-1";
}

ReaderIntent IntentOf(std::uint8_t kind, std::uint8_t argument, bool& controllers) {
    controllers = true;
    switch (kind) {
    case 0:
        return ReaderIntent::Pay(1 + argument * 50, argument % 8);
    case 1:
        return ReaderIntent::Cancel(argument % 2);
    case 2:
        return ReaderIntent::Withdraw(argument % 2);
    case 3:
        return ReaderIntent::Enable();
    case 4:
        return ReaderIntent::Disable();
    case 5:
        return ReaderIntent::Acknowledged();
    case 6:
        return ReaderIntent::VendUndeliverable();
    case 7:
        return ReaderIntent::FailureHandled();
    case 8:
        return ReaderIntent::StatusTold(static_cast<TransactionStatus>(argument % 5));
    case 9:
        return ReaderIntent::StateTold(static_cast<ReaderState>(argument % 6));
    case 10:
        return ReaderIntent::Overlong();
    }
    controllers = false;
    switch (kind) {
    case 11:
        return ReaderIntent::Connecting(argument % 2 == 0);
    case 12:
        return ReaderIntent::Connected(L"COM1", L"3.0", L"2.1");
    case 13:
        return ReaderIntent::Disconnected();
    case 15:
        return ReaderIntent::Stopping();
    default:
        return ReaderIntent::Time(argument % 2 == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReaderProtocol protocol;
    std::uint64_t now = 100000;
    protocol.Apply(ReaderIntent::Connected(L"COM1", L"3.0", L"2.1"), now);
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n')
            ++end;
        ReaderIntent intent = ReaderIntent::Time();
        bool controllers = false;
        if (end > start && data[start] < 16) {
            std::uint8_t argument = end > start + 1 ? data[start + 1] : 0;
            intent = IntentOf(data[start], argument, controllers);
            if (intent.kind == ReaderIntent::Kind::Time)
                now += 50 + argument * 50; // up to about 13 s: long enough to fall silent
        } else {
            std::wstring line;
            for (std::size_t i = start; i < end; ++i)
                line += static_cast<wchar_t>(data[i] == '\r' ? ' ' : data[i]);
            intent = ReaderIntent::Line(line);
        }

        ReaderView before = protocol.View();
        ReaderResult result = protocol.Apply(intent, now);
        const ReaderView& after = protocol.View();

        Check(after.state >= ReaderState::OFF && after.state <= ReaderState::RESULT,
              "a state that is none of the reader's");
        Check(result.stateChanged == (after.state != before.state), "a change of state not reported as one");
        Check(result.statusChanged == (after.status != before.status),
              "a change of status not reported as one");
        for (const std::wstring& command : result.commands) {
            Check(!command.empty(), "an empty command");
            if (IsVendRequest(command))
                Check(before.requestAmount > 0, "a vend request without a positive request");
        }
        if (Has(result, L"D,END"))
            Check(before.status == TransactionComplete, "D,END for a sale not acknowledged");
        Check(!(Has(result, L"D,END") && Has(result, L"D,END,-1")), "a sale both completed and failed");
        if (controllers)
            Check(result.commands.empty(), "a command answering an intent of the controller");
        if (intent.kind == ReaderIntent::Kind::Acknowledged ||
            intent.kind == ReaderIntent::Kind::VendUndeliverable) {
            Check(result.accepted == (before.status == TransactionSucceeded),
                  "an intent taken without an approval");
            if (result.accepted)
                Check(after.status == (intent.kind == ReaderIntent::Kind::Acknowledged ? TransactionComplete
                                                                                       : TransactionFailed),
                      "an accepted intent that left the status");
        }
        if (result.silent)
            Check(result.commands.empty() && !result.notices.empty(), "given up without saying why");
        start = end + 1;
    }
    return 0;
}
