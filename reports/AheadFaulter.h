#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Faults in, on a thread of its own, the pages that arrays filled in place (PageArray given its room beforehand)
// are about to fill, a few megabytes ahead of them, in memory or in the file of an array on disk. On a virtual machine
// the first write to fresh memory costs about as much as reading a report's rows; on a second core it is paid while the
// rows are read. On one core the thread would only take turns with the writer: there it does not start.
class AheadFaulter
{
public:
    // Room an array fills from its start: its addresses, which must stay mapped while this object lives.
    struct Region
    {
        char* begin;
        size_t bytes;
    };

    explicit AheadFaulter(std::vector<Region> regions);
    // Stops the thread and waits for it: the regions may go once this returns.
    ~AheadFaulter();
    AheadFaulter(const AheadFaulter&) = delete;
    AheadFaulter& operator=(const AheadFaulter&) = delete;

    // Whether pages are faulted in ahead (the process may run on two cores or more).
    bool isRunning() const { return m_thread.joinable(); }
    // How far the writer has filled region `region`; cheap enough to call every few rows.
    void filled(size_t region, size_t bytes)
    {
        if (isRunning() && bytes >= m_nextTell[region])
            tell(region, bytes);
    }

private:
    void tell(size_t region, size_t bytes);
    void run();

    std::vector<Region> m_regions;
    // The writer's own: from what fill on the thread hears of it next.
    std::vector<size_t> m_nextTell;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Under m_mutex: how far each region is filled, and whether to stop.
    std::vector<size_t> m_filled;
    bool m_stop = false;
    std::thread m_thread;
};
