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

// Whoever owns the menus and the toolbar (the main window) applies command states.
class CommandStateTarget
{
public:
    virtual ~CommandStateTarget() = default;
    // An unknown item is an error of the caller's tables; implementations may throw.
    virtual void setCommandEnabled(const QString& item, bool enabled) = 0;
};

// Applies `states` in order; the first failure ends it silently, the rest keep their state.
void applyCommandStates(CommandStateTarget& target, const std::vector<CommandState>& states);
