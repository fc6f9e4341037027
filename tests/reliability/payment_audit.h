// The payment audit of a run of the program: its diagnostic log (debugLevel 6: events and serial
// traffic, "HH:MM:SS: " before each line) goes through the payment ledger in the order the
// program wrote it, and what the photo booth application's imitation logged it received
// ("HH:MM:SS.mmm WM_COPYDATA to KIND: dwData=N cbData=N text=\"TEXT\"") is counted against what
// the program says it sent.
#pragma once

#include "actions/photo_booth_action.h"

#include <string>
#include <vector>

namespace cassivo::testing {

struct AuditFigures {
    int vends = 0;        // vend requests for a new vend
    int approved = 0;     // approved by the reader
    int acknowledged = 0; // the photo booth was told of the approval
    int completed = 0;    // "D,END" sent
    int declined = 0;     // the reader reported another outcome before any approval
    int walkAways = 0;    // a customer session (a card presented) that ended without a vend request
    int acceptedSent = 0, acceptedReceived = 0;   // the acknowledgement command
    int cancelledSent = 0, cancelledReceived = 0; // the failure command
};

struct AuditReport {
    AuditFigures figures;
    // Breaches of the ledger's rules, each with the log line where it showed, and any difference
    // between the commands sent and those the photo booth received.
    std::vector<std::string> breaches;
    // Approved vends neither acknowledged nor completed, but for the last one, which may still
    // have been under way when the program ended.
    std::vector<std::string> unfinished;

    bool Passed() const { return breaches.empty() && unfinished.empty(); }
};

// The acknowledgement is the command of the first action in RESULT that has one; the failure
// report that of the first action triggered by a failed transaction (none: empty). False with
// error when a file cannot be read or holds no line of its kind.
bool AuditRun(const ActionList& actions, const std::string& diagnosticLogPath,
              const std::string& boothLogPath, AuditReport& report, std::string& error);

} // namespace cassivo::testing
