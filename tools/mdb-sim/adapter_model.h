// The MDB-USB interface adapter as the PC sees it: a state machine that answers command lines
// with reply lines, and moves on by itself as time passes (a vend's result, a customer arriving
// or walking away). No I/O happens here; mdb-sim puts it on a pty, tests drive it directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mdbsim {

struct AdapterOptions {
    std::string firmwareVersion = "3.0.4.2";
    std::string hardwareVersion = "2.1";
    // Feature level, currency, scale factor, decimal places, time-out, flags, and a seventh field.
    std::vector<int> configuration = {3, 1978, 1, 2, 30, 8, 2};
    int creditFunds = 400;              // what a presented card offers, in the smallest unit
    std::uint64_t resultDelayMs = 1500; // from the vend request to its result
    int resultReports = 1;              // polls that report a decline before the session ends
    // An automatic customer presents a card this often (0: never). A customer whose vend is declined
    // walks away: the next one comes a whole period after that session ended.
    std::uint64_t customerEveryMs = 0;
    std::uint64_t walkAwayMs = 30000; // a card presented without a request is taken away
    int declineEvery = 0;             // every n-th vend is declined (0: none)
    bool manualResult = false;        // a vend waits for Approve() or Decline()
};

enum class State { Off, Reset, Init, Idle, Credit, Vend, Result };
const char* StateName(State state);

class AdapterModel {
public:
    explicit AdapterModel(AdapterOptions options = {}) : options(options) {}

    // Replies to one command line from the PC (without its line end).
    std::vector<std::string> Receive(const std::string& command, std::uint64_t nowMs);
    // Moves on by itself: a vend result is due, a customer arrives or walks away.
    void Tick(std::uint64_t nowMs);

    // A person at the reader.
    bool PresentCard(std::uint64_t nowMs); // IDLE -> CREDIT in authorization-first mode
    bool RemoveCard();                     // CREDIT -> IDLE
    void Approve() { nextOutcome = Outcome::Approve; }
    void Decline() { nextOutcome = Outcome::Decline; }
    void Reset() { state = State::Reset; }

    State GetState() const { return state; }
    bool MasterOn() const { return masterOn; }
    bool SelectionFirst() const { return selectionFirst; }
    int Vends() const { return vends; }
    int Completed() const { return completed; }
    int Declined() const { return declined; }
    int LastPrice() const { return price; }
    int LastProduct() const { return product; }
    // What changed since the last call, for the event output; empty when nothing did.
    std::string TakeEvents();

private:
    enum class Outcome { Auto, Approve, Decline };
    std::string StatusLine(std::uint64_t nowMs);
    std::string Configuration() const;
    std::string Price(int amount) const;
    void MoveTo(State next, const std::string& why);
    void StartVend(int amount, int productNumber, std::uint64_t nowMs);

    AdapterOptions options;
    State state = State::Off;
    bool masterOn = false;
    bool selectionFirst = false;
    bool approved = false;
    int resultReportsLeft = 0;
    int price = 0;
    int product = 0;
    int vends = 0;
    int completed = 0;
    int declined = 0;
    std::uint64_t vendStart = 0;
    std::uint64_t creditStart = 0;
    std::uint64_t nextCustomer = 0;
    Outcome nextOutcome = Outcome::Auto;
    bool outcomeDue = false;
    std::string events;
};

} // namespace mdbsim
