#pragma once

#include <QString>
#include <cstdint>

class ListView;
class QProgressBar;
class QWidget;
class TreeView;

// What the subsystems may use of the main window, so they build and test without it.
class MainFrame
{
public:
    virtual ~MainFrame() = default;

    virtual QWidget* frameWindow() = 0;
    // Panel 1 of the status bar.
    virtual void setStatusText(const QString& text) = 0;
    virtual QString statusText() const = 0;
    virtual QProgressBar* pgbLoaded() const = 0;
    virtual TreeView* tvTreeView() const = 0;
    virtual ListView* lvListView() const = 0;
    // The configuration shown: 0 original, 1 current.
    virtual int16_t showConf() const = 0;
    // A menu item, sub menu or context-menu item by name (and index for control arrays).
    virtual void setMenuEnabled(const QString& name, bool enabled, int index = -1) = 0;
    // A toolbar button by key.
    virtual void setButtonEnabled(const QString& key, bool enabled) = 0;
};
