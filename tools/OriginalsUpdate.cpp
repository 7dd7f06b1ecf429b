/*
 * Rebuilds the original configurations from the current ones. commit checks the import folder and
 * offers a zip backup of the .ORG files through BackupOrgFiles. It then empties Net inside a
 * transaction and copies each .INF file over its .ORG name through rewriteOriginals. After
 * committing, it runs the quick import callback to refill the inventory. Only AppError is caught,
 * in commit, where it ends in an error box.
 */
#include "OriginalsUpdate.h"

#include "AppError.h"
#include "ArchiveWork.h"
#include "Database.h"
#include "DbSession.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "ProgressDisplay.h"
#include "ToolContext.h"
#include "Ui.h"
#include "Zip.h"

#include <QFileInfo>

namespace {
// Used in message texts to put blank lines between their parts.
const QString crlf = QStringLiteral("\r\n");
}

OriginalsUpdate::OriginalsUpdate(ToolContext& context, std::function<void()> quickImport,
                                 std::function<void()> viewOptions)
    : m_context(context), m_quickImport(std::move(quickImport)), m_viewOptions(std::move(viewOptions))
{
}

// An empty archiveName on return means the dialog was cancelled; commit treats any other false as
// a failed backup.
bool OriginalsUpdate::BackupOrgFiles(const QString& folder, QWidget* owner, QString& archiveName)
{
    Ui& ui = Ui::current();
    // commit sets the busy state before calling, so it is cleared here for the dialogs.
    ui.setBusy(false);
    archiveName =
        ui.saveFile({QStringLiteral("Backup File (*.zip)|*.zip"), QStringLiteral("Please enter backup filename"),
                     QStringLiteral("zip"), owner, m_context.settings.text(Setting::BackupDir)});
    // NUL characters are stripped, so a name made only of them counts as cancelled.
    archiveName.remove(QChar(0));
    if (archiveName.isEmpty())
        return false;
    // An existing archive is replaced only by a complete new one.
    const QFileInfo existing(archiveName);
    // isSymLink also catches a dangling link, which exists() reports as missing.
    if ((existing.exists() || existing.isSymLink()) &&
        ui.msgBox(QStringLiteral("Replace this backup file?"), Ui::YesNo + Ui::Critical + Ui::DefaultButton2,
                  QStringLiteral("Replace?")) != Ui::Yes)
        return false;
    bool written = false;
    {
        ui.setBusy(true);
        ArchiveWork work(m_context);
        // Only files of the folder matching *.ORG go into the archive, with progress shown through
        // the work object.
        written = ZipFiles(ZipFileSpec::wildcard(folder, QStringLiteral("*.ORG")), archiveName, work.progress());
        ui.setBusy(false);
    }
    if (written)
        return true;
    ui.msgBox(QStringLiteral("Backup failed. A ORG file could have been created in the time you tried to backup, "
                             "please retry. "),
              Ui::Critical, QStringLiteral("Backup Failed"));
    return false;
}

QStringList OriginalsUpdate::rewriteOriginals(const QString& folder)
{
    QStringList failed;
    const files::FolderIndex index(folder);
    // The folder is indexed once; each entry found with the .inf suffix is handled in turn.
    for (const files::FileEntry* entry : index.withSuffix(QStringLiteral(".inf"))) {
        // Only the extension changes: "LAB.INFRA.INF" is the original of "LAB.INFRA".
        QString target = files::upperCaseName(entry->name);
        // The four characters of ".INF" are cut from the upper-cased name, for example "pc1.inf"
        // becomes "PC1.INF", then "PC1", then "PC1.ORG".
        target.chop(4);
        target += QStringLiteral(".ORG");
        QString error;
        // A failed copy does not stop the loop; its error text is collected for the caller's
        // report.
        if (!files::replaceCaseVariantsWithCopy(index.pathOf(*entry), index, target, &error))
            failed << error;
    }
    return failed;
}

