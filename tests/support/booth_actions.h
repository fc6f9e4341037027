// The photo booth as the tests and the benchmarks set it up: the caption of its photo booth window,
// the commands that acknowledge a payment, actions built from their name, state and pattern, and
// the standard actions of the payment tests.
#pragma once

#include "actions/photo_booth_action.h"

#include <string>
#include <utility>
#include <vector>

namespace cassivo::testing {

inline constexpr wchar_t kBoothCaption[] = L"Orvane Systems Photobooth - ";
inline constexpr wchar_t kAccepted[] = L"Payment accepted";
inline constexpr wchar_t kCancelled[] = L"Payment cancelled";

inline CPhotoBoothAction MakeAction(std::wstring name, ReaderState state, std::wstring pattern,
                                    std::wstring command = L"") {
    CPhotoBoothAction action;
    action.name = std::move(name);
    action.state = state;
    action.pattern = std::move(pattern);
    action.command = std::move(command);
    return action;
}

// An action as the settings keep it: with the amount it requests (0: none), normalised.
inline CPhotoBoothAction StoredAction(std::wstring name, ReaderState state, int amount,
                                      std::wstring pattern = L"Ready", std::wstring command = L"") {
    CPhotoBoothAction action = MakeAction(std::move(name), state, std::move(pattern), std::move(command));
    action.amount = amount;
    action.Normalize();
    return action;
}

// The photo booth of the payment tests, in authorization first mode: the reader is enabled in
// INIT, a card presented while the booth shows "Ready" is charged 2.50 for product 7, the approval
// is acknowledged with "Payment accepted", and a failed payment is reported with "Payment
// cancelled" whatever the booth shows.
struct PaymentBoothActions {
    PaymentBoothActions() {
        charge.amount = 250;
        charge.product = 7;
        failed.triggerWhenTransactionFails = true;
    }
    ActionList List() const { return {enable, charge, paid, failed}; }

    CPhotoBoothAction enable = MakeAction(L"Enable", ReaderState::INIT, L"Ready");
    CPhotoBoothAction charge = MakeAction(L"Charge", ReaderState::CREDIT, L"Ready");
    CPhotoBoothAction paid = MakeAction(L"Paid", ReaderState::RESULT, L"Ready", kAccepted);
    CPhotoBoothAction failed = MakeAction(L"Failed", ReaderState::IDLE, L"- ", kCancelled);
};

// An action list for a test that is about something else: it never matches a status, so that the
// photo booth status line shows what the booth shows rather than the guide to a mode without
// actions. (An OFF action without a command does nothing even when it matches.)
inline ActionList ActionsForAnotherTest() {
    return {MakeAction(L"Unused", ReaderState::OFF, L"not shown by the booth")};
}

inline std::vector<std::wstring> NamesOf(const ActionList& list) {
    std::vector<std::wstring> names;
    for (const CPhotoBoothAction& action : list)
        names.push_back(action.name);
    return names;
}

} // namespace cassivo::testing
