// Hands the payment events the reader reports to the payment journal, with where the payment
// takes place. The reader decides which events a payment has, its loss with the adapter included;
// the feed only adds the place. Without a journal it does nothing.
#pragma once

#include "journal/payment_journal.h"
#include "link/payment_event.h"
#include "settings/settings.h"

#include <string>
#include <vector>

namespace cassivo {

class JournalFeed {
public:
    void Attach(PaymentJournal* attached) { journal = attached; }
    // The connection mode and the photo booth's status text of this tick.
    void SetPlace(ConnectionMode mode, const std::wstring& boothStatus);
    // The adapter's port while connected; an empty one keeps the last, for a payment lost with it.
    void SetPort(const std::wstring& current);
    // Records the events, then writes rows held from before.
    void Record(const std::vector<PaymentEvent>& events);
    // Waits a moment for the rows to be on the device: the approval is on record before the photo
    // booth hears of it, unless the journal's disk is too slow for the photo booth (see
    // PaymentJournal::AwaitOnDisk).
    void AwaitOnDisk();

private:
    PaymentJournal* journal = nullptr;
    ConnectionMode mode = ConnectionMode::Fotivo;
    std::wstring boothStatus;
    std::wstring port;
};

} // namespace cassivo
