/*
 * Runs start-up with a ConsoleHost over the environment's paths and turns its result into the exit
 * code. That is the message loop's code once the main window is shown, 0 when another console
 * already runs, and 1 otherwise.
 */
#include "ConsoleRun.h"

#include "ConsoleHost.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int runConsole(const QStringList& arguments)
{
    ConsoleHost host;
    Startup startup(host, StartupPaths::fromEnvironment());
    switch (startup.run(arguments)) {
    case StartupResult::MainWindowShown:
        // The start-up benchmark launches the console as a user does and waits for this line.
        if (qEnvironmentVariableIsSet("VANDADMIN_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                std::puts("main window shown");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        return QCoreApplication::exec();
    case StartupResult::AlreadyRunning:
        return 0;
    case StartupResult::TemplateMissing:
    case StartupResult::Failed:
        break;
    }
    return 1;
}
