/*
 * Event lines get the time of day in front and go to a view that keeps only the newest ones, while
 * the diagnostic log receives the same text without the time and keeps it when the list is cleared
 * or shortened. The tests pass in a function that fills a std::tm, so the prefix can be compared
 * exactly, and read the list back from a recording view. Saving writes what the view holds at that
 * moment, so lines already dropped do not reach the file.
 */
#include "controller/event_log.h"
#include "support/log_capture.h"
#include "support/recording_view.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::LogCapture;
using testing::RecordingView;
using testing::TempFolder;

// Hour, minute and second are all below ten, so a missing leading zero would show in the prefix
// 09:05:07.
bool FiveAfterNine(std::tm& time) {
    time = std::tm{};
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    return true;
}

// Returns false without filling the time; the log then writes 00:00:00 and still adds the line.
bool Unknown(std::tm&) {
    return false;
}

TEST(EventLogTest, LinesGetTheTimeOfDayAndGoToTheDiagnosticLogWithout) {
    LogCapture diagnostics(1);
    RecordingView view;
    EventLog log(view, FiveAfterNine);
    log.AddLogLine(L"Connected to VUR2URA interface on COM3");
    log.AddLogLine(L"Unable to connect to VUR2URA interface");
    EXPECT_EQ(view.lines, (std::vector<std::wstring>{L"09:05:07 Connected to VUR2URA interface on COM3",
                                                     L"09:05:07 Unable to connect to VUR2URA interface"}));
    EXPECT_EQ(diagnostics.Messages(), (std::vector<std::wstring>{L"Connected to VUR2URA interface on COM3",
                                                                 L"Unable to connect to VUR2URA interface"}));

    // Clearing empties the list only; the next line starts a new one.
    log.Clear();
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_EQ(diagnostics.Messages().size(), 2u);
    // A second, temporary log on the same view: the list belongs to the view, so the line lands
    // there after the clearing.
    EventLog(view, Unknown).AddLogLine(L"Disconnect from VUR2URA interface");
    EXPECT_EQ(view.lines, std::vector<std::wstring>{L"00:00:00 Disconnect from VUR2URA interface"});
}

TEST(EventLogTest, TheListKeepsTheNewestLinesUpToItsLimitAndTheDiagnosticLogAll) {
    LogCapture diagnostics(1);
    TempFolder folder;
    RecordingView view;
    // With a limit of 3, the five lines below push out "one" and "two".
    EventLog log(view, FiveAfterNine, 3);
    for (const wchar_t* text : {L"one", L"two", L"three", L"four", L"five"})
        log.AddLogLine(text);
    EXPECT_EQ(view.LogTexts(), (std::vector<std::wstring>{L"three", L"four", L"five"}));
    EXPECT_EQ(diagnostics.Messages(),
              (std::vector<std::wstring>{L"one", L"two", L"three", L"four", L"five"}));
    std::wstring path = folder.File(L"events.log");
    ASSERT_TRUE(log.SaveToFile(path));
    EXPECT_EQ(TempFolder::Read(path), "09:05:07 three\r\n09:05:07 four\r\n09:05:07 five\r\n");

    // A list beyond the limit comes down to it with the next line.
    view.lines = {L"a", L"b", L"c", L"d", L"e"};
    // Five lines plus one have to come down to three, so a single call must remove several lines,
    // not just one.
    log.AddLogLine(L"six");
    EXPECT_EQ(view.LogTexts(), (std::vector<std::wstring>{L"d", L"e", L"six"}));

    // The program's own limit.
    RecordingView full;
    EventLog programLog(full, FiveAfterNine);
    // The loop includes the limit itself and so adds one line too many: "0" is dropped and "1"
    // becomes the oldest.
    for (std::size_t i = 0; i <= kEventLogLineLimit; ++i)
        programLog.AddLogLine(std::to_wstring(i));
    EXPECT_EQ(full.LogLineCount(), kEventLogLineLimit);
    EXPECT_EQ(full.LogTexts().front(), L"1");
    EXPECT_EQ(full.LogTexts().back(), std::to_wstring(kEventLogLineLimit));
}

