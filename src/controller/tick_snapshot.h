// The reader session as one controller tick sees it: read once, under the session's lock, at the
// start of the tick and used for everything the tick shows and decides.
#pragma once

#include "link/reader_session.h"
#include "link/reader_types.h"

namespace cassivo {

using TickSnapshot = ReaderSnapshot;

// One locked read of the whole session.
inline TickSnapshot TakeTickSnapshot(const CVUR2URA& session) {
    return session.Snapshot();
}

} // namespace cassivo
