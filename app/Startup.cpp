#include "Startup.h"

#include "AppPaths.h"

#include "AppError.h"
#include "DatabaseBackup.h"
#include "DatabaseFiles.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "KeyStore.h"
#include "LocalProcess.h"
#include "OwnProgramFolder.h"
#include "ReportPrinting.h"
#include "frmSplash.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

StartupSwitch parseSwitch(const QStringList& arguments)
{
    const QString text = arguments.join(QLatin1Char(' '));
    if (text == QLatin1String("\\CLEAR"))
        return StartupSwitch::Clear;
    if (text == QLatin1String("\\PASSWORD"))
        return StartupSwitch::Password;
    return StartupSwitch::None;
}

StartupPaths StartupPaths::fromEnvironment()
{
    const QString installed = paths::installedFolder();
    const QString data = paths::dataFolder();
    return StartupPaths{paths::isWritable(installed) ? installed : paths::ownProgramFolder(data), data, installed};
}

QString StartupPaths::templatePath() const
{
    return paths::templateDatabase(programDir);
}

QString StartupPaths::workingDatabase() const
{
    return paths::workingDatabase(dataDir);
}

QString StartupPaths::infDir() const
{
    return paths::infFolder(programDir);
}

QString StartupPaths::collectorPath() const
{
    return paths::collector(installedDir);
}

StartupHost::~StartupHost() = default;

frmSplash* StartupHost::splash() const
{
    return m_splash;
}

void StartupHost::activate()
{
    if (m_splash) {
        m_splash->raise();
        m_splash->activateWindow();
    }
}

void StartupHost::showSplash()
{
    m_splash = new frmSplash;
    m_splash->setAttribute(Qt::WA_DeleteOnClose);
    m_splash->show();
    m_splash->repaint();
    m_splash->TMRTerminate->stop();
}

void StartupHost::closeSplash()
{
    if (m_splash)
        m_splash->close();
}

void StartupHost::startSplashTimer()
{
    if (m_splash)
        m_splash->TMRTerminate->start();
}

void StartupHost::holdSplash(bool held)
{
    if (m_splash)
        m_splash->setHeld(held);
}

void StartupHost::runCollector(const QString& program)
{
    LocalProcess::runAndWait(program);
}

void StartupHost::setBusy(bool busy)
{
    Ui::current().setBusy(busy);
}

Startup::Startup(StartupHost& host, const StartupPaths& paths, const QString& instanceName)
    : m_host(host), m_paths(paths), m_instance(instanceName, paths.dataDir)
{
    QObject::connect(&m_instance, &SingleInstance::activationRequested, [this] { m_host.activate(); });
}

Startup::~Startup()
{
    if (m_closesSplash)
        Ui::setBeforeModal(nullptr);
}

namespace {
void showRunTimeError(const AppError& error)
{
    Ui::current().msgBox(QStringLiteral("Run-time error '%1':\r\n\r\n%2").arg(error.number()).arg(error.description()),
                         Ui::Critical);
}

// The data folder is private: a journal that others could put beside the working database would be
// played into it.
void makeDataFolder(const QString& folder)
{
    QString why;
    if (!files::makePrivateFolder(folder, &why))
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The data folder cannot be made: %1.").arg(why));
}
} // namespace

StartupResult Startup::run(const QStringList& arguments)
{
    // The lock that keeps one console to the data folder is a file in it.
    try {
        makeDataFolder(m_paths.dataDir);
    } catch (const AppError& error) {
        showRunTimeError(error);
        return StartupResult::Failed;
    }
    switch (m_instance.claim()) {
    case SingleInstance::Claim::Claimed:
        break;
    case SingleInstance::Claim::Taken:
        if (!m_instance.notifyRunning())
            Ui::current().msgBox(QStringLiteral("VAND Admin is already running (process %1) but does not answer. "
                                                "Close it, or end that process, and start again.")
                                     .arg(m_instance.holderProcess()),
                                 Ui::Exclamation);
        return StartupResult::AlreadyRunning;
    case SingleInstance::Claim::Failed:
        Ui::current().msgBox(m_instance.errorString(), Ui::Critical);
        return StartupResult::Failed;
    }
    // Every modal window closes the splash first, so nothing opens hidden behind it.
    Ui::setBeforeModal([this] { m_host.closeSplash(); });
    m_closesSplash = true;
    try {
        return runSteps(arguments);
    } catch (const AppError& error) {
        m_host.setBusy(false);
        showRunTimeError(error);
        return StartupResult::Failed;
    }
}

