// A reader for the controller's tests: it shows the snapshot the test sets, records every intent
// the controller states, in order, and hands over the news the test queues. The test decides what
// an intent is answered (true unless told otherwise) and may change the snapshot as an intent
// arrives, as the reader would.
#pragma once

#include "link/reader_link.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cassivo::testing {

// An intent as the tests compare it, with what it carries: "Pay 150 for 3", "Cancel -1 for 0",
// "Acknowledged vend 12", "Connect 2 to 9, always idle", "InstantReaction on", "Disable".
inline std::string Described(const ReaderIntent& intent) {
    using Kind = ReaderIntent::Kind;
    auto request = [&](const char* name) {
        return std::string(name) + " " + std::to_string(intent.amount) + " for " +
               std::to_string(intent.product);
    };
    auto forVend = [&](const char* name) {
        return std::string(name) + " vend " + std::to_string(intent.vend);
    };
    switch (intent.kind) {
    case Kind::Pay:
        return request("Pay");
    case Kind::Cancel:
        return request("Cancel");
    case Kind::Withdraw:
        return request("Withdraw");
    case Kind::Enable:
        return "Enable";
    case Kind::Disable:
        return "Disable";
    case Kind::Telling:
        return forVend("Telling");
    case Kind::Acknowledged:
        return forVend("Acknowledged");
    case Kind::VendUndeliverable:
        return forVend("VendUndeliverable");
    case Kind::NotTold:
        return forVend("NotTold");
    case Kind::FailureHandled:
        return "FailureHandled";
    case Kind::Connect:
        return "Connect " + std::to_string(intent.firstPort) + " to " + std::to_string(intent.endPort) +
               (intent.flag ? ", always idle" : ", idle");
    case Kind::Disconnect:
        return "Disconnect";
    case Kind::InstantReaction:
        return intent.flag ? "InstantReaction on" : "InstantReaction off";
    default: // the protocol's own inputs, which the controller never states
        return "protocol input " + std::to_string(static_cast<int>(intent.kind));
    }
}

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
    // Every intent stated so far, described, but for the instant reaction every tick states (see
    // Of(ReaderIntent::Kind::InstantReaction) for those).
    std::vector<std::string> Stated() const {
        std::vector<std::string> stated;
        for (const ReaderIntent& intent : intents)
            if (intent.kind != ReaderIntent::Kind::InstantReaction)
                stated.push_back(Described(intent));
        return stated;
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
