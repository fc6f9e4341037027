#include "adapter_model.h"

#include <cstdio>
#include <cstdlib>

namespace mdbsim {

using namespace std::chrono_literals;

namespace {
const std::string kRefused = "d,ERR,\"-1\"";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}
} // namespace

const char* StateName(State state) {
    static const char* const names[] = {"OFF", "RESET", "INIT", "IDLE", "CREDIT", "VEND", "RESULT"};
    return names[static_cast<int>(state)];
}

std::string AdapterModel::TakeEvents() {
    std::string taken;
    taken.swap(events);
    return taken;
}

void AdapterModel::MoveTo(State next, const std::string& why) {
    if (next != state)
        events += std::string(StateName(state)) + " -> " + StateName(next) + " (" + why + ")\n";
    state = next;
}

std::string AdapterModel::Configuration() const {
    std::string text = ",#";
    for (int number : options.configuration)
        text += "," + std::to_string(number);
    return text;
}

std::string AdapterModel::Price(int amount) const {
    int places = options.configuration.size() > 3 ? options.configuration[3] : 0;
    int divisor = 1;
    for (int i = 0; i < places && i < 9; ++i)
        divisor *= 10;
    int width = places < 1 ? 1 : (places > 9 ? 9 : places);
    char text[64];
    std::snprintf(text, sizeof text, "%d.%0*d", amount / divisor, width, amount % divisor);
    return text;
}

std::string AdapterModel::StatusLine(std::chrono::milliseconds now) {
    if (!masterOn)
        return "D,ERR,\"cashless master is off\"";
    std::string line;
    State reported = state;
    if (state == State::Vend && !options.reportVend)
        reported = vendFrom; // the reader's status still shows the session the request came in
    switch (reported) {
    case State::Off:
    case State::Reset:
        line = "d,STATUS,RESET" + Configuration();
        MoveTo(State::Init, "reader initialised");
        return line;
    case State::Init: {
        bool canSelectFirst =
            selectionFirst && !options.configuration.empty() && options.configuration[0] >= 3;
        return std::string("d,STATUS,INIT,") + (canSelectFirst ? "1" : "0") + Configuration();
    }
    case State::Idle:
        return "d,STATUS,IDLE" + Configuration();
    case State::Credit:
        return "d,STATUS,CREDIT," + Price(options.creditFunds) + ",-1" + Configuration();
    case State::Vend:
        return "d,STATUS,VEND" + Configuration();
    case State::Result:
        if (approved && options.reverseApprovalAfter > 0 && approvalReports >= options.reverseApprovalAfter)
            ReverseApproval();
        if (approved) {
            ++approvalReports;
            return "d,STATUS,RESULT,1," + Price(price) + Configuration();
        }
        line = "d,STATUS,RESULT,-1" + Configuration();
        if (--resultReportsLeft <= 0) {
            MoveTo(State::Idle, "declined session ended");
            if (options.customerEvery > 0ms)
                nextCustomer = now + options.customerEvery;
        }
        return line;
    }
    return line;
}

void AdapterModel::StartVend(int amount, int productNumber, std::chrono::milliseconds now) {
    price = amount;
    product = productNumber;
    ++vends;
    vendStart = now;
    outcomeDue = true;
    vendFrom = state;
    MoveTo(State::Vend, "vend request " + Price(amount) + " for product " + std::to_string(productNumber));
}

void AdapterModel::EnterResult(bool approval, std::chrono::milliseconds now, const std::string& why) {
    approved = approval;
    outcomeDue = false;
    resultReportsLeft = options.resultReports;
    approvalReports = 0;
    resultStart = now;
    MoveTo(State::Result, why);
}

// A status reply lost on the way: the reader has moved on all the same (a reset it reported is
// over), only the PC never hears of it.
bool AdapterModel::LoseReply() {
    ++statusReplies;
    bool lost =
        repliesToLose > 0 || (options.loseReplyEvery > 0 && statusReplies % options.loseReplyEvery == 0);
    if (repliesToLose > 0)
        --repliesToLose;
    if (lost) {
        ++repliesLost;
        events += "status reply lost\n";
    }
    return lost;
}

