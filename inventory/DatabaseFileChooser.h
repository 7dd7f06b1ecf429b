#pragma once

#include <QString>

// The open-file dialog the database commands need; the main window hands in the real one, tests a
// scripted one. Returns the chosen path, or an empty text when the dialog was cancelled.
class DatabaseFileChooser
{
public:
    virtual ~DatabaseFileChooser() = default;
    virtual QString ShowOpen(const QString& filter, const QString& title, const QString& defaultExtension,
                             const QString& initialDir) = 0;
};
