#pragma once

#include "Startup.h"

#include <QPointer>

class frmMain;

// Start-up's steps that need the main window: it is made here, loaded hidden, and shown after the
// first import.
class ConsoleHost : public StartupHost
{
public:
    void applySwitch(StartupSwitch which) override;
    void loadMainWindow(const QString& databasePath) override;
    void OpenQelDatabase() override;
    bool ImportInfData(const QString& dir) override;
    void showMainWindow() override;
    void activate() override;

private:
    QPointer<frmMain> m_window;
};
