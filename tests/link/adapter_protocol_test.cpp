/*
 * Checks the text side of the adapter's protocol as functions from input to output: bytes are
 * framed into lines, lines are recognised as version replies or classified by kind, and numbers
 * are read out of them. In the other direction an amount is turned into the text of a vend
 * request. Only the line assembler keeps state between calls, namely the line begun but not ended,
 * so each framing case gets its own assembler. The rest is checked by tables whose rows stand for
 * the edge cases.
 */
#include "link/adapter_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo::adapter {
namespace {

// The lines the bytes complete; the heads of the overlong lines go into overlong.
std::vector<std::wstring> Assemble(LineAssembler& assembler, const std::string& bytes,
                                   std::vector<std::wstring>* overlong = nullptr) {
    std::vector<std::wstring> lines;
    std::wstring line;
    // The byte must be unsigned: with a signed char, 0xFF would be negative and would not widen to
    // the character 0xFF that the framing test expects.
    for (unsigned char byte : bytes) {
        // The same string serves every call, and its content is used only when Feed reports a
        // finished line or an overlong one.
        LineAssembler::Fed fed = assembler.Feed(byte, line);
        if (fed == LineAssembler::Fed::Line)
            lines.push_back(line);
        else if (fed == LineAssembler::Fed::Overlong && overlong)
            overlong->push_back(line);
    }
    return lines;
}

// CR, LF and CR LF all end a line, and an end with nothing before it gives no line. So "\r\n\n\r"
// yields nothing at all, and the LF of a CR LF pair does not show up as an empty line. Bytes
// outside printable ASCII are kept as they are.
TEST(LineFraming, LineEndsAndEmptyLines) {
    struct Case {
        std::string bytes;
        std::vector<std::wstring> lines;
        // What was fed after the last line end and still waits for its own.
        std::wstring pending;
    } cases[] = {
        {"d,STATUS,IDLE,\r\n", {L"d,STATUS,IDLE,"}, L""},
        {"a\rb\nc\r\n", {L"a", L"b", L"c"}, L""},
        {"\r\n\n\r", {}, L""},
        {"v,3.0,x\r\nh,2", {L"v,3.0,x"}, L"h,2"},
        {"\xff\x01z\n", {L"\xff\x01z"}, L""},
    };
    for (const Case& c : cases) {
        LineAssembler assembler;
        EXPECT_EQ(Assemble(assembler, c.bytes), c.lines) << c.bytes;
        EXPECT_EQ(assembler.Pending(), c.pending);
    }
}

// A serial read can stop in the middle of a line, so the assembler has to carry "d,STATUS,ID" over
// to the next call and join "LE,#,3" to it.
TEST(LineFraming, PartialLineContinuesInLaterReads) {
    LineAssembler assembler;
    EXPECT_TRUE(Assemble(assembler, "d,STATUS,ID").empty());
    EXPECT_EQ(Assemble(assembler, "LE,#,3\r\n"), std::vector<std::wstring>{L"d,STATUS,IDLE,#,3"});
}

TEST(LineFraming, AnOverlongLineIsDroppedUpToItsEndAndTheNextOneIsReadWhole) {
    const std::size_t limit = LineAssembler::kLineLimit;
    // The limit counts the characters without the line end: exactly kLineLimit of them still make
    // a line, and one more makes the line overlong.
    const std::string full(limit, 'a'), over(limit + 1, 'a');
    const std::wstring head(limit, L'a');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::wstring> lines;
        int overlong;
        std::wstring pending;
    } cases[] = {
        {"at the limit", full + "\n", {head}, 0, L""},
        {"one over", over + "\r\nd,STATUS,IDLE,\r\n", {L"d,STATUS,IDLE,"}, 1, L""},
        {"never ended", std::string(100000, 'a'), {}, 1, L""},
        {"two in a row", over + "\r" + over + "\nok\n", {L"ok"}, 2, L""},
        {"a partial line after it", over + "\nh,2", {}, 1, L"h,2"},
    };
    for (const Case& c : cases) {
        LineAssembler assembler;
        std::vector<std::wstring> overlong;
        EXPECT_EQ(Assemble(assembler, c.bytes, &overlong), c.lines) << c.what;
        // The count builds that many copies of the head, each cut at kLineLimit characters. The
        // 100000 bytes without a line end must therefore give a single report, and must leave
        // nothing pending.
        EXPECT_EQ(overlong, std::vector<std::wstring>(c.overlong, head))
            << c.what << ": told once a line, with its head";
        EXPECT_EQ(assembler.Pending(), c.pending) << c.what;
    }
}

