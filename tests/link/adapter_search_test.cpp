// Which ports Find the adapter tries, and what it says of them: the names the system lists turned
// into port numbers (or the range when it lists none), and the texts the settings dialog shows.
#include "link/adapter_search_text.h"
#include "link/present_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

TEST(PortsToTry, TheListedComPortsSortedOnceEachOrElseTheRange) {
    struct Case {
        const char* what;
        std::vector<std::wstring> listed;
        int first, end;
        std::vector<int> ports;
    } cases[] = {
        {"listed, the range ignored", {L"COM7", L"COM3", L"COM7"}, 1, 2, {3, 7}},
        {"sorted by number, not by text", {L"COM10", L"COM9", L"COM2"}, 1, 2, {2, 9, 10}},
        {"any case, and the device path", {L"com4", L"\\\\.\\COM12"}, 1, 2, {4, 12}},
        {"the first and the last port", {L"COM256", L"COM1"}, 1, 2, {1, 256}},
        {"no COM port among the names: the range",
         {L"LPT1", L"COM0", L"COM257", L"COM07", L"COMX", L"COM", L"COM3 ", L"", L"\\Device\\Serial0"},
         5,
         8,
         {5, 6, 7}},
        {"nothing listed: the range, its end not tried", {}, 3, 6, {3, 4, 5}},
        {"a range below COM1", {}, -2, 3, {1, 2}},
        {"a range beyond COM256", {}, 254, 900, {254, 255, 256}},
        {"an empty range", {}, 7, 7, {}},
        {"a range the wrong way round", {}, 30, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PortsToTry(c.listed, c.first, c.end), c.ports);
    }
}

TEST(AdapterSearchText, ProgressAndThePortsTriedInWords) {
    EXPECT_EQ(TryingText(7), L"Trying COM7...");
    struct Case {
        std::vector<int> tried;
        const wchar_t* text;
    } cases[] = {
        {{7}, L"No adapter answered on COM7."},
        {{1, 3, 7}, L"No adapter answered on COM1, COM3, COM7."},
        {{3, 4}, L"No adapter answered on COM3, COM4."},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         L"No adapter answered on COM1 to COM20."},
        {{1, 2, 3, 4, 9, 11, 12}, L"No adapter answered on COM1 to COM4, COM9, COM11, COM12."},
        {{}, L"No port to try: Windows lists none, and the port range is empty."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NothingFoundText(c.tried), c.text);
}

TEST(AdapterSearchText, WhereTheAdapterIsWithItsVersionsShorterAndShorter) {
    FoundAdapter found;
    found.port = 12;
    found.portName = L"\\\\.\\COM12";
    found.firmware = L"3.0.4.2";
    found.hardware = L"2.1";
    found.configuration.featureLevel = 3;
    found.configuration.currencyCode = 1978;
    found.configuration.decimalPlaces = 2;

    const std::vector<std::wstring> texts = FoundTexts(found, false);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front(),
              L"The adapter answered on COM12: firmware 3.0.4.2, hardware 2.1; reader level 3, "
              L"currency 1978, 2 decimals. Auto connect is on: Cassivo connects to it after OK.");
    EXPECT_EQ(texts.back(), L"The adapter answered on COM12: firmware 3.0.4.2, hardware 2.1.");
    for (std::size_t i = 1; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_LT(texts[i].size(), texts[i - 1].size());
        EXPECT_TRUE(texts[i].starts_with(L"The adapter answered on COM12: firmware 3.0.4.2, hardware 2.1"));
    }

    // Connected already; a reader that has reported nothing yet.
    found.port = 3;
    found.portName = L"COM3";
    found.configuration = {};
    EXPECT_EQ(
        FoundTexts(found, true),
        (std::vector<std::wstring>{
            L"The adapter is connected on COM3: firmware 3.0.4.2, hardware 2.1; no reader reported yet. "
            L"The range and Auto connect are set to it.",
            L"The adapter is connected on COM3: firmware 3.0.4.2, hardware 2.1. The range and Auto "
            L"connect are set to it.",
            L"The adapter is connected on COM3: firmware 3.0.4.2, hardware 2.1; no reader reported yet. "
            L"Range set to it.",
            L"The adapter is connected on COM3: firmware 3.0.4.2, hardware 2.1. Range set to it.",
            L"The adapter is connected on COM3: firmware 3.0.4.2, hardware 2.1.",
        }));
}

} // namespace
} // namespace cassivo
