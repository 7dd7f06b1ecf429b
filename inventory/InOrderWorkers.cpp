#include "InOrderWorkers.h"

#include <algorithm>
#include <limits>
#include <utility>

InOrderWorkers::InOrderWorkers(size_t count, size_t budget, int threads, size_t window,
                               std::function<size_t(size_t)> work)
    : m_count(count), m_budget(budget), m_window(window), m_work(std::move(work)),
      m_doneItem(window, std::numeric_limits<size_t>::max()), m_weights(window), m_failures(window)
{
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
    for (; m_taken < i; ++m_taken)
        m_held -= m_weights[m_taken % m_window];
    // An item that no worker has started is worked on here rather than waited for.
    const bool here = m_next == i;
    if (here)
        ++m_next;
    m_workAvailable.notify_all(); // the window has moved on
    const size_t slot = i % m_window;
    if (here) {
        lock.unlock();
        const size_t weight = m_work(i);
        lock.lock();
        m_doneItem[slot] = i;
        m_weights[slot] = weight;
        m_held += weight;
        m_heaviest = std::max(m_heaviest, weight);
        return;
    }
    m_itemDone.wait(lock, [&] { return m_doneItem[slot] == i; });
    if (m_failures[slot])
        std::rethrow_exception(std::exchange(m_failures[slot], nullptr));
}

bool InOrderWorkers::mayStart(size_t item) const
{
    if (item >= m_count || item >= m_taken + m_window)
        return false;
    if (m_heaviest == 0)
        return m_inWork == 0;
    // While none is in work and the budget holds, one item may start however heavy the heaviest was:
    // one item over the budget slows the rest of the run to a worker at a time, never to none.
    return m_held + (m_inWork + 1) * m_heaviest <= m_budget || (m_inWork == 0 && m_held <= m_budget);
}

void InOrderWorkers::runWorker()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(lock, [&] { return m_stopping || mayStart(m_next); });
        if (m_stopping)
            return;
        const size_t item = m_next++;
        ++m_inWork;
        lock.unlock();
        std::exception_ptr failure;
        size_t weight = 0;
        try {
            weight = m_work(item);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        const size_t slot = item % m_window;
        m_doneItem[slot] = item;
        m_weights[slot] = weight;
        m_held += weight;
        m_heaviest = std::max(m_heaviest, weight);
        --m_inWork;
        m_failures[slot] = failure;
        m_workAvailable.notify_all(); // the weight in work is known now
        m_itemDone.notify_one();
    }
}
