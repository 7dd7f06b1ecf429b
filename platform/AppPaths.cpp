#include "AppPaths.h"

#include "Files.h"

#include <QCoreApplication>
#include <QStandardPaths>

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
QString programFolder()
{
    const QString own = qEnvironmentVariable("VANDADMIN_PROGRAM_DIR");
    return own.isEmpty() ? QCoreApplication::applicationDirPath() : own;
}

QString dataFolder()
{
    return fromEnvironment("VANDADMIN_DATA_DIR", QStandardPaths::GenericDataLocation);
}

QString configFolder()
{
    return fromEnvironment("VANDADMIN_CONFIG_DIR", QStandardPaths::GenericConfigLocation);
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

QString collector(const QString& programDir)
{
    return files::joinPath(programDir, QStringLiteral("VandPro"));
}
} // namespace paths
