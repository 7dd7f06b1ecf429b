#include "InOrderWorkers.h"
#include "ThreadedSuites.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

// Their code runs threads of its own: the ThreadSanitizer stage runs them.
THREADED_SUITE(InOrderWorkers);

namespace {

// Each item fills its slot; the caller checks the slot of every item it takes, so a worker that went
// further ahead than allowed (and refilled a slot still in use) is seen. The weight the items hold
// together, done and not yet freed, stays within the budget, the item that crossed it and the items
// in work.
TEST(InOrderWorkers, ItemsArriveInOrderWithinTheWindowAndTheBudget)
{
    const struct
    {
        int threads;
        size_t window;
        size_t budget;
    } cases[] = {{0, 1, 100}, {1, 2, 100}, {3, 4, 100}, {4, 8, 5}, {2, 8, 0}};
    for (const auto& c : cases) {
        const size_t count = 2000;
        auto weightOf = [](size_t i) { return i % 3; }; // 0, 1 or 2
        std::vector<size_t> slots(c.window);
        std::atomic<size_t> taken{0};
        std::atomic<size_t> held{0};
        std::atomic<size_t> peak{0};
        std::atomic<bool> beyondWindow{false};
        {
            InOrderWorkers workers(count, c.budget, c.threads, c.window, [&](size_t i) {
                if (i >= taken.load() + c.window)
                    beyondWindow = true;
                slots[i % c.window] = i * 7 + 1;
                const size_t now = held += weightOf(i);
                size_t before = peak.load();
                while (now > before && !peak.compare_exchange_weak(before, now)) {
                }
                return weightOf(i);
            });
            for (size_t i = 0; i < count; ++i) {
                taken = i;
                workers.take(i);
                if (i > 0)
                    held -= weightOf(i - 1);
                ASSERT_EQ(slots[i % c.window], i * 7 + 1) << c.threads << " threads, item " << i;
            }
        }
        EXPECT_FALSE(beyondWindow) << c.threads << " threads";
        EXPECT_LE(peak.load(), c.budget + 2 * size_t(c.threads + 2)) << c.threads << " threads";
    }
}

// One item heavier than the whole budget: the workers go on one at a time after it, rather than
// leaving every item after it to the caller.
TEST(InOrderWorkers, AnItemOverTheBudgetLeavesTheWorkersAtWork)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<size_t> byWorkers{0};
    InOrderWorkers workers(200, 4, 2, 8, [&](size_t i) {
        if (i > 10 && std::this_thread::get_id() != caller)
            ++byWorkers;
        return size_t(i == 10 ? 10 : 1);
    });
    for (size_t i = 0; i < 200; ++i) {
        workers.take(i);
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // the caller's own work on the item
    }
    EXPECT_GT(byWorkers.load(), size_t(50));
}

TEST(InOrderWorkers, AFailureReachesTheCallerWithItsItem)
{
    for (const int threads : {0, 2}) {
        std::vector<int> done(50, 0);
        InOrderWorkers workers(50, 50, threads, 4, [&](size_t i) {
            if (i == 20)
                throw std::runtime_error("item 20");
            done[i] = 1;
            return size_t(1);
        });
        for (size_t i = 0; i < 20; ++i) {
            workers.take(i);
            EXPECT_EQ(done[i], 1);
        }
        EXPECT_THROW(workers.take(20), std::runtime_error) << threads << " threads";
        // The caller leaves the rest: the workers stop without it.
    }
}

} // namespace
