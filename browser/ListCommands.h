#pragma once

struct Workspace;

// The commands of the list pane: its mouse handlers and Properties.
class ListCommands
{
public:
    explicit ListCommands(Workspace& workspace);

    void mnuProperties_Click() {}

private:
    Workspace& m_workspace;
};
