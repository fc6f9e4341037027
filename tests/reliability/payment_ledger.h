// Watches every payment as it happens and records each breach of the rules that keep the
// customer's money safe, from what can be seen outside the program: the commands sent to the
// adapter, the adapter's lines, the event log, the messages the photo booth receives, the photo
// booth withdrawing a payment, and the journal's rows.
// - a vend begins with the vend request that went out ("D,REQ,price,product"), sent again as it
//   is until the reader takes it; the approval, the telling and the end that follow belong to it;
// - a vend is acknowledged to the photo booth ("Payment accepted") only after the reader approved
//   it, at most once, and never after the photo booth withdrew it;
// - "D,END" (which completes the sale) goes out only for a vend acknowledged before, at most once,
//   and never for a vend ended as failed ("D,END,-1") or withdrawn before its approval;
// - a vend request goes out only for a price and product that an action set (its event log line)
//   after the previous vend began: never one left over from an earlier customer;
// - a vend is never reported both accepted and cancelled;
// and, when the journal's rows are fed in (OnPaymentEvent): every vend on the wire is one payment,
// its rows carry the amount and product sent, an approval row stands for an approval on the wire
// (one per vend), a "booth told" row for an acknowledgement, a "completed" row for "D,END", and
// every approved vend ends with exactly one row (Finish checks the vends that must have ended).
// It is fed in the order things pass; the actions are those of the connection mode in use, whose
// event log lines arm a vend request.
#pragma once

#include "actions/photo_booth_action.h"
#include "link/payment_event.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo::testing {

class PaymentLedger {
public:
    PaymentLedger(ActionList actions, std::wstring accepted, std::wstring cancelled)
        : actions(std::move(actions)), accepted(std::move(accepted)), cancelled(std::move(cancelled)) {}

    struct Vend {
        int amount = 0;
        int product = 0;
        bool approved = false;
        bool declined = false;
        bool resulted = false;  // a result line came for it
        bool taken = false;     // the reader has taken it (VEND or a result)
        bool over = false;      // the reader has left the vend (idle, reset)
        bool withdrawn = false; // the photo booth withdrew it before its approval
        int acknowledgements = 0;
        int ends = 0;               // "D,END" sent for it
        bool endedAsFailed = false; // "D,END,-1" while approved and not acknowledged
        // What the journal's rows say of it.
        int requestedRows = 0;
        int approvedRows = 0;
        int toldRows = 0;
        int completedRows = 0;
        int endRows = 0;      // rows that end it, completed included
        int endRowsAfter = 0; // of those, after its approval row
    };

    void OnCommand(const std::string& command) {
        if (command == "D,END") {
            Vend* vend = Current();
            if (vend == nullptr || vend->acknowledgements != 1)
                Breach("D,END sent for a vend the photo booth was not told about");
            if (vend != nullptr && vend->endedAsFailed)
                Breach("D,END sent for a vend ended as failed");
            if (vend != nullptr && vend->withdrawn)
                Breach("D,END sent for a vend the photo booth withdrew");
            if (vend != nullptr && ++vend->ends > 1)
                Breach("D,END sent twice for one vend");
        } else if (command == "D,END,-1") {
            Vend* vend = Current();
            if (vend != nullptr && vend->approved && !vend->over && vend->acknowledgements == 0) {
                if (vend->ends > 0)
                    Breach("D,END,-1 sent for a vend already completed");
                vend->endedAsFailed = true;
            }
        } else if (command.rfind("D,REQ,", 0) == 0 && command != "D,REQ,-1") {
            int amount = 0, product = 0;
            if (!ParseRequest(command, amount, product)) {
                Breach("malformed vend request " + command);
                return;
            }
            const Vend* last = Current();
            bool resent = last != nullptr && !last->over && !last->taken && !last->withdrawn &&
                          last->amount == amount && last->product == product;
            if (resent)
                return;
            if (last != nullptr && !last->over && !last->taken && !last->withdrawn)
                Breach("vend request " + command + " while another waits for the reader");
            if (!armed || armed->first != amount || armed->second != product)
                Breach("vend request " + command + " without a matching action");
            armed.reset();
            vends.push_back({amount, product});
        }
    }

    // An event log line: an action that sets an amount arms a request for its price and product.
    void OnLogLine(const std::wstring& line) {
        std::size_t name = line.find(L"Action: '");
        std::size_t set = line.rfind(L" set amount to ");
        if (name == std::wstring::npos || set == std::wstring::npos)
            return;
        int amount = std::wcstol(line.c_str() + set + 15, nullptr, 10);
        for (const CPhotoBoothAction& action : actions)
            if (line.compare(name + 9, action.name.size() + 2, action.name + L"',") == 0 &&
                action.amount == amount)
                armed = std::make_pair(amount, action.product);
    }

