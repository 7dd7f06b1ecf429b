#pragma once

#include "SingleInstance.h"
#include "Ui.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class frmSplash;

// The switches that repair the settings store; the whole argument text must match exactly.
enum class StartupSwitch { None, Clear, Password };
StartupSwitch parseSwitch(const QStringList& arguments); // arguments after the program name

// Where start-up finds what ships and where it keeps the working database.
struct StartupPaths
{
    QString programDir;   // the installed folder, or the user's own where the installed one cannot be written
    QString dataDir;      // $VANDADMIN_DATA_DIR, or $XDG_DATA_HOME/vandadmin
    QString installedDir; // what ships: $VANDADMIN_PROGRAM_DIR, or the executable's folder

    static StartupPaths fromEnvironment();
    QString templatePath() const;    // "Template.kdb"
    QString workingDatabase() const; // "Demodb.mdb" in the data folder
    QString infDir() const;          // the program's own "INF" folder
    QString collectorPath() const;   // the local collector "VandPro", beside the executable
};

// The steps of start-up that belong to other parts of the console. The splash steps have a
// working default; the owner of the main window provides the rest.
class StartupHost
{
public:
    virtual ~StartupHost();

    // Deletes the settings section (Clear) or the administrator list (Password).
    virtual void applySwitch(StartupSwitch which) = 0;
    // Creates and loads the main window hidden; its load opens `databasePath` (the first open
    // sequence: check, tree, menus, data age).
    virtual void loadMainWindow(const QString& databasePath) = 0;
    virtual void OpenQelDatabase() = 0;
    // Imports every computer of `dir` into the open database; false when the import failed.
    virtual bool ImportInfData(const QString& dir) = 0;
    virtual void showMainWindow() = 0;
    // A second start asked this one to come to the front.
    virtual void activate();

    virtual void showSplash();
    virtual void closeSplash();
    virtual void startSplashTimer(); // the splash closes 5 s later
    // While held, the splash stays on screen past its timer (the first import can outlast it).
    virtual void holdSplash(bool held);
    virtual void runCollector(const QString& program);
    // The busy cursor, through the Ui door.
    virtual void setBusy(bool busy);

    frmSplash* splash() const;

private:
    QPointer<frmSplash> m_splash;
};

enum class StartupResult {
    AlreadyRunning,  // another instance was asked to come forward; end at once
    TemplateMissing, // end now: the box closed the splash
    Failed,          // an error ended start-up; end now
    MainWindowShown, // run the message loop
};

// The console's start: one instance, the switches, the splash, the local collector, a fresh
// working database from the template, the main window, the first import of the INF folder.
class Startup
{
public:
    Startup(StartupHost& host, const StartupPaths& paths, const QString& instanceName = SingleInstance::defaultName());
    ~Startup();

    StartupResult run(const QStringList& arguments);

private:
    StartupResult runSteps(const QStringList& arguments);
    void fillOwnProgramFolder();

    StartupHost& m_host;
    StartupPaths m_paths;
    SingleInstance m_instance;
    bool m_closesSplash = false;
};