void Startup::fillOwnProgramFolder()
{
    QString why;
    if (!OwnProgramFolder::fill(m_paths.installedDir, m_paths.programDir, &why))
        Ui::current().msgBox(
            QStringLiteral("Your own program folder '%1' cannot be made: %2. Custom reports and "
                           "the INF folder are read from '%3', which you cannot change.")
                .arg(files::shownName(m_paths.programDir), why, files::shownName(m_paths.installedDir)),
            Ui::Exclamation, QStringLiteral("Program Folder"));
    // Nothing to fill it from, or it could not be made: the installed folder serves, read-only.
    if (!QFileInfo(m_paths.programDir).isDir())
        m_paths.programDir = m_paths.installedDir;
}

StartupResult Startup::runSteps(const QStringList& arguments)
{
    if (const StartupSwitch which = parseSwitch(arguments); which != StartupSwitch::None)
        m_host.applySwitch(which);
    // A settings file that had to be set aside is told; the console starts on the default settings.
    if (const QString note = KeyStore().setAsideNote(); !note.isEmpty())
        Ui::current().msgBox(note, Ui::Exclamation, QStringLiteral("Settings"));

    m_host.showSplash();
    // An installed program folder that this user cannot write: the user's own serves in its place, made
    // from it at the first start, so that custom reports can be added and the INF folder changed.
    if (m_paths.programDir != m_paths.installedDir)
        fillOwnProgramFolder();
    // The collector is a Windows program: start-up goes on without it until a Linux one is there.
    const QFileInfo collector(m_paths.collectorPath());
    if (collector.isFile() && collector.isExecutable())
        m_host.runCollector(collector.absoluteFilePath());
    m_host.startSplashTimer();
    // Something of the console stays on screen until the main window is: the splash, past its timer.
    m_host.holdSplash(true);
    const auto release = qScopeGuard([this] { m_host.holdSplash(false); });

    m_host.setBusy(true);
    if (!QFileInfo(m_paths.templatePath()).isFile()) {
        Ui::current().msgBox(QStringLiteral("VAND Admin is not installed properly!\r\n'Template.kdb' file is missing "
                                            "from the '") +
                                 m_paths.programDir +
                                 QStringLiteral("' folder. Please re-install the VAND admin module."),
                             Ui::Question, QStringLiteral("Template.kdb Not Found"));
        m_host.setBusy(false);
        return StartupResult::TemplateMissing;
    }
    // This console alone works on the data folder now: what a killed restore or print left there can go.
    DatabaseBackup::removeStaleRestoreFolders(m_paths.dataDir);
    ReportPrinting::removeStaleSpools(m_paths.dataDir);
    if (const QString problem = DatabaseFiles::templateProblem(m_paths.templatePath()); !problem.isEmpty()) {
        m_host.setBusy(false);
        Ui::current().msgBox(QStringLiteral("VAND Admin is not installed properly!\r\n") + problem +
                                 QStringLiteral(" Please re-install the VAND admin module."),
                             Ui::Critical, QStringLiteral("Template.kdb"));
        return StartupResult::Failed;
    }
    const QString working = m_paths.workingDatabase();
    DatabaseFiles::copyTemplate(m_paths.templatePath(), working);

    m_host.loadMainWindow(working);
    m_host.OpenQelDatabase();
    // After a failed import (the engine has said why) the console runs on what the database holds.
    if (!m_host.ImportInfData(m_paths.infDir()))
        Ui::current().msgBox(QStringLiteral("Failed to Import INF Files"), Ui::Critical, QStringLiteral("Import"));
    m_host.setBusy(false);
    m_host.OpenQelDatabase();
    m_host.showMainWindow();
    return StartupResult::MainWindowShown;
}
