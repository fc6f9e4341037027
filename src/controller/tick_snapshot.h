// The reader session as one controller tick sees it: read once at the start of the tick and used
// for everything the tick shows and decides.
#pragma once

#include "link/reader_session.h"
#include "link/reader_types.h"

namespace cassivo {

struct TickSnapshot {
    ReaderState readerState = ReaderState::OFF;
    TransactionStatus transactionStatus = TransactionNone;
};

// Two separate locked reads, the state first.
inline TickSnapshot TakeTickSnapshot(CVUR2URA& session) {
    TickSnapshot snapshot;
    snapshot.readerState = session.GetReaderState();
    snapshot.transactionStatus = session.GetTransactionStatus();
    return snapshot;
}

} // namespace cassivo
