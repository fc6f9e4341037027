// How the controller reaches the reader: it reads a snapshot of the reader at one moment, states
// an intent, and takes the news the reader has for it (what happened to the payments, lines for
// the event log, the outcome of a connect attempt), which arrive between two snapshots and are
// each handed over once. The reader session (CVUR2URA) is the one implementation in the program;
// the controller's tests drive it with a recording fake.
#pragma once

#include "link/payment_event.h"
#include "link/reader_protocol.h"
#include "link/reader_snapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace cassivo {

struct ReaderNews {
    std::vector<std::wstring> notices; // for the event log, oldest first
    std::vector<PaymentEvent> events;  // what happened to the payments, oldest first
    std::optional<bool> scanOutcome;   // a connect attempt has ended: whether an adapter was found
    std::wstring foundPort;            // where it was found, when it was
};

class ReaderLink {
public:
    virtual ~ReaderLink() = default;
    // Everything the window's thread may know of the reader, at one moment.
    virtual ReaderSnapshot Snapshot() const = 0;
    // False when the intent found nothing to act on (see CVUR2URA::Intend).
    virtual bool Intend(const ReaderIntent& intent) = 0;
    // What has happened since the last call, each item once.
    virtual ReaderNews TakeNews() = 0;
};

} // namespace cassivo
