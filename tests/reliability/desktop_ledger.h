// The payment ledger of the in-process rig: the photo booth's messages are read from the fake
// desktop's record of what was sent, before each command to the adapter and after each tick.
#pragma once

#include "reliability/payment_ledger.h"
#include "support/fake_desktop.h"

#include <string>
#include <utility>

namespace cassivo::testing {

class DesktopLedger : public PaymentLedger {
public:
    DesktopLedger(const FakeDesktop& desktop, ActionList actions, std::wstring accepted,
                  std::wstring cancelled)
        : PaymentLedger(std::move(actions), std::move(accepted), std::move(cancelled)), desktop(desktop) {}

    // The messages sent so far come first.
    void OnCommand(const std::string& command) {
        CatchUp();
        PaymentLedger::OnCommand(command);
    }

    // The photo booth messages sent since the last call.
    void CatchUp() {
        for (; seenMessages < desktop.sent.size(); ++seenMessages)
            OnBoothMessage(desktop.sent[seenMessages].Text());
    }

    // As PaymentLedger::Fold, after the messages so far, which the desktop may clear after it.
    void Fold() {
        CatchUp();
        seenMessages = 0;
        PaymentLedger::Fold();
    }

private:
    const FakeDesktop& desktop;
    std::size_t seenMessages = 0;
};

} // namespace cassivo::testing
