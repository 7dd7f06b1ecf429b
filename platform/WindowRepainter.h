#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <future>

// Keeps every window repainting while long work runs on the GUI thread. Now and then it lets paint
// events, timers and the like through, never user input: a click, a key or a request to close a
// window waits until the work ends, so no window can close under the handler that runs the work.
class WindowRepainter
{
public:
    // Often enough to look alive, seldom enough to cost next to nothing.
    static constexpr qint64 IntervalMs = 40;

    // Whether the interval has passed since the windows last repainted; true before the first time.
    bool isDue() const;
    // Lets the windows repaint now.
    void repaintNow();
    // Lets them repaint when it is due.
    void keepUp();

    // The result of work running on another thread, waited for on the GUI thread while the windows
    // repaint: the wait for a long read needs no slices of its own.
    template <typename Result> static Result waitFor(std::future<Result> work)
    {
        WindowRepainter repainter;
        while (work.wait_for(std::chrono::milliseconds(IntervalMs)) != std::future_status::ready)
            repainter.repaintNow();
        return work.get();
    }

private:
    QElapsedTimer m_sinceRepaint;
};
