#pragma once

#include <QString>

// The folders of the console; each can be moved by an environment variable (tests do).
namespace paths {
// What ships, possibly read-only: $VANDADMIN_PROGRAM_DIR, else the executable's folder. The executable
// and the help stay there.
QString installedFolder();
// The program folder in force: the installed one where this user may write it; else the user's own
// (ownProgramFolder) once start-up has filled it, so that custom reports can be added and the INF
// folder emptied without root; else, read-only, the installed one.
QString programFolder();
// Working database and temporary folders: $VANDADMIN_DATA_DIR, else $XDG_DATA_HOME/vandadmin.
QString dataFolder();
// The key store: $VANDADMIN_CONFIG_DIR, else $XDG_CONFIG_HOME/vandadmin.
QString configFolder();

// Whether this user may write into `folder`.
bool isWritable(const QString& folder);

// What ships and what the console makes, by name, in one place.
QString ownProgramFolder(const QString& dataDir = dataFolder());       // "program" in the data folder
QString templateDatabase(const QString& programDir = programFolder()); // "Template.kdb"
QString workingDatabase(const QString& dataDir = dataFolder());        // "Demodb.mdb"
QString infFolder(const QString& programDir = programFolder());        // demo information files
QString collector(const QString& installedDir = installedFolder());    // the local collector
QString helpFolder(const QString& installedDir = installedFolder());   // the help pages
} // namespace paths
