#pragma once

struct Workspace;

// The commands of the list pane: its mouse handlers and Properties.
class ListCommands
{
public:
    explicit ListCommands(Workspace& workspace);

    // The database properties on the root or "ALL", a computer's property sheet on its node.
    void mnuProperties_Click();

private:
    Workspace& m_workspace;
};
