/*
 * Replays a diagnostic log through a PaymentLedger line by line, then counts the commands in the
 * photo booth's log against those the program logged as sent. AuditRun takes the acknowledgement
 * and failure commands from the actions, reads both files, and sorts each message by its prefix
 * into command, adapter line, booth message or other event. Breaches the ledger adds at a line are
 * copied with that line; vend totals and unfinished vends are taken from the ledger after the last
 * one. The logs differ in what follows the time of day, which is how a file of the wrong kind is
 * refused.
 */
#include "reliability/payment_audit.h"

#include "platform/text.h"
#include "reliability/payment_ledger.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace cassivo::testing {

namespace {

constexpr char kSending[] = "Sending photo booth command: ";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// "HH:MM:SS" at the start of line, followed by suffix.
bool HasTimeOfDay(const std::string& line, const char* suffix) {
    // A zero stands for any digit; the other two places must hold a colon.
    static const char shape[] = "00:00:00";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i >= line.size())
            return false;
        bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (shape[i] == '0' ? !digit : line[i] != ':')
            return false;
    }
    // The loop has proved that eight characters exist, so compare cannot throw; a line that ends
    // right after the time yields an empty piece, which does not match the suffix.
    return line.compare(8, std::char_traits<char>::length(suffix), suffix) == 0;
}

// The lines of a file without their line ends (LF or CR LF); false when it cannot be opened.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    // Reaching the end of the file also stops getline and sets failbit, so only badbit, a real
    // read error, counts as failure.
    return !file.bad();
}

// Actions without a command are passed over even when wanted accepts them, so list order decides
// among the rest. An empty result means that no such action sends anything.
std::wstring FirstCommand(const ActionList& actions,
                          const std::function<bool(const CPhotoBoothAction&)>& wanted) {
    for (const CPhotoBoothAction& action : actions)
        if (wanted(action) && !action.command.empty())
            return action.command;
    return {};
}

