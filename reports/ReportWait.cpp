/*
 * Shows the wait window (now or when run starts) and the hourglass, latches a stop request from
 * the window's polls, and runs a report's work under them, ending both before any stop or failure
 * is told.
 */
#include "ReportWait.h"

#include "AppError.h"
#include "frmCompiling.h"

ReportWait::ReportWait(QWidget* owner, bool showWindow) : m_owner(owner)
{
    if (showWindow) {
        m_window = std::make_unique<frmCompiling>(owner);
        m_window->showNow();
    }
}

ReportWait::~ReportWait() = default;

bool ReportWait::keepUp()
{
    // Once a stop is seen it stays set, and the window is no longer polled.
    m_stopRequested = m_stopRequested || (m_window && m_window->keepUp());
    return m_stopRequested;
}

bool ReportWait::keepUpNow()
{
    m_stopRequested = m_stopRequested || (m_window && m_window->keepUp(true));
    return m_stopRequested;
}

bool ReportWait::run(const std::function<void()>& work, const std::function<void(const AppError&)>& failed)
{
    m_busy = std::make_unique<BusyCursor>();
    if (!m_window) {
        m_window = std::make_unique<frmCompiling>(m_owner);
        m_window->showNow();
    }
    try {
        work();
        end();
        return true;
    } catch (const AppError& error) {
        // A failure counts as a stop when a poll saw one or the window still holds a request.
        const bool stopped = m_stopRequested || (m_window && m_window->stopRequested());
        end();
        if (stopped)
            frmCompiling::tellStopped();
        else
            failed(error);
    } catch (const std::exception& error) {
        // Any other exception reaches `failed` as an Overflow error carrying its message.
        end();
        failed(AppError(ErrorNumber::Overflow, QString::fromLocal8Bit(error.what())));
    }
    return false;
}

void ReportWait::end()
{
    m_window.reset();
    m_busy.reset();
}
