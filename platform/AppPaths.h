#pragma once

#include <QString>

// The three folders of the console; each can be moved by an environment variable (tests do).
namespace paths {
// What ships, possibly read-only: $VANDADMIN_PROGRAM_DIR, else the executable's folder.
QString programFolder();
// Working database and temporary folders: $VANDADMIN_DATA_DIR, else $XDG_DATA_HOME/vandadmin.
QString dataFolder();
// The key store: $VANDADMIN_CONFIG_DIR, else $XDG_CONFIG_HOME/vandadmin.
QString configFolder();

// What ships and what the console makes, by name, in one place.
QString templateDatabase(const QString& programDir = programFolder()); // "Template.kdb"
QString workingDatabase(const QString& dataDir = dataFolder());        // "Demodb.mdb"
QString infFolder(const QString& programDir = programFolder());        // demo information files
QString collector(const QString& programDir = programFolder());        // the local collector
} // namespace paths
