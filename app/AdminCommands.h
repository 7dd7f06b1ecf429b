#pragma once

#include <QPointer>

class frmHelp;
struct Workspace;

// The administrator's own commands of the main window: the administrator list, the options, the
// help, the maker's links and the About window.
class AdminCommands
{
public:
    explicit AdminCommands(Workspace& workspace);
    ~AdminCommands();
    AdminCommands(const AdminCommands&) = delete;
    AdminCommands& operator=(const AdminCommands&) = delete;

    void mnuUsers_Click();
    void mnuViewOptions_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuOzuWeb_Click(int Index);
    void mnuOzuEmail_Click(int Index);
    void mnuHelpAbout_Click();

private:
    // The help window on its contents or its search; a box when the help pages are missing.
    void showHelp(bool search);

    Workspace& m_workspace;
    QPointer<frmHelp> m_help;
};
