/*
 * Keeps the console from touching the database while an archive is written or read. The
 * constructor disables every open-database command except the top menus, plus Restore, and resets
 * the bar to 0 of 100. The callback returned by progress() runs advance for each report. The
 * destructor zeroes the bar, enables or disables the menus by whether the connection is open, then
 * enables Restore again.
 */
#include "ArchiveWork.h"

#include "CommandStates.h"
#include "DbSession.h"
#include "MenuStates.h"
#include "ProgressDisplay.h"
#include "ToolContext.h"

namespace {
// Every database command and Restore Database; the top menus stay so the window looks alive.
std::vector<CommandState> busyStates()
{
    std::vector<CommandState> states;
    for (const CommandState& state : MenuStates::databaseOpen()) {
        if (state.item != QLatin1String("mnuFile") && state.item != QLatin1String("mnuView") &&
            state.item != QLatin1String("mnuHelp"))
            states.push_back({state.item, false});
    }
    // Added after the loop, so Restore is disabled whether or not databaseOpen() lists it.
    states.push_back({QStringLiteral("mnuRestore"), false});
    return states;
}
} // namespace

ArchiveWork::ArchiveWork(ToolContext& context) : m_context(context)
{
    applyCommandStates(m_context.commands, busyStates());
    m_context.progress.setProgressMaximum(100);
    m_context.progress.setProgressValue(0);
    m_progress = [this](double done) { advance(done); };
}

ArchiveWork::~ArchiveWork()
{
    m_context.progress.setProgressValue(0);
    if (m_context.session.connection().isOpen())
        m_context.session.EnableMenus();
    else
        m_context.session.DisableMenus();
    applyCommandStates(m_context.commands, {{QStringLiteral("mnuRestore"), true}});
}

void ArchiveWork::advance(double done)
{
    // The callback's value is a fraction of the work: 0.374 gives 37, and a value below 0 or above
    // 1 is clamped to 0 or 100.
    const int percent = std::clamp(int(done * 100.0), 0, 100);
    // The bar is set only when the whole percent changes, but the window is kept repainted on
    // every report.
    if (percent != m_shown) {
        m_shown = percent;
        m_context.progress.setProgressValue(percent);
    }
    m_repainter.keepUp();
}
