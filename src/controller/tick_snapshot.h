// The reader session as one controller tick sees it: read once, under the session's lock, at the
// start of the tick and used for everything the tick shows and decides.
#pragma once

#include "link/reader_link.h"
#include "link/reader_snapshot.h"

namespace cassivo {

using TickSnapshot = ReaderSnapshot;

// One locked read of the whole session.
inline TickSnapshot TakeTickSnapshot(const ReaderLink& reader) {
    return reader.Snapshot();
}

} // namespace cassivo