void OriginalsUpdate::commit()
{
    DbSession& session = m_context.session;
    ProgressDisplay& progress = m_context.progress;
    Ui& ui = Ui::current();
    const QString importDir = m_context.settings.text(Setting::ImportDir);
    try {
        // Without an import folder the patterns would name the wrong folder, and emptying Net would
        // lose every computer with nothing to read it back from.
        if (importDir.isEmpty() || !QFileInfo(importDir).isDir()) {
            if (ui.msgBox(QStringLiteral("You haven't specified the INF directory path. Start the Options Dialog?"),
                          Ui::YesNo + Ui::Question, QStringLiteral("Start Options")) == Ui::Yes &&
                m_viewOptions)
                m_viewOptions();
            return;
        }

        // Decides at the end whether the restore tip naming the archive is shown.
        bool backupMade = false;
        QString archiveName;
        progress.setStatusText(QStringLiteral("Backup ORG Files?"));
        if (ui.msgBox(QStringLiteral("Do you want to make a backup ZIP file of original PC configurations first ?"),
                      Ui::YesNo + Ui::Question, QStringLiteral("Backup ORG files?")) == Ui::Yes) {
            ui.setBusy(true);
            progress.setStatusText(QStringLiteral("Working .... Please wait"));
            const bool written = BackupOrgFiles(importDir, m_context.owner, archiveName);
            ui.setBusy(false);
            // An empty name means the save dialog was cancelled, so the command ends without a
            // message.
            if (!written && archiveName.isEmpty()) {
                progress.setStatusText(QString());
                return;
            }
            if (!written) {
                progress.setStatusText(QStringLiteral("Backup FAILED?"));
                ui.msgBox(QStringLiteral("Backup failed."), Ui::Critical, QStringLiteral("FAILED"));
                progress.setStatusText(QString());
                return;
            }
            backupMade = true;
            progress.setStatusText(QStringLiteral("Backup successful?"));
            if (ui.msgBox(QStringLiteral("Backup successful.") + crlf + crlf +
                              QStringLiteral("Continue rewriting ORG files with INF files?"),
                          Ui::YesNo + Ui::Question, QStringLiteral("Rewrite ORG files?")) != Ui::Yes)
                return;
            progress.setStatusText(QString());
        } else {
            progress.setStatusText(QStringLiteral("Continue?"));
            if (ui.msgBox(QStringLiteral("Are you sure you want to continue with this operation without a backup of "
                                         "the ORG files?"),
                          Ui::YesNo + Ui::Critical + Ui::DefaultButton2,
                          QStringLiteral("Rewrite ORG files without backup?")) != Ui::Yes)
                return;
        }

        ui.setBusy(true);
        progress.setStatusText(QStringLiteral("Removing Entries..."));
        // The inventory is emptied for good only once the originals are rewritten: a run that stops
        // on the way (killed, or an error) leaves it as it was.
        Transaction emptying(session.connection(), "update_originals");
        session.connection().execute(QStringLiteral("DELETE FROM Net"));
        progress.setStatusText(QStringLiteral("Fixing..."));
        const QStringList failed = rewriteOriginals(importDir);
        // The commit happens even when some copies failed, so Net stays emptied while those
        // originals keep their old content.
        emptying.commit();
        ui.setBusy(false);
        progress.setStatusText(QStringLiteral("Importing..."));
        // The quick import refills the inventory from the folder's files once Net is empty and the
        // originals are rewritten.
        if (m_quickImport)
            m_quickImport();
        if (!failed.isEmpty())
            ui.namesBox(QStringLiteral("These original configurations could not be replaced and keep their old "
                                       "content:\n\n"),
                        failed, QStringLiteral("\n"), Ui::Critical, QStringLiteral("Update Incomplete"));
        if (backupMade)
            ui.msgBox(QStringLiteral("PLEASE NOTE : ") + crlf + crlf +
                          QStringLiteral("To do a roll-back you can unzip the file ") + archiveName +
                          QStringLiteral(" and rewrite the ORG files in the ") + importDir +
                          QStringLiteral(" directory with those in the backup ZIP file, and then run the import "
                                         "again!"),
                      Ui::Information, QStringLiteral("Restore tip."));
        progress.setStatusText(QString());
    } catch (const AppError& error) {
        // The error may arrive while the busy state is set, so it is cleared before the error box.
        ui.setBusy(false);
        ui.errorBox(error, QStringLiteral("mnuCommit : Error#"));
    }
}
