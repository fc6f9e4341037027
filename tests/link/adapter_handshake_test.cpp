// The handshake's steps for what the reads give: what goes out, and how it ends.
#include "link/adapter_handshake.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using Read = std::optional<std::wstring>;

// Every case starts a new handshake and feeds it the reads in order. The first read is answered
// with "V" whatever it holds, even "OK" or a leftover status line. The second must be an accepted
// firmware reply to bring out "H", and the third decides the end.
TEST(AdapterHandshake, AsksForBothVersionsAndEndsAtTheFirstReadThatIsNotTheAnswer) {
    const std::vector<std::wstring> none;
    struct Case {
        const char* what;
        std::vector<Read> reads;
        // One entry for each read, so its size must match reads; an empty entry means that the
        // step sends nothing.
        std::vector<std::vector<std::wstring>> sent; // after each read
        bool done;                                   // at the last read: done, else failed
    } cases[] = {
        {"an adapter", {Read(), Read(L"v,3.1,0123"), Read(L"h,2.0,00FF")}, {{L"V"}, {L"H"}, none}, true},
        {"a stale line first",
         {Read(L"d,STATUS,IDLE"), Read(L"v,3.1,x"), Read(L"h,2,x")},
         {{L"V"}, {L"H"}, none},
         true},
        {"no answer to V", {Read(), Read()}, {{L"V"}, none}, false},
        {"an old firmware", {Read(), Read(L"v,2.9,x")}, {{L"V"}, none}, false},
        {"another device", {Read(L"OK"), Read(L"ERROR")}, {{L"V"}, none}, false},
        {"no answer to H", {Read(), Read(L"v,3.1,x"), Read()}, {{L"V"}, {L"H"}, none}, false},
        {"a status line for H",
         {Read(), Read(L"v,3.1,x"), Read(L"d,STATUS,IDLE")},
         {{L"V"}, {L"H"}, none},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdapterHandshake handshake;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            AdapterHandshake::Step step = handshake.Read(c.reads[i]);
            // The steps before the last read must be neither done nor failed, and the last one
            // must be exactly one of the two.
            bool last = i + 1 == c.reads.size();
            EXPECT_EQ(step.commands, c.sent[i]) << "read " << i;
            EXPECT_EQ(step.done, last && c.done) << "read " << i;
            EXPECT_EQ(step.failed, last && !c.done) << "read " << i;
        }
        if (c.done) {
            EXPECT_FALSE(handshake.Firmware().empty());
            EXPECT_FALSE(handshake.Hardware().empty());
        }
    }
    // Two empty reads are enough to fail: the first brings out "V" and the second is taken as no
    // answer to it. The good firmware reply that follows must not revive the handshake.
    AdapterHandshake ended;
    ended.Read(Read());
    ended.Read(Read());
    EXPECT_TRUE(ended.Read(Read(L"v,3.1,x")).failed) << "an ended handshake stays ended";
}

} // namespace
} // namespace cassivo
