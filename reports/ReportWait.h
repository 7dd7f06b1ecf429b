#pragma once

#include "BusyCursor.h"

#include <functional>
#include <memory>

class AppError;
class QWidget;
class frmCompiling;

// A report window preparing its report: the hourglass, the wait window "Compiling Information... Please
// wait" (where Esc, or a request to close it, asks to stop) and the stop check that the report's queries
// (through their connection's progress handler) and its layout ask now and then. Whichever way the
// preparing ends, the wait window and the hourglass go, and a stopped report is told as "The report was
// stopped.".
class ReportWait
{
public:
    // `showWindow` false: the wait window shows only when run() starts (beside the custom reports dialog
    // it does not stand from the window's load on).
    explicit ReportWait(QWidget* owner, bool showWindow = true);
    ~ReportWait();
    ReportWait(const ReportWait&) = delete;
    ReportWait& operator=(const ReportWait&) = delete;

    // Lets the windows repaint now and then and the wait window take Esc; true once the person asked to
    // stop.
    bool keepUp();
    // The same at once: something new is to be painted.
    bool keepUpNow();
    std::function<bool()> stopCheck()
    {
        return [this] { return keepUp(); };
    }

    // Runs `work` under the wait, then ends it; true when `work` ran through. When it fails, the wait ends
    // first, then a stop is told ("The report was stopped.") and any other failure is handed to `failed`.
    bool run(const std::function<void()>& work, const std::function<void(const AppError&)>& failed);
    // Ends the wait: the wait window and the hourglass go.
    void end();

private:
    QWidget* m_owner;
    std::unique_ptr<BusyCursor> m_busy;
    std::unique_ptr<frmCompiling> m_window;
    bool m_stopRequested = false;
};