// Firmware needs version 3 or higher and hardware 2 or higher, and a comma must follow the
// version, so "v,3.1" is refused. A firmware reply must start with a small "v", while the hardware
// reply may start with "h" or "v". The version text is handed out unchanged, with its blank and
// sign, as in " +3".
TEST(Handshake, FirmwareAndHardwareReplies) {
    struct Case {
        std::wstring line;
        bool hardware;
        bool accepted;
        std::wstring version;
    } cases[] = {
        {L"v,3.1,x", false, true, L"3.1"},      {L"v,3.02,MDB", false, true, L"3.02"},
        {L"v,10,x", false, true, L"10"},        {L"v, +3,x", false, true, L" +3"},
        {L"v,2.9,x", false, false, L""},        {L"v,3.1", false, false, L""},
        {L"v,,3", false, false, L""},           {L"h,3.1,x", false, false, L""},
        {L"V,3.1,x", false, false, L""},        {L"h,2,x", true, true, L"2"},
        {L"v,2,x", true, true, L"2"},           {L"h,1.9,x", true, false, L""},
        {L"d,STATUS,IDLE,x", true, false, L""}, {L"h,abc,x", true, false, L""},
    };
    for (const Case& c : cases) {
        std::wstring version;
        bool accepted =
            c.hardware ? ParseHardwareReply(c.line, version) : ParseFirmwareReply(c.line, version);
        EXPECT_EQ(accepted, c.accepted) << c.line;
        // The version text is compared for accepted replies only; the table makes no demand on it
        // after a refusal.
        if (c.accepted) {
            EXPECT_EQ(version, c.version) << c.line;
        }
    }
}