// The text of booth-sim's quoted field that starts at quote, its escapes (\\ \" \n \r \t \xNN)
// undone; false when the field is not closed.
bool Unquote(const std::string& line, std::size_t quote, std::string& text) {
    text.clear();
    for (std::size_t i = quote + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"')
            return true;
        // A backslash that is the last character has nothing to escape and is kept as it is; the
        // field is then unclosed and the result false.
        if (c != '\\' || i + 1 >= line.size()) {
            text += c;
            continue;
        }
        char escaped = line[++i];
        if (escaped == 'n')
            text += '\n';
        else if (escaped == 'r')
            text += '\r';
        else if (escaped == 't')
            text += '\t';
        else if (escaped == 'x' && i + 2 < line.size()) {
            // For \x41 i stands on the x, so the two characters after it, 41, give 'A'; i then
            // moves to the last digit and the loop steps past it.
            text += static_cast<char>(std::strtol(line.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            text += escaped;
    }
    return false;
}

// VEND and RESULT lines do not end a session, since they belong to a payment in progress. Prefixes
// are enough for the states because more fields may follow.
bool EndsCustomerSession(const std::string& adapterLine) {
    return StartsWith(adapterLine, "d,STATUS,IDLE") || StartsWith(adapterLine, "d,STATUS,INIT") ||
           StartsWith(adapterLine, "d,STATUS,RESET") ||
           adapterLine.find("cashless master is off") != std::string::npos;
}

} // namespace

bool AuditRun(const ActionList& actions, const std::string& diagnosticLogPath,
              const std::string& boothLogPath, AuditReport& report, std::string& error) {
    report = {};
    const std::wstring accepted =
        FirstCommand(actions, [](const auto& a) { return a.state == ReaderState::RESULT; });
    const std::wstring cancelled =
        FirstCommand(actions, [](const auto& a) { return a.triggerWhenTransactionFails; });
    std::vector<std::string> log, booth;
    // The diagnostic log is read first, so it is the one named in error when neither file can be
    // read.
    for (const auto& [path, lines] : {std::pair{&diagnosticLogPath, &log}, std::pair{&boothLogPath, &booth}})
        if (!ReadLines(*path, *lines)) {
            error = "cannot read " + *path;
            return false;
        }

    AuditFigures& figures = report.figures;
    PaymentLedger ledger(actions, accepted, cancelled);
    bool inCustomerSession = false;
    std::size_t vendsBeforeSession = 0;
    int logLines = 0;
    // Counts physical lines from 1, including the skipped continuation lines, so a reported number
    // can be looked up in the log file.
    for (std::size_t number = 1; number <= log.size(); ++number) {
        const std::string& line = log[number - 1];
        if (!HasTimeOfDay(line, ": ")) // a line the one before ran on into
            continue;
        ++logLines;
        // Eight characters of time and the two of ": " come before the message.
        std::string message = line.substr(10);
        // The ledger's list only grows, so its size before the message marks where the breaches of
        // this line begin: with 2 before and 3 after, only index 2 is reported here.
        std::size_t breachesBefore = ledger.breaches.size();
        if (StartsWith(message, "Tx: ")) {
            ledger.OnCommand(message.substr(4));
        } else if (StartsWith(message, "Rx: ")) {
            std::string adapterLine = message.substr(4);
            ledger.OnAdapterLine(adapterLine);
            // Only the first CREDIT line opens a session. Repeated ones must not take the vend
            // count again, or a vend requested in between would be missed and the session counted
            // as a walk-away.
            if (StartsWith(adapterLine, "d,STATUS,CREDIT") && !inCustomerSession) {
                inCustomerSession = true;
                vendsBeforeSession = ledger.Vends().size();
            } else if (EndsCustomerSession(adapterLine) && inCustomerSession) {
                inCustomerSession = false;
                // An unchanged vend count means that no vend was added during the session. One
                // still open when the log ends is not counted.
                figures.walkAways += ledger.Vends().size() == vendsBeforeSession;
            }
        } else if (StartsWith(message, kSending)) {
            std::wstring command = Utf8ToWide(message.substr(sizeof kSending - 1));
            ledger.OnBoothMessage(command);
            figures.acceptedSent += command == accepted;
            // An empty cancelled means that no failure command is configured, so it must not match
            // an empty message.
            figures.cancelledSent += !cancelled.empty() && command == cancelled;
        } else {
            ledger.OnLogLine(Utf8ToWide(message));
        }
        for (std::size_t i = breachesBefore; i < ledger.breaches.size(); ++i)
            report.breaches.push_back(ledger.breaches[i] + " (line " + std::to_string(number) + ": " + line +
                                      ")");
    }
    // Without this check an empty file would give zero figures and no breaches, and so look like a
    // sound run.
    if (logLines == 0) {
        error = diagnosticLogPath + " holds no diagnostic log line";
        return false;
    }

    int boothLines = 0;
    for (const std::string& line : booth) {
        if (!HasTimeOfDay(line, "."))
            continue;
        // Counted before the message is examined, so a log with only other timed lines is still
        // accepted as a photo booth log.
        ++boothLines;
        std::size_t quote = line.find(" text=\"");
        std::string text;
        // The order of the tests matters: Unquote may run only once the quote is known to exist.
        // Adding 6 to the position of the leading space lands on the opening quote.
        if (line.find(" WM_COPYDATA to ") == std::string::npos || quote == std::string::npos ||
            !Unquote(line, quote + 6, text))
            continue;
        figures.acceptedReceived += Utf8ToWide(text) == accepted;
        figures.cancelledReceived += !cancelled.empty() && Utf8ToWide(text) == cancelled;
    }
    if (boothLines == 0) {
        error = boothLogPath + " holds no photo booth log line";
        return false;
    }

    PaymentLedger::Totals totals = ledger.Tally();
    figures.vends = totals.vends;
    figures.approved = totals.approved;
    figures.acknowledged = totals.acknowledged;
    figures.completed = totals.ended;
    figures.declined = totals.declined;

    // Compares totals only, so a difference has no log line to point at and is added after the
    // line-by-line breaches.
    auto compare = [&](const std::wstring& command, int sent, int received) {
        if (sent != received)
            report.breaches.push_back("the photo booth received " + std::to_string(received) + " \"" +
                                      WideToUtf8(command) + "\", the program sent " + std::to_string(sent));
    };
    compare(accepted, figures.acceptedSent, figures.acceptedReceived);
    if (!cancelled.empty())
        compare(cancelled, figures.cancelledSent, figures.cancelledReceived);

    const std::vector<PaymentLedger::Vend>& vends = ledger.Vends();
    // Written as i + 1 < size because size() - 1 would wrap round to a huge value when there are
    // no vends.
    for (std::size_t i = 0; i + 1 < vends.size(); ++i)
        if (vends[i].approved && vends[i].acknowledgements == 0 && vends[i].ends == 0)
            report.unfinished.push_back(
                "vend " + std::to_string(i + 1) + " (" + std::to_string(vends[i].amount) + " for product " +
                std::to_string(vends[i].product) + "): approved, neither acknowledged nor completed");
    return true;
}

} // namespace cassivo::testing