    void OnAdapterLine(const std::string& line) {
        bool session = state == "CREDIT" || state == "VEND" || state == "RESULT";
        std::string next = StateOf(line);
        if (!next.empty())
            state = next;
        Vend* vend = Current();
        if (vend == nullptr || vend->over)
            return;
        if (line.rfind("d,STATUS,RESULT,1,", 0) == 0) {
            vend->approved = true; // also after another result: the reader has it approved
            vend->resulted = vend->taken = true;
        } else if (line.rfind("d,STATUS,RESULT,", 0) == 0) {
            vend->declined = !vend->approved;
            vend->resulted = vend->taken = true;
        } else if (next == "INIT" || next == "OFF" || (next == "IDLE" && session) ||
                   (vend->resulted && !next.empty())) {
            vend->over = true; // gone back, or on from the vend's result
        } else if (next == "VEND") {
            vend->taken = true;
        }
    }

    // The photo booth withdrew the payment (cancelled it, or its window went away) while the vend
    // had not been approved: whatever the reader says after, it is no sale.
    void OnWithdrawn() {
        Vend* vend = Current();
        if (vend != nullptr && !vend->approved && !vend->over)
            vend->withdrawn = true;
    }

    // A message the photo booth received.
    void OnBoothMessage(const std::wstring& text) {
        Vend* vend = Current();
        if (text == accepted) {
            if (vend == nullptr || !vend->approved)
                Breach("acknowledged a vend the reader did not approve");
            else if (vend->acknowledgements > 0)
                Breach("acknowledged the same vend twice");
            if (vend != nullptr && vend->withdrawn)
                Breach("acknowledged a vend the photo booth withdrew");
            if (vend != nullptr && vend->endedAsFailed)
                Breach("acknowledged a vend ended as failed");
            if (vend != nullptr)
                ++vend->acknowledgements;
        } else if (text == cancelled && vend != nullptr && vend->acknowledgements > 0 && !vend->over) {
            Breach("reported an accepted vend as cancelled");
        }
    }

    // A journal row, as the payment event it was made of: the events of one vend number are one
    // payment, the vend numbers rising with each vend request that went out.
    void OnPaymentEvent(const PaymentEvent& event) {
        if (event.kind == PaymentEventKind::Requested) {
            if (event.vend == rowVend) {
                Breach("a vend request on record twice");
                return;
            }
            rowVend = event.vend;
            if (++rowVends > folded.vends + static_cast<int>(vends.size()))
                Breach("a requested row with no vend request of its own on the wire");
        } else if (event.vend != rowVend) {
            Breach("a row of a vend other than the one requested last");
            return;
        }
        // The vend of the row: the rowVends-th on the wire, unless folded away already.
        long long index = static_cast<long long>(rowVends) - 1 - folded.vends;
        if (index < 0 || index >= static_cast<long long>(vends.size()))
            return;
        Vend* vend = &vends[static_cast<std::size_t>(index)];
        if (event.amount != vend->amount || event.product != vend->product)
            Breach("a row whose amount or product is not the vend's");
        switch (event.kind) {
        case PaymentEventKind::Requested:
            ++vend->requestedRows;
            return;
        case PaymentEventKind::Approved:
            if (!vend->approved)
                Breach("an approved row without an approval on the wire");
            if (++vend->approvedRows > 1)
                Breach("one vend approved twice on record");
            return;
        case PaymentEventKind::BoothTold:
            if (vend->acknowledgements != 1)
                Breach("a booth told row for a vend the photo booth was not told of once");
            ++vend->toldRows;
            return;
        case PaymentEventKind::Completed:
            if (vend->ends != 1)
                Breach("a completed row without its D,END on the wire");
            ++vend->completedRows;
            break;
        default:
            if (vend->ends > 0)
                Breach("a vend completed on the wire ended otherwise on record");
            break;
        }
        ++vend->endRows;
        if (vend->approvedRows > 0 && ++vend->endRowsAfter > 1)
            Breach("an approved vend that ended twice on record");
    }