// The comparison is by prefix and respects case. The comma decides between "RESULT,1," as approved
// and "RESULT,10," as another result, and "RESET" without its comma is ignored. "VENDING" counts
// as VEND because nothing has to follow that word.
TEST(LineClassification, FirstMatchingRowWins) {
    struct Case {
        std::wstring line;
        LineKind kind;
    } cases[] = {
        {L"D,ERR,cashless master is off", LineKind::MasterOff},
        {L"D,ERR,\"cashless master is off\"", LineKind::MasterOff},
        {L"D,ERR,other", LineKind::OtherError},
        {L"d,STATUS,RESET,", LineKind::Reset},
        {L"d,STATUS,RESET", LineKind::Ignored},
        {L"d,STATUS,INIT,1,#,3", LineKind::Init},
        {L"d,STATUS,IDLE,#,3,1,1,2,5,0", LineKind::Idle},
        {L"d,STATUS,CREDIT,4.00,-1", LineKind::Credit},
        {L"d,STATUS,VEND", LineKind::Vend},
        {L"d,STATUS,VENDING", LineKind::Vend},
        {L"d,STATUS,RESULT,1,1.50", LineKind::ResultApproved},
        {L"d,STATUS,RESULT,10,", LineKind::ResultOther},
        {L"d,STATUS,RESULT,-1,#,3", LineKind::ResultOther},
        {L"D,STATUS,IDLE,", LineKind::Ignored},
        {L"x d,STATUS,IDLE,", LineKind::Ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyLine(c.line), c.kind) << c.line;
    EXPECT_TRUE(InitReportsAlwaysIdle(L"d,STATUS,INIT,1,#,3"));
    // Only the character after "INIT," counts, so 10 is taken like 1.
    EXPECT_TRUE(InitReportsAlwaysIdle(L"d,STATUS,INIT,10"));
    EXPECT_FALSE(InitReportsAlwaysIdle(L"d,STATUS,INIT,0,#,3"));
}

TEST(ReaderConfigurationBlock, ReadsUpToSixNumbersKeepingTheRest) {
    // The nines differ from the numbers in the first line, so a field that was not written would
    // show.
    ReaderConfiguration config{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(ReadConfiguration(L"d,STATUS,IDLE,#,3,1,1,2,5,0", config), 6);
    EXPECT_EQ(config.featureLevel, 3);
    EXPECT_EQ(config.currencyCode, 1);
    EXPECT_EQ(config.decimalPlaces, 2);
    EXPECT_EQ(config.responseTimeout, 5);
    EXPECT_EQ(config.optionFlags, 0);

    // Counting starts behind the "#", so the credit of 4.00 is no configuration number. The return
    // value tells how many fields were replaced.
    EXPECT_EQ(ReadConfiguration(L"d,STATUS,CREDIT,4.00,#,2,1978", config), 2);
    EXPECT_EQ(config.featureLevel, 2);
    EXPECT_EQ(config.currencyCode, 1978);
    EXPECT_EQ(config.decimalPlaces, 2); // not present: kept

    EXPECT_EQ(ReadConfiguration(L"d,STATUS,IDLE,#,3,1978,1,2,30,8,2", config), 6);
    EXPECT_EQ(config.optionFlags, 8); // the seventh number is ignored
    // Reading stops at the first field that is not a number: "x,1" gives 0 although a number
    // follows, and "-4,y" gives 1 and still stores the -4.
    EXPECT_EQ(ReadConfiguration(L"d,STATUS,IDLE,#,x,1", config), 0);
    EXPECT_EQ(ReadConfiguration(L"d,STATUS,IDLE,#,-4,y", config), 1);
    EXPECT_EQ(config.featureLevel, -4);
    // A "#" alone is not enough: an error line carries no configuration.
    EXPECT_EQ(ReadConfiguration(L"D,ERR,#,1,2", config), 0);
    EXPECT_EQ(ReadConfiguration(L"d,STATUS,IDLE", config), 0);
}

// The amount is a whole number of the smallest unit and places says where the point goes: 150 with
// 2 places is 1.50, and 5 with 3 places is padded to 0.005. With 0 places one decimal is still
// written, as 150.0.
TEST(VendRequest, PriceFieldFollowsDecimalPlaces) {
    struct Case {
        int amount, places, product;
        std::wstring text;
    } cases[] = {
        {150, 2, 3, L"D,REQ,1.50,3"},
        {5, 3, 3, L"D,REQ,0.005,3"},
        {150, 0, 3, L"D,REQ,150.0,3"},
        {199, 2, 12, L"D,REQ,1.99,12"},
        {7, 2, 12, L"D,REQ,0.07,12"},
        {250, 2, 7, L"D,REQ,2.50,7"},
        {150, 1, 3, L"D,REQ,15.0,3"},
        // Places no reader has, as a garbled configuration line may claim: no request at all.
        {150, 10, 3, L""},
        {150, 2147483647, 3, L""},
        {150, -2147483647 - 1, 3, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatVendRequest(c.amount, c.places, c.product), c.text);
}

// Leading blanks and one sign are taken, then digits up to the first other character, so "3.1"
// gives 3. Text without digits gives 0, and a number too large for an int stops at the int's limit
// instead of wrapping round.
TEST(LeadingIntegerText, BlanksSignAndStop) {
    struct Case {
        std::wstring text;
        int value;
    } cases[] = {{L"3.1", 3},
                 {L"  -12x", -12},
                 {L"+7", 7},
                 {L"", 0},
                 {L"abc", 0},
                 {L"99999999999", 2147483647},
                 {L"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
}

} // namespace
} // namespace cassivo::adapter
