#include "controller/journal_feed.h"

namespace cassivo {

namespace {

std::wstring ModeName(int mode) {
    switch (mode) {
    case 1:
        return L"Orvane Booth for iPad";
    case 2:
        return L"Orvane Kiosk";
    default:
        return L"Fotivo";
    }
}

} // namespace

void JournalFeed::SetPlace(int connectionMode, const std::wstring& status) {
    mode = connectionMode;
    boothStatus = status;
}

PaymentContext JournalFeed::Place() {
    std::wstring current = session.GetPortName();
    if (!current.empty())
        port = current;
    return {ModeName(mode), boothStatus, port};
}

void JournalFeed::Take() {
    if (!journal)
        return;
    for (const PaymentEvent& event : session.TakePaymentEvents())
        journal->Record(event, Place());
    if (journal->PaymentOpen() && !session.IsConnected())
        Record(PaymentEventKind::LostWithAdapter);
    journal->Retry();
}

void JournalFeed::BoothTold() {
    if (journal)
        Record(PaymentEventKind::BoothTold);
}

void JournalFeed::Record(PaymentEventKind kind) {
    PaymentEvent event;
    event.kind = kind;
    journal->Record(event, Place());
}

} // namespace cassivo
