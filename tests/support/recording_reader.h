// A reader for the controller's tests: it shows the snapshot the test sets, records every intent
// the controller states, in order, and hands over the news the test queues. The test decides what
// an intent is answered (true unless told otherwise) and may change the snapshot as an intent
// arrives, as the reader would.
#pragma once

#include "link/reader_link.h"

#include <functional>
#include <utility>
#include <vector>

namespace cassivo::testing {

class RecordingReader : public ReaderLink {
public:
    ReaderSnapshot Snapshot() const override { return snapshot; }
    bool Intend(const ReaderIntent& intent) override {
        intents.push_back(intent);
        return answer ? answer(intent) : true;
    }
    ReaderNews TakeNews() override { return std::exchange(news, {}); }

    // The kinds of the intents stated since the last call, oldest first.
    std::vector<ReaderIntent::Kind> TakeKinds() {
        std::vector<ReaderIntent::Kind> kinds;
        for (const ReaderIntent& intent : intents)
            kinds.push_back(intent.kind);
        intents.clear();
        return kinds;
    }
    // The intents of one kind stated so far.
    std::vector<ReaderIntent> Of(ReaderIntent::Kind kind) const {
        std::vector<ReaderIntent> found;
        for (const ReaderIntent& intent : intents)
            if (intent.kind == kind)
                found.push_back(intent);
        return found;
    }

    ReaderSnapshot snapshot;
    ReaderNews news;
    std::vector<ReaderIntent> intents;
    std::function<bool(const ReaderIntent&)> answer;
};

} // namespace cassivo::testing
