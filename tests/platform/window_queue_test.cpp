// The one way to the window's thread: work from any thread runs there in the order posted, a burst
// costs one wake, and nothing runs once the window has gone.
#include "platform/window_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace cassivo {
namespace {

TEST(WindowQueue, WorkFromEveryThreadRunsOnTheDrainingThreadInTheOrderEachPostedIt) {
    std::atomic<int> wakes{0};
    WindowQueue queue([&] { ++wakes; });
    const std::thread::id window = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(4);
    bool elsewhere = false;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 1000; ++i)
                queue.Post([&, w, i] {
                    elsewhere = elsewhere || std::this_thread::get_id() != window;
                    seen[w].push_back(i);
                });
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wakes.load(), 1) << "one message for everything posted before the drain";
    queue.Drain();
    EXPECT_FALSE(elsewhere);
    for (const std::vector<int>& one : seen) {
        ASSERT_EQ(one.size(), 1000u);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(one[i], i);
    }
    queue.Post([] {});
    EXPECT_EQ(wakes.load(), 2) << "work after a drain asks again";
}

TEST(WindowQueue, WorkPostedByWorkRunsAtTheNextDrainAndNothingRunsOnceClosed) {
    int wakes = 0;
    std::vector<const char*> ran;
    WindowQueue queue([&] { ++wakes; });
    queue.Post([&] {
        ran.push_back("first");
        queue.Post([&] { ran.push_back("posted by the first"); });
    });
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<const char*>{"first"}));
    EXPECT_EQ(wakes, 2);
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<const char*>{"first", "posted by the first"}));

    // A work that closes the window: the work queued behind it never runs, nor any posted later.
    auto gone = std::make_shared<int>(0);
    queue.Post([&] { queue.Close(); });
    queue.Post([&, gone] { ++*gone; });
    queue.Drain();
    queue.Post([&, gone] { ++*gone; });
    queue.Drain();
    EXPECT_EQ(*gone, 0);
    EXPECT_EQ(gone.use_count(), 1) << "the dropped work is let go";
    EXPECT_EQ(wakes, 3) << "a closed queue asks for no drain";
}

} // namespace
} // namespace cassivo
