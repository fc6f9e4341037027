#include "controller/journal_feed.h"

#include "settings/photo_booth_apps.h"

namespace cassivo {

void JournalFeed::SetPlace(ConnectionMode connectionMode, const std::wstring& status) {
    mode = connectionMode;
    boothStatus = status;
}

void JournalFeed::SetPort(const std::wstring& current) {
    if (!current.empty())
        port = current;
}

void JournalFeed::Record(const std::vector<PaymentEvent>& events) {
    if (!journal)
        return;
    PaymentContext place{PhotoBoothAppOf(mode).modeName, boothStatus, port};
    for (const PaymentEvent& event : events)
        journal->Record(event, place);
    journal->Retry();
}

void JournalFeed::AwaitOnDisk() {
    if (journal)
        journal->AwaitOnDisk();
}

} // namespace cassivo
