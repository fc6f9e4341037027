// cassivo-reader: finds the MDB-USB interface adapter, shows what it reports, and runs a test vend
// through the same reader session the program uses. What a technician runs at a booth without the
// photo booth software.
#include "link/reader_session.h"
#include "platform/text.h"
#include "reader_command_line.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace cassivo;
using namespace cassivo::reader_tool;
using namespace std::chrono_literals;

namespace {

std::atomic<bool> interrupted{false};

void Print(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

std::string Narrow(const std::wstring& text) {
    return WideToUtf8(text);
}

bool ConnectAdapter(CVUR2URA& session, const Arguments& arguments) {
    char text[128];
    std::snprintf(text, sizeof text, "Looking for the adapter on COM%d to COM%d...", arguments.firstPort,
                  arguments.lastPort);
    Print(text);
    if (!session.Connect(arguments.firstPort, arguments.lastPort + 1, arguments.selectionFirst)) {
        Print("No MDB-USB interface adapter answered.");
        return false;
    }
    Print("Adapter found on " + Narrow(session.GetPortName()));
    return true;
}

// Prints the reader state and transaction status whenever either changes.
class ChangePrinter {
public:
    explicit ChangePrinter(CVUR2URA& session) : session(session) {}
    void Poll() {
        ReaderState state = session.GetReaderState();
        TransactionStatus status = session.GetTransactionStatus();
        if (state == lastState && status == lastStatus)
            return;
        lastState = state;
        lastStatus = status;
        Print("state " + Narrow(ReaderStateName(state)) + ", " + Narrow(TransactionStatusName(status)));
    }

private:
    CVUR2URA& session;
    ReaderState lastState = static_cast<ReaderState>(-1); // none yet
    int lastStatus = -1;
};

int Detect(CVUR2URA& session) {
    // The configuration comes with the first status lines; give them a few seconds.
    for (int i = 0; i < 50 && session.Snapshot().configuration.featureLevel == 0 && !interrupted; ++i)
        SystemClock().Sleep(100ms);
    Print(Narrow(session.GetDeviceInfo()));
    return kExitApproved;
}

int TestVend(CVUR2URA& session, const Arguments& arguments) {
    char text[128];
    std::snprintf(text, sizeof text, "Requesting %d for product %d (%s)...", arguments.amount,
                  arguments.product, arguments.selectionFirst ? "selection first" : "authorization first");
    Print(text);
    session.SetReaderEnabled(true);
    session.SetRequest(arguments.amount, arguments.product);
    ChangePrinter printer(session);
    bool sawResult = false;
    std::chrono::milliseconds deadline = SystemClock().Now() + std::chrono::seconds{arguments.timeoutSeconds};
    while (!interrupted && SystemClock().Now() < deadline) {
        printer.Poll();
        if (!session.IsConnected()) {
            Print("The adapter went away.");
            return kExitCancelled;
        }
        sawResult = sawResult || session.GetReaderState() == ReaderState::RESULT;
        ReaderSnapshot snapshot = session.Snapshot();
        TransactionStatus status = snapshot.transactionStatus;
        if (snapshot.vend.AwaitingBooth()) {
            // Acknowledged as the program acknowledges it, so that the session completes the vend,
            // and wait for the reader to leave RESULT.
            session.AcknowledgeVend(snapshot.vend.id);
            for (int i = 0; i < 50 && session.GetReaderState() == ReaderState::RESULT; ++i)
                SystemClock().Sleep(100ms);
            printer.Poll();
            Print("Outcome: approved");
            return kExitApproved;
        }
        if (status == TransactionFailed) {
            Print(sawResult ? "Outcome: declined" : "Outcome: cancelled (the customer's session ended)");
            return sawResult ? kExitDeclined : kExitCancelled;
        }
        SystemClock().Sleep(100ms);
    }
    session.SetRequest(-1, 0);
    SystemClock().Sleep(1500ms); // one poll, so that the cancel reaches the reader
    Print(interrupted ? "Outcome: cancelled" : "Outcome: timed out");
    return kExitCancelled;
}

int Monitor(CVUR2URA& session) {
    ChangePrinter printer(session);
    while (!interrupted && session.IsConnected()) {
        printer.Poll();
        SystemClock().Sleep(100ms);
    }
    if (interrupted)
        return kExitApproved;
    Print("The adapter went away.");
    return kExitNoAdapter;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    Arguments arguments;
    std::string problem;
    if (!ParseArguments(words, arguments, problem))
        return tool::ReportBadUsage("cassivo-reader", problem);
    if (arguments.action == Action::Help) {
        std::printf("%s", kUsage);
        return 0;
    }
    std::signal(SIGINT, [](int) { interrupted = true; });
    std::signal(SIGTERM, [](int) { interrupted = true; });

    CVUR2URA session;
    if (!ConnectAdapter(session, arguments))
        return kExitNoAdapter;
    int result = kExitApproved;
    switch (arguments.action) {
    case Action::Detect:
        result = Detect(session);
        break;
    case Action::Vend:
        result = TestVend(session, arguments);
        break;
    case Action::Monitor:
        result = Monitor(session);
        break;
    case Action::Help:
        break;
    }
    session.Disconnect();
    Print("Disconnected.");
    return result;
}
