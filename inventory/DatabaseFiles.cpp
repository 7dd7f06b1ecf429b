#include "DatabaseFiles.h"

#include "AppError.h"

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
    removeFile(path + QStringLiteral("-journal"));
    removeFile(path);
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
    // A read-only template must not give a read-only working database.
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
    remove(target);
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        throw AppError(PathFileAccessError, QStringLiteral("Path/File access error: cannot write '%1'.").arg(target));
    }
}
