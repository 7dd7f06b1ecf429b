#include "InOrderWorkers.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Each item fills its slot; the caller checks the slot of every item it takes, so a worker that went
// further ahead than allowed (and refilled a slot still in use) is seen.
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
        std::vector<size_t> weights(count);
        for (size_t i = 0; i < count; ++i)
            weights[i] = i % 3; // 0, 1 or 2
        std::vector<size_t> slots(c.window);
        std::atomic<size_t> taken{0};
        std::atomic<bool> beyondWindow{false};
        std::atomic<bool> beyondBudget{false};
        {
            InOrderWorkers workers(weights, c.budget, c.threads, c.window, [&](size_t i) {
                const size_t from = taken.load();
                if (i >= from + c.window)
                    beyondWindow = true;
                size_t weight = 0;
                for (size_t k = from; k <= i; ++k)
                    weight += weights[k];
                // The item taken is worked on whatever it weighs.
                if (i != from && weight > c.budget)
                    beyondBudget = true;
                slots[i % c.window] = i * 7 + 1;
            });
            for (size_t i = 0; i < count; ++i) {
                taken = i;
                workers.take(i);
                ASSERT_EQ(slots[i % c.window], i * 7 + 1) << c.threads << " threads, item " << i;
            }
        }
        EXPECT_FALSE(beyondWindow) << c.threads << " threads";
        EXPECT_FALSE(beyondBudget) << c.threads << " threads";
    }
}

TEST(InOrderWorkers, AFailureReachesTheCallerWithItsItem)
{
    for (const int threads : {0, 2}) {
        std::vector<int> done(50, 0);
        InOrderWorkers workers(std::vector<size_t>(50, 1), 50, threads, 4, [&](size_t i) {
            if (i == 20)
                throw std::runtime_error("item 20");
            done[i] = 1;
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
