// A start tells a run that ended through a close from one that ended unexpectedly, and when the
// latter was last seen running.
#include "settings/memory_registry_key.h"
#include "settings/run_record.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

TEST(RunRecord, AStartHearsOfTheRunBeforeOnlyWhenItDidNotEndThroughAClose) {
    MemoryRegistryKey key;
    EXPECT_FALSE(BeginRun(key, L"2027-01-02 08:00:00 +01:00")) << "the first run of all";
    MarkRunSeen(key, L"2027-01-02 08:01:00 +01:00");
    MarkRunEnded(key);
    EXPECT_FALSE(BeginRun(key, L"2027-01-02 09:00:00 +01:00")) << "the run before was closed";

    MarkRunSeen(key, L"2027-01-02 09:41:00 +01:00");
    // The power fails: no end.
    std::optional<UnexpectedEnd> before = BeginRun(key, L"2027-01-02 10:15:00 +01:00");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->lastSeen, L"2027-01-02 09:41:00 +01:00");
    // Ended again at once, before its first minute: last seen as it began.
    before = BeginRun(key, L"2027-01-02 10:16:00 +01:00");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->lastSeen, L"2027-01-02 10:15:00 +01:00");
}

} // namespace
} // namespace cassivo
