#pragma once

class DbSession;

// The import commands of the main window.
class ImportCommands
{
public:
    explicit ImportCommands(DbSession& session);

    void mnuImport_Click() {}
    void mnuQuickImport_Click() {}
    void mnuPopRImport_Click() {}

private:
    DbSession& m_session;
};
