#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs work(i) for items i = 0, 1, ... on worker threads, in order of i and ahead of the caller, who
// takes the items one after the other. Workers keep at most `window` items ahead, and only as many
// as weigh at most `budget` together (the weights of the items from the one taken on). What work(i)
// makes lives in slot i % window, which item i + window reuses once the caller has taken the item
// after i. An item that no worker has started when it is taken is worked on by the caller: without
// threads, every item is.
class InOrderWorkers
{
public:
    InOrderWorkers(const std::vector<size_t>& weights, size_t budget, int threads, size_t window,
                   std::function<void(size_t)> work);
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
    const std::function<void(size_t)> m_work;
    std::vector<size_t> m_weightBefore; // per item: the weights of the items before it together
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_itemDone;
    size_t m_next = 0;  // the next item a worker starts
    size_t m_taken = 0; // the item the caller waits for or works on; the ones before it are free
    bool m_stopping = false;
    std::vector<size_t> m_doneItem;             // per slot: the item last finished in it
    std::vector<std::exception_ptr> m_failures; // per slot: what that item threw
    std::vector<std::thread> m_threads;         // last: started once the rest is ready
};
