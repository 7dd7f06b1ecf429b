#include "DatabaseFiles.h"

#include "AppError.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "FileReplace.h"
#include "ProgramVersion.h"

#include <QFile>
#include <QFileInfo>

namespace {
void removeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!QFile::remove(path))
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Path/File access error: cannot delete '%1'.").arg(path));
}

// The journal, write-ahead log and shared-memory file beside a database, which SQLite would play into
// a new file of the same name.
void removeCompanions(const QString& path)
{
    for (const char* companion : {"-journal", "-wal", "-shm"})
        removeFile(path + QLatin1String(companion));
}
} // namespace

void DatabaseFiles::remove(const QString& path)
{
    removeCompanions(path);
    removeFile(path);
}

QString DatabaseFiles::templateProblem(const QString& templatePath)
{
    try {
        // Checked as it stands, without a write: it is only copied.
        DatabaseCheck::checkFile(templatePath);
        Database db;
        db.openReadOnly(templatePath, {}, Companions::Ignored);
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
    // The program folder is the installer's: a template reached through a link there is the template.
    const QString source = QFileInfo(templatePath).canonicalFilePath();
    if (source.isEmpty() || !QFileInfo(source).isFile())
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("File not found: '%1'.").arg(templatePath));
    removeCompanions(target);
    // Private from its first byte, whatever the template's rights (every user of the program folder may
    // read the template): a reader who opened it in between would read all that is written into it later.
    QString error;
    if (!files::replaceWithCopy(source, target, &error, 0600))
        throw AppError(
            ErrorNumber::PathFileAccess,
            QStringLiteral("Path/File access error: cannot copy '%1' to '%2' (%3).").arg(templatePath, target, error));
}
