// Watches every payment as it happens and records each breach of the rules that keep the
// customer's money safe:
// - a vend is acknowledged to the photo booth ("Payment accepted") only after the reader approved
//   it, and at most once;
// - "D,END" (which completes the sale) goes out only for a vend already acknowledged, and an
//   approved vend is either completed or ended as failed ("D,END,-1"), never both;
// - a vend request goes out only for a price and product that an action set (its event log line)
//   after the previous vend began: never one left over from an earlier customer;
// - a vend is never reported both accepted and cancelled.
// It is fed, in the order they pass, the commands sent to the adapter, the adapter's lines, the
// event log lines and the messages the photo booth receives; the actions are those of the
// connection mode in use, whose event log lines arm a vend request.
#pragma once

#include "actions/photo_booth_action.h"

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
        bool over = false; // the reader has left the vend (idle, reset)
        int acknowledgements = 0;
        int ends = 0;
        bool endedAsFailed = false; // "D,END,-1" while approved and not acknowledged
    };

    void OnCommand(const std::string& command) {
        if (command == "D,END") {
            Vend* vend = Current();
            if (vend == nullptr || vend->acknowledgements != 1)
                Breach("D,END sent for a vend the photo booth was not told about");
            if (vend != nullptr && vend->endedAsFailed)
                Breach("D,END sent for a vend ended as failed");
            if (vend != nullptr)
                ++vend->ends;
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
            bool resent = !vends.empty() && !vends.back().over && vends.back().amount == amount &&
                          vends.back().product == product;
            if (resent)
                return;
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
        Vend* vend = Current();
        if (vend == nullptr || vend->over)
            return;
        if (line.rfind("d,STATUS,RESULT,1,", 0) == 0)
            vend->approved = true;
        else if (line.rfind("d,STATUS,RESULT,", 0) == 0)
            vend->declined = !vend->approved;
        else if (line.rfind("d,STATUS,IDLE,", 0) == 0 || line.rfind("d,STATUS,INIT,", 0) == 0 ||
                 line.rfind("d,STATUS,RESET,", 0) == 0 ||
                 line.find("cashless master is off") != std::string::npos)
            vend->over = true;
    }

    // A message the photo booth received.
    void OnBoothMessage(const std::wstring& text) {
        Vend* vend = Current();
        if (text == accepted) {
            if (vend == nullptr || !vend->approved)
                Breach("acknowledged a vend the reader did not approve");
            else if (vend->acknowledgements > 0)
                Breach("acknowledged the same vend twice");
            if (vend != nullptr)
                ++vend->acknowledgements;
        } else if (text == cancelled && vend != nullptr && vend->acknowledgements > 0 && !vend->over) {
            Breach("reported an accepted vend as cancelled");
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
        int vends = 0, approved = 0, acknowledged = 0, ended = 0, declined = 0, endedAsFailed = 0;
    };
    Totals Tally() const {
        Totals totals = folded;
        for (const Vend& vend : vends)
            Add(totals, vend);
        return totals;
    }

    // The vends since the last Fold, oldest first.
    const std::vector<Vend>& Vends() const { return vends; }

    std::vector<std::string> breaches;

private:
    Vend* Current() { return vends.empty() ? nullptr : &vends.back(); }

    void Breach(const std::string& what) { breaches.push_back(what); }

    static void Add(Totals& totals, const Vend& vend) {
        ++totals.vends;
        totals.approved += vend.approved;
        totals.acknowledged += vend.acknowledgements > 0;
        totals.ended += vend.ends > 0;
        totals.declined += vend.declined;
        totals.endedAsFailed += vend.endedAsFailed;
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
};

} // namespace cassivo::testing
