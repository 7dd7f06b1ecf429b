#pragma once

#include <QString>
#include <vector>

// The enabled state of one menu item or toolbar button, named as the main window names it:
// menu items by their names ("mnuExport", "mnuPopPersonal(0)"), toolbar buttons by their keys
// through toolbarItem() ("tbToolBar:Import").
struct CommandState
{
    QString item;
    bool enabled;
};

QString toolbarItem(const QString& key);

// Whoever owns the menus and the toolbar (the main window) applies command states. An unknown item
// is an error of the caller's tables: implementations throw AppError.
class CommandStateTarget
{
public:
    virtual ~CommandStateTarget() = default;
    virtual void setCommandEnabled(const QString& item, bool enabled) = 0;
    // Check mark of a menu item ("mnuConfig(0)") or pressed state of a toolbar button
    // ("tbToolBar:ConfID1"; the configuration buttons form one exclusive group).
    virtual void setCommandChecked(const QString& item, bool checked) = 0;
};

// Applies `states` in order; the first failure ends it quietly, the rest keep their state. A failure
// means a table names an item that does not exist, which debug builds stop at.
void applyCommandStates(CommandStateTarget& target, const std::vector<CommandState>& states);
