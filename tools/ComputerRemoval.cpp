/*
 * Carries out the Delete and Remove Completely machine commands on the computers a chooser names:
 * one, all, or the selected rows. Each case first asks a Yes/No question, and any answer but Yes
 * returns before anything changes. Delete only removes Net rows. Remove Completely also deletes
 * the computers' information files from the import folder. For the selected rows this happens
 * computer by computer, rows then files. finish then reports names that could not be file names
 * and reopens the database. An AppError from the chooser, a deletion or a file removal ends the
 * command in showCommandError, and whatever was removed before it stays removed.
 */
#include "ComputerRemoval.h"

#include "AppError.h"
#include "DbSession.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "ToolContext.h"
#include "Ui.h"

namespace {

bool confirm(const QString& text, const QString& title)
{
    // DefaultButton2 makes the second button, No, the default, so pressing Enter does not confirm
    // a deletion.
    return Ui::current().msgBox(text, Ui::YesNo + Ui::Critical + Ui::DefaultButton2, title) == Ui::Yes;
}

} // namespace

ComputerRemoval::ComputerRemoval(ToolContext& context) : m_context(context) {}

void ComputerRemoval::deleteRows(const QString& computerName)
{
    // The name is bound as a parameter, so any character in it is matched as a value and not read
    // as SQL.
    m_context.session.connection().execute(QStringLiteral("DELETE FROM Net WHERE COMPUTERNAME = ?"), {computerName});
}

void ComputerRemoval::removeFiles(const files::FolderIndex& folder, const QString& computerName, QStringList& skipped)
{
    // With no import folder set, no file is looked for and nothing is added to skipped.
    if (folder.dir().isEmpty())
        return;
    // A name failing this check is never joined into a path; it is listed in its shown form for
    // the report in finish.
    if (!files::isSafeFileStem(computerName)) {
        skipped << files::shownName(computerName);
        return;
    }
    for (const char* extension : {".ORG", ".INF", ".PNF"}) {
        for (const QString& name : folder.variants(computerName + QLatin1String(extension))) {
            // The first file that cannot be removed throws, leaving the rows and any files already
            // removed gone.
            if (!files::removeFile(folder.pathOf(name)))
                throw AppError(ErrorNumber::PathFileAccess,
                               QStringLiteral("Path/File access error: ") + files::shownName(folder.pathOf(name)));
        }
    }
}

void ComputerRemoval::finish(const QStringList& skipped)
{
    if (!skipped.isEmpty())
        Ui::current().namesBox(QStringLiteral("These machine names cannot be file names, so their information files "
                                              "were left in the import folder:\n\n"),
                               skipped, QStringLiteral("\n"), Ui::Exclamation, QStringLiteral("Files Not Removed"));
    // OpenQelDatabase is a callable that may be unset, so it is tested before the database is
    // reopened.
    if (m_context.OpenQelDatabase)
        m_context.OpenQelDatabase();
}

void ComputerRemoval::mnuFileDelete_Click(const ComputerChooser& choose)
{
    try {
        // The chooser may throw an AppError, for example when no node is selected; it is caught
        // below and shown like any other failure.
        const ComputerTarget target = choose();
        switch (target.scope) {
        case ComputerTarget::Scope::One:
            if (!confirm(QStringLiteral("You are about to DELETE Machine ") + target.name +
                             QStringLiteral(" from the database! Continue?"),
                         QStringLiteral("Delete Selected Machine?")))
                return;
            deleteRows(target.name);
            break;
        case ComputerTarget::Scope::All:
            if (!confirm(QStringLiteral("Are you sure you want to DELETE ALL MACHINES from the database?"),
                         QStringLiteral("Delete MACHINES!!")))
                return;
            m_context.session.connection().execute(QStringLiteral("DELETE FROM Net"));
            break;
        case ComputerTarget::Scope::Rows:
            if (!confirm(QStringLiteral("You are about to DELETE the selected machines! Continue?"),
                         QStringLiteral("Delete Selected Machines?")))
                return;
            for (const QString& name : target.names)
                deleteRows(name);
            break;
        }
        // Delete leaves the files alone, so there is nothing to report as skipped.
        finish({});
    } catch (const AppError& error) {
        showCommandError(error);
    }
}

void ComputerRemoval::mnuFileRemoveComp_Click(const ComputerChooser& choose)
{
    const QString importDir = m_context.settings.text(Setting::ImportDir);
    try {
        const ComputerTarget target = choose();
        QStringList skipped;
        switch (target.scope) {
        case ComputerTarget::Scope::One: {
            if (!confirm(QStringLiteral("You are about to REMOVE Machine ") + target.name +
                             QStringLiteral(" Completely! Are you sure you want to continue?"),
                         QStringLiteral("Remove Selected Machine Completely?")))
                return;
            deleteRows(target.name);
            // The One case builds its own folder index, while the Rows case builds one and reuses
            // it for every name.
            removeFiles(files::FolderIndex(importDir), target.name, skipped);
            break;
        }
        case ComputerTarget::Scope::All: {
            if (!confirm(QStringLiteral("Are you sure you want to REMOVE ALL MACHINES COMPLETELY? This is not "
                                        "reversible!"),
                         QStringLiteral("Remove MACHINES Completely!")))
                return;
            m_context.session.connection().execute(QStringLiteral("DELETE FROM Net"));
            const files::FolderIndex folder(importDir);
            if (!importDir.isEmpty()) {
                // A file that cannot be deleted is passed over here.
                for (const char* pattern : {"*.ORG", "*.INF", "*.PNF"}) {
                    // Every file with one of these extensions is removed, whatever computer it
                    // belongs to, not only the computers that had rows.
                    for (const QString& name : folder.matching(QLatin1String(pattern)))
                        files::removeFile(folder.pathOf(name));
                }
            }
            break;
        }
        case ComputerTarget::Scope::Rows: {
            if (!confirm(QStringLiteral("You are about to DELETE all the Selected Machines COMPLETELY ! This is not "
                                        "reversable are you sure you want to continue?"),
                         QStringLiteral("Remove Selected Machines Completely?")))
                return;
            const files::FolderIndex folder(importDir);
            for (const QString& name : target.names) {
                // Rows and files go together per computer, so a throw on a later name leaves the
                // earlier computers fully removed.
                deleteRows(name);
                removeFiles(folder, name, skipped);
            }
            break;
        }
        }
        finish(skipped);
    } catch (const AppError& error) {
        showCommandError(error);
    }
}
