#include "AppPaths.h"

#include "Files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {
QString fromEnvironment(const char* variable, QStandardPaths::StandardLocation location)
{
    const QString own = qEnvironmentVariable(variable);
    if (!own.isEmpty())
        return own;
    return files::joinPath(QStandardPaths::writableLocation(location), QStringLiteral("vandadmin"));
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
    if (isWritable(installed))
        return installed;
    const QString own = ownProgramFolder();
    return QFileInfo(own).isDir() ? own : installed;
}

QString dataFolder()
{
    return fromEnvironment("VANDADMIN_DATA_DIR", QStandardPaths::GenericDataLocation);
}

QString configFolder()
{
    return fromEnvironment("VANDADMIN_CONFIG_DIR", QStandardPaths::GenericConfigLocation);
}

bool isWritable(const QString& folder)
{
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
