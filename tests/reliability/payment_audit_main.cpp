// payment-audit: checks the payments of a run of cassivo.exe from its diagnostic log and the
// photo booth application's log, and prints the figures. See usage below.
#include "platform/text.h"
#include "reliability/payment_audit.h"

#include <cstdio>
#include <string>

using cassivo::ActionList;
using cassivo::CPhotoBoothAction;
using cassivo::testing::AuditFigures;
using cassivo::testing::AuditReport;

namespace {

// The text starts right after the opening parenthesis, so no blank line is printed first. Its exit
// codes describe what main returns and must change together with it.
constexpr char kUsage[] = R"(usage: payment-audit DIAGNOSTIC-LOG BOOTH-LOG ACTION-JSON...

Checks every payment of a run of cassivo.exe: DIAGNOSTIC-LOG is its VUR2URA.log written at
debugLevel 6, BOOTH-LOG what booth-sim --log wrote, ACTION-JSON the actions of the connection mode
in use as the registry holds them. The acknowledgement is the command of the first action in
RESULT, the failure report that of the first action triggered by a failed transaction.

Prints the figures, every breach and every approved vend (but the last) that was neither
acknowledged nor completed. Exit codes: 0 sound, 1 a breach or such a vend, 2 a file that cannot
be read, 64 bad usage.
)";

// The first ten figures are int and the two list sizes are std::size_t, hence %d and %zu; a figure
// whose type changes needs its format changed too.
void PrintFigures(const AuditFigures& f, const AuditReport& report) {
    std::printf("  vends:              %d\n", f.vends);
    std::printf("  approved:           %d\n", f.approved);
    std::printf("  acknowledged:       %d\n", f.acknowledged);
    std::printf("  completed:          %d\n", f.completed);
    std::printf("  declined:           %d\n", f.declined);
    std::printf("  walk-aways:         %d\n", f.walkAways);
    std::printf("  accepted sent:      %d\n", f.acceptedSent);
    std::printf("  accepted received:  %d\n", f.acceptedReceived);
    std::printf("  cancelled sent:     %d\n", f.cancelledSent);
    std::printf("  cancelled received: %d\n", f.cancelledReceived);
    std::printf("  breaches:           %zu\n", report.breaches.size());
    std::printf("  unfinished:         %zu\n", report.unfinished.size());
}

} // namespace

// Arguments are checked and all actions parsed before a log is opened, so bad usage gives 64 even
// if the files are missing too. Results go to stdout and error messages to stderr.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Four is the program name, the two logs and at least one action.
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return 64;
    }
    ActionList actions;
    for (int i = 3; i < argc; ++i) {
        CPhotoBoothAction action;
        action.FromJson(cassivo::Utf8ToWide(argv[i]));
        // An action whose name is still empty after FromJson is refused, and one such argument
        // stops the run: leaving it out could change which command the audit takes for the
        // acknowledgement.
        if (action.name.empty()) {
            std::fprintf(stderr, "payment-audit: not an action with a name: %s\n", argv[i]);
            return 64;
        }
        // Command-line order is kept because AuditRun uses the first matching action that has a
        // command.
        actions.push_back(action);
    }
    AuditReport report;
    std::string error;
    // On failure the report may be only partly filled, so nothing of it is printed.
    if (!cassivo::testing::AuditRun(actions, argv[1], argv[2], report, error)) {
        std::fprintf(stderr, "payment-audit: %s\n", error.c_str());
        return 2;
    }
    std::printf("payment audit of %s and %s\n", argv[1], argv[2]);
    PrintFigures(report.figures, report);
    for (const std::string& breach : report.breaches)
        std::printf("BREACH: %s\n", breach.c_str());
    for (const std::string& vend : report.unfinished)
        std::printf("UNFINISHED: %s\n", vend.c_str());
    // The verdict comes after the figures and details have been printed, so a failed audit shows
    // them as well. Unfinished vends alone are enough for 1.
    return report.Passed() ? 0 : 1;
}
