#include "InOrderWorkers.h"

#include <limits>
#include <utility>

InOrderWorkers::InOrderWorkers(const std::vector<size_t>& weights, size_t budget, int threads, size_t window,
                               std::function<void(size_t)> work)
    : m_count(weights.size()), m_budget(budget), m_window(window), m_work(std::move(work)),
      m_weightBefore(weights.size() + 1), m_doneItem(window, std::numeric_limits<size_t>::max()), m_failures(window)
{
    for (size_t i = 0; i < weights.size(); ++i)
        m_weightBefore[i + 1] = m_weightBefore[i] + weights[i];
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { runWorker(); });
}

InOrderWorkers::~InOrderWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workAvailable.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void InOrderWorkers::take(size_t i)
{
    std::unique_lock lock(m_mutex);
    m_taken = i;
    // An item that no worker has started is worked on here rather than waited for.
    const bool here = m_next == i;
    if (here)
        ++m_next;
    m_workAvailable.notify_all(); // the window has moved on
    if (here) {
        lock.unlock();
        m_work(i);
        return;
    }
    const size_t slot = i % m_window;
    m_itemDone.wait(lock, [&] { return m_doneItem[slot] == i; });
    if (m_failures[slot])
        std::rethrow_exception(std::exchange(m_failures[slot], nullptr));
}

bool InOrderWorkers::mayStart(size_t item) const
{
    return item < m_count && item < m_taken + m_window &&
           m_weightBefore[item + 1] - m_weightBefore[m_taken] <= m_budget;
}

void InOrderWorkers::runWorker()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(lock, [&] { return m_stopping || mayStart(m_next); });
        if (m_stopping)
            return;
        const size_t item = m_next++;
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_work(item);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        const size_t slot = item % m_window;
        m_doneItem[slot] = item;
        m_failures[slot] = failure;
        m_itemDone.notify_one();
    }
}
