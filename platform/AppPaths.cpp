/*
 * Works out the console's folders from environment variables and fixed file names, each path built
 * with files::joinPath.
 */
#include "AppPaths.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace {
// The base-directory rules: the variable names an absolute path, else (unset, empty or relative) the
// default under the home folder is used; a relative path would follow the current folder.
QString fromEnvironment(const char* variable, const char* xdgVariable, const char* underHome)
{
    // The console's own variable wins whenever it is set and not empty, whether or not it is
    // absolute.
    const QString own = qEnvironmentVariable(variable);
    if (!own.isEmpty())
        return own;
    // An unset XDG variable reads as empty, which is not absolute, so it falls back just like a
    // relative one, for example to HOME/.local/share.
    QString base = qEnvironmentVariable(xdgVariable);
    if (!QDir::isAbsolutePath(base))
        base = files::joinPath(QDir::homePath(), QString::fromLatin1(underHome));
    // The console's folder sits one level below the base, as in ~/.config/vandadmin.
    return files::joinPath(base, QStringLiteral("vandadmin"));
}
} // namespace

namespace paths {
QString installedFolder()
{
    const QString own = qEnvironmentVariable("VANDADMIN_PROGRAM_DIR");
    return own.isEmpty() ? QCoreApplication::applicationDirPath() : own;
}

QString programFolder()
{
    const QString installed = installedFolder();
    // Write access is tested on the folder itself, so a read-only install falls through to the
    // user's copy.
    if (isWritable(installed))
        return installed;
    const QString own = ownProgramFolder();
    // The user's copy counts only once it exists as a folder; until then the installed folder is
    // used read-only.
    return QFileInfo(own).isDir() ? own : installed;
}

QString dataFolder()
{
    return fromEnvironment("VANDADMIN_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

QString configFolder()
{
    return fromEnvironment("VANDADMIN_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

bool isWritable(const QString& folder)
{
    // access() tests with the real user's id; the name goes through files::encodeName so a
    // non-ASCII folder reaches the system as bytes.
    return ::access(files::encodeName(folder).constData(), W_OK) == 0;
}

QString ownProgramFolder(const QString& dataDir)
{
    return files::joinPath(dataDir, QStringLiteral("program"));
}

QString templateDatabase(const QString& programDir)
{
    return files::joinPath(programDir, QStringLiteral("Template.kdb"));
}

QString workingDatabase(const QString& dataDir)
{
    return files::joinPath(dataDir, QStringLiteral("Demodb.mdb"));
}

QString infFolder(const QString& programDir)
{
    return files::joinPath(programDir, QStringLiteral("INF"));
}

QString collector(const QString& installedDir)
{
    return files::joinPath(installedDir, QStringLiteral("VandPro"));
}

QString helpFolder(const QString& installedDir)
{
    return files::joinPath(installedDir, QStringLiteral("help"));
}
} // namespace paths
