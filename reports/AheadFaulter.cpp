#include "AheadFaulter.h"

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
// How far ahead of the writer pages are faulted in at most, and in what steps (a huge page each). The lead
// grows with what the writer has filled, so that rows that never come (a query that fails, a small report)
// get no pages.
constexpr size_t kLead = size_t(8) << 20;
constexpr size_t kStep = size_t(2) << 20;
} // namespace

AheadFaulter::AheadFaulter(std::vector<Region> regions)
    : m_regions(std::move(regions)), m_nextTell(m_regions.size(), 0), m_filled(m_regions.size(), 0)
{
    if (QThread::idealThreadCount() >= 2)
        m_thread = std::thread([this] { run(); });
}

AheadFaulter::~AheadFaulter()
{
    if (!isRunning())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void AheadFaulter::tell(size_t region, size_t bytes)
{
    m_nextTell[region] = bytes + kStep;
    {
        const std::lock_guard lock(m_mutex);
        m_filled[region] = bytes;
    }
    m_wake.notify_one();
}

void AheadFaulter::run()
{
    std::vector<size_t> faulted(m_regions.size(), 0);
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The region whose faulted pages are the fewest ahead of its writer.
        size_t next = m_regions.size();
        for (size_t i = 0; i < m_regions.size(); ++i) {
            if (faulted[i] < std::min(m_regions[i].bytes, m_filled[i] + std::min(kLead, m_filled[i])) &&
                (next == m_regions.size() || faulted[i] - std::min(faulted[i], m_filled[i]) <
                                                 faulted[next] - std::min(faulted[next], m_filled[next])))
                next = i;
        }
        if (next == m_regions.size()) {
            if (!m_stop)
                m_wake.wait(lock);
            continue;
        }
        const Region& region = m_regions[next];
        const size_t from = faulted[next];
        const size_t to = std::min(region.bytes, from + kStep);
        lock.unlock();
        // Faults the pages in as a write would, without writing: what the writer wrote there stays.
        const bool done = madvise(region.begin + from, to - from, MADV_POPULATE_WRITE) == 0;
        const int error = errno;
        lock.lock();
        if (!done && error == EFAULT) {
            // Pages of a file beyond its end: the file grows as the writer fills it, so they are tried again
            // once the writer has written more.
            if (!m_stop)
                m_wake.wait(lock);
            continue;
        }
        // A system without it: the writer faults its pages in itself.
        if (!done)
            return;
        faulted[next] = to;
    }
}
