#pragma once

#include "Ui.h"

// The hourglass for as long as the object lives, whichever way the work ends.
class BusyCursor
{
public:
    BusyCursor() { Ui::current().setBusy(true); }
    ~BusyCursor() { end(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void end()
    {
        if (m_on)
            Ui::current().setBusy(false);
        m_on = false;
    }

private:
    bool m_on = true;
};
