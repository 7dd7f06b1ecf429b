#include "ConsoleHost.h"

#include "ConsoleSettings.h"
#include "DbSession.h"
#include "ImportCommands.h"
#include "ImportCount.h"
#include "Settings.h"
#include "Ui.h"
#include "WindowRepainter.h"
#include "cQelImport.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QLabel>

void ConsoleHost::applySwitch(StartupSwitch which)
{
    if (which == StartupSwitch::Clear)
        settings::clearSettingsSection();
    else if (which == StartupSwitch::Password)
        settings::deleteSetting(ConsoleSettings::key(Setting::USER_LI));
}

void ConsoleHost::loadMainWindow(const QString& /*databasePath*/)
{
    // The load opens the working database in the data folder, the one start-up has just made.
    m_window = new frmMain;
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->Form_Load();
}

void ConsoleHost::OpenQelDatabase()
{
    if (m_window)
        m_window->OpenQelDatabase();
}

bool ConsoleHost::ImportInfData(const QString& dir)
{
    if (!m_window)
        return false;
    cQelImport engine(m_window->session().connection(), ImportCommands::configuredFrame(m_window->settings()));
    // The main window shows no progress; the splash's status line counts the files and names the one
    // being read, and it and every other window keep repainting.
    ImportCount count(dir);
    WindowRepainter repainter;
    QObject::connect(&engine, &cQelImport::DoneSoFarUsers, &engine,
                     [this, &repainter, &count](const QString& name, double share) {
                         const QString status = count.started(name, share);
                         if (!repainter.isDue())
                             return;
                         if (frmSplash* shown = splash())
                             shown->lblStatus->setText(status);
                         repainter.repaintNow();
                     });
    QObject::connect(&engine, &cQelImport::DoneSoFarUser, &engine, [&repainter] { repainter.keepUp(); });
    bool cancelMoreMsg = false;
    const bool imported = engine.ImportInfData(dir, QString(), cancelMoreMsg);
    // The splash may stay a few seconds over the main window: it shows the whole count, not the name
    // of a file read long before.
    if (frmSplash* shown = splash(); shown && imported)
        shown->lblStatus->setText(count.finished());
    // The database properties show the date this import wrote.
    m_window->session().refreshLastImportText();
    // Files the run passed over are named once, after it; the run itself went on without them.
    cQelImport::ReportSkippedFiles(engine.skippedFiles());
    return imported;
}

void ConsoleHost::showMainWindow()
{
    if (m_window)
        m_window->show();
}

void ConsoleHost::activate()
{
    if (!m_window || !m_window->isVisible()) {
        StartupHost::activate();
        return;
    }
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
