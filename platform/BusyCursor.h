#pragma once

#include "Ui.h"

// The hourglass for the life of the object, so no early return or error leaves it behind.
class BusyCursor
{
public:
    BusyCursor() { Ui::current().setBusy(true); }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Back to the default pointer before the scope ends (before a message box).
    void release()
    {
        if (m_busy)
            Ui::current().setBusy(false);
        m_busy = false;
    }

private:
    bool m_busy = true;
};
