#pragma once

struct Workspace;

// The administrator's own commands: preferences, administrator list, help and the maker's links.
class AdminCommands
{
public:
    explicit AdminCommands(Workspace& workspace);

    void mnuUsers_Click() {}
    void mnuViewOptions_Click() {}
    void mnuHelpContents_Click() {}
    void mnuHelpSearch_Click() {}
    void mnuOzuWeb_Click(int /*Index*/) {}
    void mnuOzuEmail_Click(int /*Index*/) {}
    void mnuHelpAbout_Click() {}

private:
    Workspace& m_workspace;
};
