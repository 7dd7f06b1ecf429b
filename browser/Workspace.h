#pragma once

class BrowserView;
class CommandStateTarget;
class ConsoleSettings;
class DbSession;
class ProgressDisplay;
class QWidget;
class TreeNavigation;

// What the command objects of the subsystems may use of the console; the main window hands the same
// one to each. Every part is a narrow interface or the object that owns that state.
struct Workspace
{
    DbSession& session;           // the open database, its path, connection and shared recordset
    TreeNavigation& navigation;   // shown configuration (ShowConf), rebuilding the tree, the node shown
    BrowserView& view;            // the tree and list controls and the selected node
    ProgressDisplay& progress;    // status text and progress bar
    CommandStateTarget& commands; // menu items and toolbar buttons by name
    QWidget* window;              // owner of dialogs
    ConsoleSettings& settings;    // the settings in force, read from and saved to the key store
};
