/*
 * Passes session events and its own to the journal, each with the place last set by SetPlace and
 * the last known port.
 */
#include "controller/journal_feed.h"

#include "settings/photo_booth_apps.h"

namespace cassivo {

void JournalFeed::SetPlace(ConnectionMode connectionMode, const std::wstring& status) {
    mode = connectionMode;
    boothStatus = status;
}

PaymentContext JournalFeed::Place() {
    std::wstring current = session.GetPortName();
    if (!current.empty())
        port = current;
    return {PhotoBoothAppOf(mode).modeName, boothStatus, port};
}

void JournalFeed::Take() {
    if (!journal)
        return;
    for (const PaymentEvent& event : session.TakePaymentEvents())
        journal->Record(event, Place());
    // Checked after the loop, since an event just recorded may have closed the payment, and then
    // nothing was lost.
    if (journal->PaymentOpen() && !session.IsConnected())
        Record(PaymentEventKind::LostWithAdapter);
    journal->Retry();
}

void JournalFeed::TakeBeforeBoothHears() {
    Take();
    if (journal)
        journal->AwaitOnDisk();
}

void JournalFeed::BoothTold() {
    if (journal)
        Record(PaymentEventKind::BoothTold);
}

// Uses journal without a null check, so callers test it first.
void JournalFeed::Record(PaymentEventKind kind) {
    PaymentEvent event;
    event.kind = kind;
    journal->Record(event, Place());
}

} // namespace cassivo
