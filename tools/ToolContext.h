#pragma once

#include "ConsoleSettings.h"

#include <QString>
#include <functional>

class CommandStateTarget;
class DbSession;
class ProgressDisplay;
class QWidget;

// What the maintenance tools use of the console, without its windows.
struct ToolContext
{
    DbSession& session;                    // the open database and its path
    const ConsoleSettings& settings;       // the import and backup folders
    ProgressDisplay& progress;             // status text and progress bar
    CommandStateTarget& commands;          // menu items and toolbar buttons by name
    std::function<void()> OpenQelDatabase; // rebuilds the tree from the open database
    QWidget* owner = nullptr;              // owner of dialogs
    QString dataFolder;                    // where temporary folders go
};