    // Every vend before the last has ended, and so has the last once the connection ended: each
    // approved one has exactly one end row after its approval, and "D,END" went out for it exactly
    // when its row says completed. Only with the journal's rows fed in.
    void Finish(bool lastEnded = true) {
        for (std::size_t i = 0; i < vends.size(); ++i) {
            const Vend& vend = vends[i];
            if (i + 1 == vends.size() && !lastEnded)
                break;
            if (vend.requestedRows != 1)
                Breach("a vend on the wire without its requested row");
            if (vend.approved && vend.approvedRows == 0 && vend.over)
                Breach("an approval on the wire without its row");
            if (vend.approvedRows > 0 && vend.endRowsAfter != 1)
                Breach("an approved vend that did not end exactly once on record");
            if ((vend.ends > 0) != (vend.completedRows > 0))
                Breach("D,END on the wire and the completed row disagree");
            if (vend.withdrawn && vend.approved && vend.ends == 0 && !vend.endedAsFailed && !vend.over)
                Breach("an approval that crossed a withdrawal was not ended as failed");
        }
    }

    // Keeps only the counts of the vends before the current one (a soak keeps its memory flat so).
    void Fold() {
        std::size_t keep = vends.empty() ? 0 : 1;
        for (std::size_t i = 0; i + keep < vends.size(); ++i)
            Count(vends[i]);
        vends.erase(vends.begin(), vends.end() - static_cast<std::ptrdiff_t>(keep));
    }

    struct Totals {
        int vends = 0, approved = 0, acknowledged = 0, ended = 0, declined = 0, endedAsFailed = 0,
            withdrawn = 0;
    };
    Totals Tally() const {
        Totals totals = folded;
        for (const Vend& vend : vends)
            Add(totals, vend);
        return totals;
    }

    // What the ledger holds of the vend in hand and what comes next, with nothing of the vends
    // before it: two ledgers with the same fingerprint judge every further step alike.
    std::string Fingerprint() const {
        std::string text = state + (armed ? " armed " + std::to_string(armed->first) : " -");
        text += rowVends == folded.vends + static_cast<int>(vends.size()) ? " rows" : " no rows";
        if (!vends.empty()) {
            const Vend& v = vends.back();
            for (int field :
                 {v.amount, v.product, int(v.approved), int(v.declined), int(v.resulted), int(v.taken),
                  int(v.over), int(v.withdrawn), v.acknowledgements, v.ends, int(v.endedAsFailed),
                  v.requestedRows, v.approvedRows, v.toldRows, v.completedRows, v.endRows, v.endRowsAfter})
                text += " " + std::to_string(field);
        }
        return text;
    }

    // The vends since the last Fold, oldest first.
    const std::vector<Vend>& Vends() const { return vends; }

    std::vector<std::string> breaches;

private:
    Vend* Current() { return vends.empty() ? nullptr : &vends.back(); }

    void Breach(const std::string& what) { breaches.push_back(what); }

    // The reader's state a status line names, or nothing: the adapter's status lines are
    // "d,STATUS," and the state with its comma ("d,STATUS,VEND" alone needs none); the master off
    // is told by a "D,ERR," line.
    static std::string StateOf(const std::string& line) {
        if (line.rfind("D,ERR,", 0) == 0 && line.find("cashless master is off") != std::string::npos)
            return "OFF";
        if (line.rfind("d,STATUS,VEND", 0) == 0)
            return "VEND";
        static const char* const states[] = {"RESET", "INIT", "IDLE", "CREDIT", "RESULT"};
        for (const char* name : states)
            if (line.rfind(std::string("d,STATUS,") + name + ",", 0) == 0)
                return std::string(name) == "RESET" ? "OFF" : name;
        return "";
    }

    static void Add(Totals& totals, const Vend& vend) {
        ++totals.vends;
        totals.approved += vend.approved;
        totals.acknowledged += vend.acknowledgements > 0;
        totals.ended += vend.ends > 0;
        totals.declined += vend.declined;
        totals.endedAsFailed += vend.endedAsFailed;
        totals.withdrawn += vend.withdrawn;
    }
    void Count(const Vend& vend) { Add(folded, vend); }

    // "D,REQ,2.50,7" with two decimal places: 250 for product 7.
    static bool ParseRequest(const std::string& command, int& amount, int& product) {
        std::string fields = command.substr(6);
        std::size_t dot = fields.find('.');
        std::size_t comma = fields.find(',');
        if (dot == std::string::npos || comma == std::string::npos || comma < dot)
            return false;
        std::string digits = fields.substr(0, dot) + fields.substr(dot + 1, comma - dot - 1);
        amount = std::atoi(digits.c_str());
        product = std::atoi(fields.c_str() + comma + 1);
        return true;
    }

    ActionList actions;
    std::wstring accepted;
    std::wstring cancelled;
    std::vector<Vend> vends;
    Totals folded;
    std::optional<std::pair<int, int>> armed; // price and product an action asked for
    std::string state = "OFF";                // the reader's, as its last status line named it
    std::uint64_t rowVend = 0;                // the vend of the last requested row
    int rowVends = 0;                         // requested rows so far
};

} // namespace cassivo::testing
