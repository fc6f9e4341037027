// Instant reaction's one owner: whether a tick is to run now, or wait for its second. It compares
// what the last tick acted on with the session as it is now, and hears whether the photo booth
// window's watched text has changed. The main window, the controller and the reader session ask
// it; nothing else reads the setting.
#pragma once

#include "controller/tick_snapshot.h"
#include "settings/settings.h"

namespace cassivo {

class TickScheduler {
public:
    explicit TickScheduler(const Settings& settings) : settings(settings) {}

    // Instant reaction (the registry value "instantReaction"): early ticks, the watch of the photo
    // booth window between ticks, and a reader thread that polls at once for a new request.
    bool Instant() const { return settings.instantReaction; }
    // The tick has acted on this snapshot: a change that comes while it runs is still news.
    void TickRan(const TickSnapshot& snapshot) {
        tickState = snapshot.readerState;
        tickStatus = snapshot.transactionStatus;
    }
    // The session has told of a change: a tick now when the reader's state or the transaction
    // status is no longer what the last tick left.
    bool ReaderCallsForTick(const TickSnapshot& now) const {
        return Instant() && (now.readerState != tickState || now.transactionStatus != tickStatus);
    }
    // The photo booth window is watched between ticks; watchedTextChanged reads it again and says
    // whether it shows another status text. Not read at all without instant reaction.
    template <typename ReadAgain> bool BoothCallsForTick(ReadAgain watchedTextChanged) const {
        return Instant() && watchedTextChanged();
    }

private:
    const Settings& settings;
    ReaderState tickState = ReaderState::OFF;
    TransactionStatus tickStatus = TransactionNone;
};

} // namespace cassivo