// A list that does not let go of its lines still takes new ones, and the tick goes on.
TEST(EventLogTest, AListThatRefusesToShrinkDoesNotHoldTheTick) {
    // Removing does nothing here, so a loop that waits for the list to reach its limit would not
    // end. All three lines stay despite the limit of 2.
    struct StuckView : RecordingView {
        void RemoveOldestLogLine() override {}
    } view;
    EventLog log(view, FiveAfterNine, 2);
    for (const wchar_t* text : {L"one", L"two", L"three"})
        log.AddLogLine(text);
    EXPECT_EQ(view.LogTexts(), (std::vector<std::wstring>{L"one", L"two", L"three"}));
}

TEST(EventLogTest, TheSystemClockGivesATwoDigitTimePrefix) {
    RecordingView view;
    EventLog(view).AddLogLine(L"x");
    ASSERT_EQ(view.lines.size(), 1u);
    const std::wstring& line = view.lines[0];
    // Eight characters of time, a space and the x.
    ASSERT_EQ(line.size(), 10u);
    for (std::size_t i : {0, 1, 3, 4, 6, 7})
        EXPECT_TRUE(line[i] >= L'0' && line[i] <= L'9') << i;
    EXPECT_EQ(line.substr(2, 1) + line.substr(5, 1) + line.substr(8), L":: x");
}

// The ending is compared without regard to case and kept as typed. Another extension is not
// replaced but extended, and "log" without a dot does not count as the ending.
TEST(EventLogTest, SavedNameEndsInDotLog) {
    const struct {
        std::wstring chosen, saved;
    } cases[] = {
        {L"events", L"events.log"},
        {L"events.log", L"events.log"},
        {L"events.LOG", L"events.LOG"},
        {L"events.Log", L"events.Log"},
        {L"events.txt", L"events.txt.log"},
        {L"log", L"log.log"},
        {L"", L".log"},
        {L".log", L".log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithLogExtension(c.chosen), c.saved);
}

TEST(EventLogTest, SavesUtf8LinesWithCrLfAndNothingElse) {
    TempFolder folder;
    RecordingView view;
    EventLog log(view, FiveAfterNine);
    log.AddLogLine(L"Action: 'Pay', IDLE set amount to 150");
    // The camera sign lies beyond 16 bits. Where wchar_t has 16 bits it is a surrogate pair, which
    // must become one four-byte sequence.
    log.AddLogLine(L"Sending photo booth command: Smile \U0001F4F7 \u00e9");
    std::wstring path = folder.File(L"events.log");
    // Saving replaces an existing file; appending would leave this text in front of the lines.
    TempFolder::Write(path, "older and longer content that must go");
    ASSERT_TRUE(log.SaveToFile(path));
    // The whole content is compared, so a byte order mark at the start would fail too.
    EXPECT_EQ(TempFolder::Read(path),
              "09:05:07 Action: 'Pay', IDLE set amount to 150\r\n"
              "09:05:07 Sending photo booth command: Smile \xF0\x9F\x93\xB7 \xC3\xA9\r\n");

    // A line feed inside a line ends up as CR LF too, as a text-mode file writes it.
    view.lines = {L"Fotivo is not running\nsecond"};
    // The line was put straight into the view and comes out without a time: the prefix is made on
    // adding, not on saving.
    ASSERT_TRUE(log.SaveToFile(path));
    EXPECT_EQ(TempFolder::Read(path), "Fotivo is not running\r\nsecond\r\n");
}

TEST(EventLogTest, SavingReportsAFileThatCannotBeCreated) {
    TempFolder folder;
    RecordingView view;
    EventLog log(view, FiveAfterNine);
    log.AddLogLine(L"x");
    // Saving does not create the folder; it returns false.
    EXPECT_FALSE(log.SaveToFile(folder.File(L"missing folder/events.log")));
    EXPECT_FALSE(log.SaveToFile(folder.path.wstring())); // a folder, not a file
}

} // namespace
} // namespace cassivo
