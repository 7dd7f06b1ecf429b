#include "DatabaseFiles.h"

#include "AppError.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "ProgramVersion.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr int PathFileAccessError = 75;

void removeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!QFile::remove(path))
        throw AppError(PathFileAccessError, QStringLiteral("Path/File access error: cannot delete '%1'.").arg(path));
}
} // namespace

void DatabaseFiles::remove(const QString& path)
{
    for (const char* companion : {"-journal", "-wal", "-shm"})
        removeFile(path + QLatin1String(companion));
    removeFile(path);
}

QString DatabaseFiles::templateProblem(const QString& templatePath)
{
    try {
        Database db;
        db.open(templatePath);
        const std::optional<DatabaseCheck::VersionRow> version = DatabaseCheck::checkedVersion(db);
        if (!version)
            return QStringLiteral("'%1' holds no version row.").arg(templatePath);
        if (!version->fitsThisProgram())
            return QStringLiteral("'%1' is for version %2 of the console, not %3.")
                .arg(templatePath, version->number, ProgramVersion::databaseText());
        return QString();
    } catch (const AppError& error) {
        return QStringLiteral("'%1' is not an inventory database (%2).").arg(templatePath, error.description());
    }
}

void DatabaseFiles::copyTemplate(const QString& templatePath, const QString& target)
{
    if (!QFileInfo(templatePath).isFile())
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("File not found: '%1'.").arg(templatePath));
    const QString temporary = target + QStringLiteral(".new");
    removeFile(temporary);
    if (!QFile::copy(templatePath, temporary))
        throw AppError(PathFileAccessError,
                       QStringLiteral("Path/File access error: cannot copy '%1' to '%2'.").arg(templatePath, target));
    // A read-only template must not give a read-only working database, nor one that others can read.
    QFile copy(temporary);
    if (!copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        const QString reason = copy.errorString();
        copy.remove();
        throw AppError(PathFileAccessError,
                       QStringLiteral("Path/File access error: cannot make '%1' private (%2).").arg(target, reason));
    }
    remove(target);
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        throw AppError(PathFileAccessError, QStringLiteral("Path/File access error: cannot write '%1'.").arg(target));
    }
}