std::vector<std::string> AdapterModel::Receive(const std::string& command, std::chrono::milliseconds now) {
    if (command == "V")
        return {"v," + options.firmwareVersion + ",0123456789AB"};
    if (command == "H")
        return {"h," + options.hardwareVersion + ",00FF"};
    if (command == "D,STATUS") {
        std::string line = StatusLine(now);
        if (LoseReply())
            return {};
        bool result = StartsWith(line, "d,STATUS,RESULT,");
        return std::vector<std::string>(result && options.resultCopies > 1 ? options.resultCopies : 1, line);
    }
    if (command == "D,0") {
        masterOn = false;
        MoveTo(State::Off, "cashless master off");
        return {};
    }
    if (command == "D,1" || command == "D,2") {
        masterOn = true;
        selectionFirst = command == "D,2";
        MoveTo(State::Reset,
               selectionFirst ? "master on, selection first" : "master on, authorization first");
        return {};
    }
    if (!masterOn)
        return {kRefused};
    if (command == "D,READER,1") {
        if (state == State::Init)
            MoveTo(State::Idle, "reader enabled");
        return state == State::Idle ? std::vector<std::string>{} : std::vector<std::string>{kRefused};
    }
    if (command == "D,READER,0") {
        if (state == State::Idle || state == State::Init) {
            MoveTo(State::Init, "reader disabled");
            return {};
        }
        return {kRefused};
    }
    if (command == "D,REQ,-1") {
        if (state == State::Credit) {
            MoveTo(State::Idle, "request cancelled");
            return {};
        }
        if (state == State::Vend) {
            if (options.approveDespiteCancel) {
                // The approval was on its way when the cancel came: the reader reports it.
                ++crossedCancels;
                EnterResult(true, now, "approved despite the cancel");
                return {};
            }
            ++declined;
            EnterResult(false, now, "vend cancelled");
            return {};
        }
        return {kRefused};
    }
    if (StartsWith(command, "D,REQ,")) {
        bool fits = state == State::Credit || (selectionFirst && state == State::Idle);
        // The price comes as "<units>.<fraction>"; the product after the next comma.
        std::string fields = command.substr(6);
        size_t comma = fields.find(',');
        if (!fits || comma == std::string::npos)
            return {kRefused};
        std::string priceText = fields.substr(0, comma);
        size_t dot = priceText.find('.');
        std::string digits =
            dot == std::string::npos ? priceText : priceText.substr(0, dot) + priceText.substr(dot + 1);
        int amount = std::atoi(digits.c_str());
        if (dot != std::string::npos) {
            // Re-scale when the fraction has more or fewer digits than the reader's places.
            int places = options.configuration.size() > 3 ? options.configuration[3] : 0;
            int given = static_cast<int>(priceText.size() - dot - 1);
            for (; given > places; --given)
                amount /= 10;
            for (; given < places; ++given)
                amount *= 10;
        }
        StartVend(amount, std::atoi(fields.c_str() + comma + 1), now);
        return {};
    }
    if (command == "D,END") {
        if (state == State::Result && approved) {
            ++completed;
            MoveTo(State::Idle, "vend completed");
            return {};
        }
        return {kRefused};
    }
    if (command == "D,END,-1") {
        if (state == State::Credit || state == State::Vend || state == State::Result)
            MoveTo(State::Idle, approved && state == State::Result ? "vend reversed" : "session ended");
        return {};
    }
    return {kRefused};
}

bool AdapterModel::PresentCard(std::chrono::milliseconds now) {
    if (!masterOn || state != State::Idle || selectionFirst)
        return false;
    creditStart = now;
    MoveTo(State::Credit, "card presented");
    return true;
}

bool AdapterModel::RemoveCard() {
    if (state != State::Credit)
        return false;
    MoveTo(State::Idle, "card removed");
    return true;
}

void AdapterModel::Reset() {
    MoveTo(State::Reset, "reader reset");
}

void AdapterModel::MasterOff() {
    masterOn = false;
    MoveTo(State::Off, "cashless master went off");
}

bool AdapterModel::LeaveResult() {
    if (state != State::Result)
        return false;
    ++resultsTimedOut;
    MoveTo(State::Idle, "result timed out");
    return true;
}

bool AdapterModel::ReverseApproval() {
    if (state != State::Result || !approved)
        return false;
    approved = false;
    resultReportsLeft = options.resultReports;
    ++reversedApprovals;
    events += "RESULT: approval taken back\n";
    return true;
}

void AdapterModel::LoseReplies(int n) {
    repliesToLose += n > 0 ? n : 0;
}

bool AdapterModel::ApproveUnrequested(int amount, std::chrono::milliseconds now) {
    if (!masterOn || (state != State::Idle && state != State::Credit))
        return false;
    price = amount;
    product = 0;
    EnterResult(true, now, "approved a vend nobody requested");
    return true;
}

void AdapterModel::Tick(std::chrono::milliseconds now) {
    if (state == State::Vend && outcomeDue && now >= vendStart + options.resultDelay) {
        bool decline;
        if (nextOutcome != Outcome::Auto)
            decline = nextOutcome == Outcome::Decline;
        else if (options.manualResult)
            return;
        else
            decline = options.declineEvery > 0 && vends % options.declineEvery == 0;
        nextOutcome = Outcome::Auto;
        if (decline)
            ++declined;
        EnterResult(!decline, now, decline ? "declined" : "approved");
    }
    if (state == State::Result && approved && options.resultTimeout > 0ms &&
        now >= resultStart + options.resultTimeout)
        LeaveResult();
    if (state == State::Credit && options.walkAway > 0ms && now >= creditStart + options.walkAway)
        MoveTo(State::Idle, "customer walked away");
    if (options.customerEvery > 0ms && state == State::Idle && masterOn) {
        if (nextCustomer == 0ms)
            nextCustomer = now + options.customerEvery;
        if (now >= nextCustomer) {
            nextCustomer = now + options.customerEvery;
            PresentCard(now);
        }
    }
}

} // namespace mdbsim
