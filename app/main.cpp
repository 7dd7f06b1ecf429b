#include "ConsoleHost.h"
#include "QtUi.h"
#include "frmSplash.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtUi ui;
    Ui::install(&ui);
    ConsoleHost host;
    Startup startup(host, StartupPaths::fromEnvironment());
    switch (startup.run(app.arguments().mid(1))) {
    case StartupResult::MainWindowShown:
        // The start-up benchmark launches the console as a user does and waits for this line.
        if (qEnvironmentVariableIsSet("VANDADMIN_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, &app, [] {
                std::puts("main window shown");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        return app.exec();
    case StartupResult::TemplateMissing:
        // The program ends when the splash window has closed.
        return host.splash() ? app.exec() : 0;
    case StartupResult::AlreadyRunning:
        return 0;
    case StartupResult::Failed:
        break;
    }
    return 1;
}
