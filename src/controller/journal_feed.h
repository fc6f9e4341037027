// Hands the payment events to the payment journal, with where the payment takes place: the
// events the reader session reports, the photo booth told of an approved vend, and a payment
// still open when the connection to the adapter has ended. Without a journal it does nothing.
#pragma once

#include "journal/payment_journal.h"
#include "link/reader_session.h"
#include "settings/settings.h"

#include <string>

namespace cassivo {

class JournalFeed {
public:
    explicit JournalFeed(CVUR2URA& session) : session(session) {}

    void Attach(PaymentJournal* attached) { journal = attached; }
    // The connection mode and the photo booth's status text of this tick.
    void SetPlace(ConnectionMode mode, const std::wstring& boothStatus);
    // Records what the session has reported since the last call, then the loss of an open payment
    // when the session is not connected; writes rows held from before.
    void Take();
    // Take, then waits a moment for the rows to be on the device: the approval is on record before
    // the photo booth hears of it, unless the journal's disk is too slow for the photo booth (see
    // PaymentJournal::AwaitOnDisk).
    void TakeBeforeBoothHears();
    // The photo booth has been sent the acknowledgement of the approved vend.
    void BoothTold();

private:
    void Record(PaymentEventKind kind);
    PaymentContext Place();

    CVUR2URA& session;
    PaymentJournal* journal = nullptr;
    ConnectionMode mode = ConnectionMode::Fotivo;
    std::wstring boothStatus;
    std::wstring port; // the adapter's port while connected, kept for a payment lost with it
};

} // namespace cassivo
