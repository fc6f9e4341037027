// The MDB-USB interface adapter as the PC sees it: a state machine that answers command lines
// with reply lines, and moves on by itself as time passes (a vend's result, a customer arriving
// or walking away). No I/O happens here; mdb-sim puts it on a pty, tests drive it directly.
//
// Besides the well-behaved reader it can be as unkind as readers in the field are: approve a vend
// whose cancel reached it too late, never report VEND, say a result line more than once, take an
// approval back (RESULT,1 then RESULT,-1), reset or turn its master off at any moment, leave RESULT
// by its own time-out, lose a status reply, or approve a vend nobody requested. Each is off by
// default, or happens only when asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace mdbsim {

struct AdapterOptions {
    std::string firmwareVersion = "3.0.4.2";
    std::string hardwareVersion = "2.1";
    // Feature level, currency, scale factor, decimal places, time-out, flags, and a seventh field.
    std::vector<int> configuration = {3, 1978, 1, 2, 30, 8, 2};
    int creditFunds = 400;                       // what a presented card offers, in the smallest unit
    std::chrono::milliseconds resultDelay{1500}; // from the vend request to its result
    int resultReports = 1;                       // polls that report a decline before the session ends
    // An automatic customer presents a card this often (0: never). A customer whose vend is declined
    // walks away: the next one comes a whole period after that session ended.
    std::chrono::milliseconds customerEvery{0};
    std::chrono::milliseconds walkAway =
        std::chrono::seconds{30}; // a card presented without a request is taken away
    int declineEvery = 0;         // every n-th vend is declined (0: none)
    bool manualResult = false;    // a vend waits for Approve() or Decline()

    // A cancel ("D,REQ,-1") that reaches the reader during a vend comes too late: the approval was
    // already decided, and the reader reports it (RESULT,1) as if the cancel had never come.
    bool approveDespiteCancel = false;
    // False: the reader never reports VEND; a poll during a vend is answered as before the vend
    // request (CREDIT, or IDLE in selection first) until the result.
    bool reportVend = true;
    int resultCopies = 1; // every result line is sent this many times in a row
    // An approval is reported this many times, then taken back: RESULT,-1 follows and the session
    // ends as a declined one does (0: never).
    int reverseApprovalAfter = 0;
    // An approved result the PC has not ended within this time is left by the reader on its own,
    // back to IDLE without "D,END" (0: never).
    std::chrono::milliseconds resultTimeout{0};
    int loseReplyEvery = 0; // every n-th status reply never reaches the PC (0: none)
};

enum class State { Off, Reset, Init, Idle, Credit, Vend, Result };
const char* StateName(State state);

class AdapterModel {
public:
    explicit AdapterModel(AdapterOptions options = {}) : options(options) {}

    // Replies to one command line from the PC (without its line end).
    std::vector<std::string> Receive(const std::string& command, std::chrono::milliseconds now);
    // Moves on by itself: a vend result is due, a customer arrives or walks away.
    void Tick(std::chrono::milliseconds now);

    // A person at the reader.
    bool PresentCard(std::chrono::milliseconds now); // IDLE -> CREDIT in authorization-first mode
    bool RemoveCard();                               // CREDIT -> IDLE
    void Approve() { nextOutcome = Outcome::Approve; }
    void Decline() { nextOutcome = Outcome::Decline; }

    // The reader on its own, at any moment.
    void Reset();            // it resets: the next poll reports d,STATUS,RESET
    void MasterOff();        // its cashless master goes off: polls are refused until "D,1"/"D,2"
    bool LeaveResult();      // out of RESULT back to IDLE, without "D,END", as its time-out does
    bool ReverseApproval();  // the approval in RESULT is taken back: RESULT,-1 from the next poll
    void LoseReplies(int n); // the next n status replies never reach the PC
    // The reader approves a vend nobody requested (from IDLE or CREDIT), for amount.
    bool ApproveUnrequested(int amount, std::chrono::milliseconds now);

    // The freedoms may change between payments.
    AdapterOptions& Options() { return options; }

    State GetState() const { return state; }
    bool MasterOn() const { return masterOn; }
    bool SelectionFirst() const { return selectionFirst; }
    int Vends() const { return vends; }
    int Completed() const { return completed; }
    int Declined() const { return declined; }
    int LastPrice() const { return price; }
    int LastProduct() const { return product; }
    // How often the reader was unkind: approvals that crossed a cancel, approvals taken back,
    // results left by the time-out, status replies lost.
    int CrossedCancels() const { return crossedCancels; }
    int ReversedApprovals() const { return reversedApprovals; }
    int ResultsTimedOut() const { return resultsTimedOut; }
    int RepliesLost() const { return repliesLost; }
    // What changed since the last call, for the event output; empty when nothing did.
    std::string TakeEvents();

private:
    enum class Outcome { Auto, Approve, Decline };
    std::string StatusLine(std::chrono::milliseconds now);
    std::string Configuration() const;
    std::string Price(int amount) const;
    void MoveTo(State next, const std::string& why);
    void StartVend(int amount, int productNumber, std::chrono::milliseconds now);
    void EnterResult(bool approval, std::chrono::milliseconds now, const std::string& why);
    bool LoseReply();

    AdapterOptions options;
    State state = State::Off;
    State vendFrom = State::Credit; // where the vend request came in
    bool masterOn = false;
    bool selectionFirst = false;
    bool approved = false;
    int resultReportsLeft = 0;
    int approvalReports = 0; // polls that reported the approval in hand
    int price = 0;
    int product = 0;
    int vends = 0;
    int completed = 0;
    int declined = 0;
    int crossedCancels = 0;
    int reversedApprovals = 0;
    int resultsTimedOut = 0;
    int repliesLost = 0;
    int statusReplies = 0;
    int repliesToLose = 0;
    std::chrono::milliseconds vendStart{0};
    std::chrono::milliseconds resultStart{0};
    std::chrono::milliseconds creditStart{0};
    std::chrono::milliseconds nextCustomer{0};
    Outcome nextOutcome = Outcome::Auto;
    bool outcomeDue = false;
    std::string events;
};

} // namespace mdbsim
