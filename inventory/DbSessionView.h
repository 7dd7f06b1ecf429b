#pragma once

#include <QString>
#include <cstdint>

// What the database session needs of the main window besides its status text and menu states.
class DbSessionView
{
public:
    virtual ~DbSessionView() = default;
    // Rebuilds the tree from the open database.
    virtual void OpenQelDatabase() = 0;
    // Removes every node of the tree and every item of the list.
    virtual void clearTreeAndList() = 0;
    // Marks and presses the shown configuration.
    virtual void mnuConfig_Click(int index) = 0;
    // The configuration shown: 0 original, 1 current.
    virtual int16_t showConf() const = 0;
};
