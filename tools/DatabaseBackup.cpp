#include "DatabaseBackup.h"

#include "AppError.h"
#include "ArchiveWork.h"
#include "DatabaseCheck.h"
#include "DbSession.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "ProgressDisplay.h"
#include "ToolContext.h"
#include "Ui.h"
#include "WindowRepainter.h"
#include "Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <future>
#include <optional>
#include <unistd.h>

namespace {
const QString backupFilter = QStringLiteral("Backup File (*.zbk)|*.zbk");
const QString restoreFailedText =
    QStringLiteral("Restore failed. Please check the VAND database and make sure nobody has got the file open at "
                   "this time.");
const QString noDatabaseText = QStringLiteral("Restore failed. The backup file holds no compatible VAND database.");
const QString restoreFolderPrefix = QStringLiteral("restore-");

QString noSpaceText(const QString& folder)
{
    return QStringLiteral("Restore failed. There is not enough free space in %1.").arg(folder);
}

bool existsAsAnything(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool sameFile(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Writes what the system holds of the file at `path` to the disk.
void syncToDisk(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A journal left by the replaced database would be played into the new one when it opens.
void removeStaleJournals(const QString& database)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}
} // namespace

DatabaseBackup::DatabaseBackup(ToolContext& context)
    : m_context(context), m_place([](const QString& source, const QString& target, QString* error) {
          return files::replaceWithFile(source, target, error, 0600);
      })
{
}

void DatabaseBackup::backup()
{
    DbSession& session = m_context.session;
    ProgressDisplay& progress = m_context.progress;
    Ui& ui = Ui::current();
    try {
        progress.setStatusText(QStringLiteral("Enter a backup filename name ..."));
        QString target =
            ui.saveFile({backupFilter, QStringLiteral("Please enter backup filename"), QStringLiteral("zbk"),
                         m_context.owner, m_context.settings.text(Setting::BackupDir)});
        progress.setStatusText(QString());
        target.remove(QChar(0));
        if (target.isEmpty())
            return;
        // The old backup stays until the new archive is complete; it is replaced, not deleted first.
        if (existsAsAnything(target) &&
            ui.msgBox(QStringLiteral("Replace this backup file?"), Ui::YesNo + Ui::Critical + Ui::DefaultButton2,
                      QStringLiteral("Replace?")) != Ui::Yes)
            return;

        progress.setStatusText(QStringLiteral("Backup in progress ..."));
        session.CloseQelDatabase(false);
        bool written = false;
        // Writing the archive over the database itself would destroy it.
        if (!sameFile(target, session.databasePath())) {
            ArchiveWork work(m_context);
            written = ZipFiles(ZipFileSpec::literal(session.databasePath()), target, work.progress());
        }
        if (written)
            progress.setStatusText(QStringLiteral("Backup done successfully"));
        else
            ui.msgBox(QStringLiteral("Backup failed. Please check the VAND database and make sure nobody has got the "
                                     "file open at this time."),
                      Ui::Critical, QStringLiteral("Backup Failed"));

        if (session.CheckDatabase(session.databasePath())) {
            progress.setStatusText(QStringLiteral("Opening Database ... Please wait"));
            m_context.OpenQelDatabase();
            session.EnableMenus();
        } else {
            progress.setStatusText(QStringLiteral("Not a VAND Database ..."));
            session.forgetDatabase();
            session.DisableMenus();
        }
    } catch (const AppError& error) {
        ui.errorBox(error, QStringLiteral("Error#"));
    }
}

void DatabaseBackup::restore()
{
    DbSession& session = m_context.session;
    ProgressDisplay& progress = m_context.progress;
    Ui& ui = Ui::current();
    const bool wasOpen = !session.databasePath().isEmpty();
    try {
        progress.setStatusText(QStringLiteral("Enter a backup filename name ..."));
        QString archive =
            ui.openFile({backupFilter, QStringLiteral("Please select a backup file"), QStringLiteral("zbk"),
                         m_context.owner, m_context.settings.text(Setting::BackupDir)});
        progress.setStatusText(QString());
        archive.remove(QChar(0));
        if (archive.isEmpty())
            return;
        QString folder;
        if (wasOpen) {
            session.CloseQelDatabase(false);
        } else {
            folder = ui.chooseFolder(QStringLiteral("Please select Restore Directory"), m_context.owner,
                                     session.programDir());
            if (folder.isEmpty())
                return;
        }
        progress.setStatusText(QStringLiteral("Restore in progress ..."));
        restoreArchive(archive, folder, wasOpen);
    } catch (const AppError& error) {
        ui.errorBox(error, QStringLiteral("Error#"));
        if (wasOpen && !session.databasePath().isEmpty() && !session.connection().isOpen())
            session.openAndReport();
    }
}

void DatabaseBackup::restoreArchive(const QString& archive, const QString& folder, bool wasOpen)
{
    DbSession& session = m_context.session;
    Ui& ui = Ui::current();

    // A private folder of our own, removed whatever happens (or at the next start, after a kill).
    QDir().mkpath(m_context.dataFolder);
    QTemporaryDir temporary(files::joinPath(m_context.dataFolder, restoreFolderPrefix + QStringLiteral("XXXXXX")));
    if (!temporary.isValid()) {
        restoreFailed(restoreFailedText, wasOpen);
        return;
    }
    // Only the entry the restore uses is written: the others may be large, and they serve nothing. Nor is
    // an entry that is no database, or more than its pages, written at all.
    std::optional<AppError> refusal;
    const ZipEntryCheck isDatabase = [&refusal](QByteArrayView start, quint64 size) {
        try {
            DatabaseCheck::checkFileStart(start, size);
            return true;
        } catch (const AppError& error) {
            refusal = error;
            return false;
        }
    };
    UnzipResult unpacked;
    {
        ArchiveWork work(m_context);
        unpacked = RunUnzip(archive, temporary.path(), false, work.progress(), QStringLiteral("*.MDB"), isDatabase);
    }
    if (unpacked.outOfSpace) {
        restoreFailed(noSpaceText(m_context.dataFolder), wasOpen);
        return;
    }
    if (unpacked.code != ZipCode::Ok) {
        ui.msgBox(unzipErrorText(unpacked.code), Ui::OkOnly, QString());
        restoreFailed(restoreFailedText, wasOpen);
        return;
    }
    if (refusal) {
        session.reportCheckError(*refusal);
        m_context.progress.setStatusText(QStringLiteral("Incompatible database"));
        restoreFailed(noDatabaseText, wasOpen);
        return;
    }
    if (unpacked.extracted.isEmpty()) {
        // A database whose name cannot be a file's is told by name, not only as no database.
        if (!unpacked.passedOver.empty()) {
            const ZipPassedOver& entry = unpacked.passedOver.front();
            session.reportCheckError(
                AppError(ErrorNumber::BadFileName, QStringLiteral("the backup's database \"%1\" "
                                                                  "cannot be restored: %2")
                                                       .arg(files::shownName(entry.name), entry.reason)));
        }
        restoreFailed(noDatabaseText, wasOpen);
        return;
    }
    const QString name = unpacked.extracted.first();

    // The copy is checked whole before it may replace anything, and only then: what the check found
    // goes with the file to its place and to its opening there.
    QString copy = temporary.filePath(name);
    // Its content goes to the disk while it is checked, so that taking the old file's place, which
    // waits for that, then costs next to nothing.
    std::future<void> synced = std::async(std::launch::async, [path = QFile::encodeName(copy)] { syncToDisk(path); });
    DatabaseCheck::CheckedFile checked;
    const bool compatible = session.CheckDatabase(copy, checked);
    session.CloseQelDatabase(false);
    if (!compatible) {
        m_context.progress.setStatusText(QStringLiteral("Incompatible database"));
        restoreFailed(noDatabaseText, wasOpen);
        return;
    }

    const QString target = wasOpen ? session.databasePath() : files::joinPath(folder, name);
    bool replace = true;
    if (existsAsAnything(target))
        replace = ui.msgBox(QStringLiteral("Overwrite ") + target + QStringLiteral("?"),
                            Ui::YesNo + Ui::Exclamation + Ui::DefaultButton2, QStringLiteral("Overwrite?")) == Ui::Yes;
    if (replace) {
        // The copy takes the place of the old file, renamed over it, or copied beside it from another
        // file system: the old file goes only when the new one is complete.
        const QString targetFolder = QFileInfo(target).absolutePath();
        if (!files::sameFileSystem(copy, targetFolder) &&
            !files::leavesFreeSpace(targetFolder, quint64(QFileInfo(copy).size()))) {
            restoreFailed(noSpaceText(targetFolder), wasOpen);
            return;
        }
        WindowRepainter::waitFor(std::move(synced));
        QString error;
        if (!m_place(copy, target, &error)) {
            restoreFailed(restoreFailedText, wasOpen);
            return;
        }
        DatabaseCheck::followRename(checked, target);
        removeStaleJournals(target);
    }
    if (!wasOpen)
        session.selectDatabase(target);
    m_context.progress.setStatusText(QStringLiteral("Restore done successfully"));
    session.openAndReport(replace ? checked : DatabaseCheck::CheckedFile());
}

void DatabaseBackup::restoreFailed(const QString& text, bool wasOpen)
{
    Ui::current().msgBox(text, Ui::Critical, QStringLiteral("Restore Failed"));
    // The database on disk is untouched: open it again rather than leave the console without one.
    if (wasOpen)
        m_context.session.openAndReport();
    else
        m_context.session.DisableMenus();
}

void DatabaseBackup::removeStaleRestoreFolders(const QString& dataFolder)
{
    const QFileInfoList entries = QDir(dataFolder)
                                      .entryInfoList({restoreFolderPrefix + QStringLiteral("??????")},
                                                     QDir::Dirs | QDir::Hidden | QDir::CaseSensitive);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
    }
}
