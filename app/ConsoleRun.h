#pragma once

#include <QStringList>

// The console's life after the application object and the person's door are made: start-up, then the
// message loop while the main window is shown. Returns the process's exit code; every way start-up ends
// without the main window returns at once, so the process ends and lets go of the data folder's lock.
int runConsole(const QStringList& arguments);
