#include "InOrderWorkers.h"

#include <limits>
#include <utility>

InOrderWorkers::InOrderWorkers(size_t count, int threads, size_t window, std::function<void(size_t)> work)
    : m_count(count), m_window(window), m_work(std::move(work)), m_doneItem(window, std::numeric_limits<size_t>::max()),
      m_failures(window)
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
    m_taken = i;
    // An item that no worker has started is worked on here rather than waited for.
    if (m_next == i) {
        ++m_next;
        lock.unlock();
        m_workAvailable.notify_one(); // the item after the window may start
        m_work(i);
        return;
    }
    m_workAvailable.notify_one(); // one more item may start
    const size_t slot = i % m_window;
    m_itemDone.wait(lock, [&] { return m_doneItem[slot] == i; });
    if (m_failures[slot])
        std::rethrow_exception(std::exchange(m_failures[slot], nullptr));
}

void InOrderWorkers::runWorker()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(lock, [&] { return m_stopping || (m_next < m_count && m_next < m_taken + m_window); });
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
