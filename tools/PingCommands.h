#pragma once

#include "IcmpEcho.h"

struct Workspace;

// The two ping commands: every recorded address in the ping window, or the address of the selected
// row of a network-adapter list.
class PingCommands
{
public:
    // `echoes` makes one echo per ping (the real one when empty).
    explicit PingCommands(Workspace& workspace, EchoFactory echoes = {});

    void mnuPing_Click();
    void mnuPingPrivate_Click();

private:
    Workspace& m_workspace;
    EchoFactory m_echoes;
};
