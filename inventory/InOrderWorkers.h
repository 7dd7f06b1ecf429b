#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs work(i) for items i = 0 .. count - 1 on worker threads, in order of i and ahead of the caller,
// who takes the items one after the other. What work(i) makes lives in slot i % window, which item
// i + window reuses once the caller has taken the item after i, and work(i) returns its weight: the
// memory it holds. Workers keep at most `window` items ahead, and start an item only while the items
// done and not yet freed, with those in work and the one to start counted as heavy as the heaviest
// item so far, weigh at most `budget`; one item at a time until the first is done, and whenever the
// items held alone weigh at most `budget`. So they hold about the budget and one item more. An item
// that no worker has started when it is taken is worked on by the caller: without threads, every
// item is.
class InOrderWorkers
{
public:
    InOrderWorkers(size_t count, size_t budget, int threads, size_t window, std::function<size_t(size_t)> work);
    ~InOrderWorkers();
    InOrderWorkers(const InOrderWorkers&) = delete;
    InOrderWorkers& operator=(const InOrderWorkers&) = delete;

    // Has item i done and frees the slots of the items before it; i is the item after the one taken
    // last. Rethrows what work(i) threw.
    void take(size_t i);

private:
    void runWorker();
    bool mayStart(size_t item) const;

    const size_t m_count;
    const size_t m_budget;
    const size_t m_window;
    const std::function<size_t(size_t)> m_work;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_itemDone;
    size_t m_next = 0;  // the next item a worker starts
    size_t m_taken = 0; // the item the caller waits for or works on; the ones before it are free
    bool m_stopping = false;
    size_t m_held = 0;                          // the weight of the items done and not yet freed
    size_t m_inWork = 0;                        // items that workers have started and not finished
    size_t m_heaviest = 0;                      // the weight of the heaviest item so far
    std::vector<size_t> m_doneItem;             // per slot: the item last finished in it
    std::vector<size_t> m_weights;              // per slot: the weight of that item
    std::vector<std::exception_ptr> m_failures; // per slot: what that item threw
    std::vector<std::thread> m_threads;         // last: started once the rest is ready
};
