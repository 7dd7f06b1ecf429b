/*
 * Marks or unmarks computers for personal-detail retrieval by creating or deleting an empty
 * "<name>.pnf" in the import folder. The menu handler first needs an import folder and offers the
 * Options dialog when there is none. It then asks the chooser for a target: one computer, every
 * name in the Net table, or the selected rows. setMarker runs for each name, and the names that
 * failed are collected without repeats. The handler reports success or the failures, then rebuilds
 * the tree; an AppError from any step goes to showCommandError instead.
 */
#include "PersonalMarkers.h"

#include "AppError.h"
#include "DbSession.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "Helpers.h"
#include "ToolContext.h"
#include "Ui.h"

PersonalMarkers::PersonalMarkers(ToolContext& context, std::function<void()> viewOptions)
    : m_context(context), m_viewOptions(std::move(viewOptions))
{
}

// Every existing letter-case variant of the marker is deleted first, so unmarking leaves none and
// marking leaves only the exact name. Example: marking "PC1" with "pc1.PNF" and "PC1.pnf" present
// deletes "pc1.PNF", skips "PC1.pnf" and lets CreateEmptyFile replace it. The first failed removal
// returns false and leaves any later variants in place.
bool PersonalMarkers::setMarker(const files::FolderIndex& folder, const QString& computerName, bool mark)
{
    // A name that isSafeFileStem rejects touches no file and counts as a failure for the caller.
    if (!files::isSafeFileStem(computerName))
        return false;
    const QString marker = computerName + QStringLiteral(".pnf");
    for (const QString& name : folder.variants(marker)) {
        if (mark && name == marker)
            continue; // CreateEmptyFile replaces it
        if (!files::removeFile(folder.pathOf(name)))
            return false;
    }
    // When unmarking, reaching this line means every variant was removed, so the result is true
    // without creating anything.
    return !mark || CreateEmptyFile(folder.pathOf(marker));
}

void PersonalMarkers::mnuPopPersonal_Click(int Index, const ComputerChooser& choose)
{
    Ui& ui = Ui::current();
    const bool mark = Index == 0;
    const QString importDir = m_context.settings.text(Setting::ImportDir);
    try {
        // Without an import folder nothing is chosen or changed. The Options dialog opens only on
        // Yes and only when the callback was given, and the command ends either way.
        if (importDir.isEmpty()) {
            if (ui.msgBox(QStringLiteral("You haven't specified the INF directory path. Start the Options Dialog?"),
                          Ui::YesNo + Ui::Question, QStringLiteral("Start Options")) == Ui::Yes &&
                m_viewOptions)
                m_viewOptions();
            return;
        }
        // The chooser may throw AppError, for example when no node is selected, and that lands in
        // the catch below before any file is touched.
        const ComputerTarget target = choose();
        QStringList names;
        QString text, title;
        switch (target.scope) {
        case ComputerTarget::Scope::One:
            names << target.name;
            text = mark ? QStringLiteral("Next time machine '") + target.name +
                              QStringLiteral("' starts up, it will be asked to enter personal detail.")
                        : QStringLiteral("Machine '") + target.name +
                              QStringLiteral("' was successfully Unmarked for personal information retrieval.");
            title = mark ? QStringLiteral("Machine Marked") : QStringLiteral("Machine Unmarked");
            break;
        case ComputerTarget::Scope::All: {
            const bool yes =
                ui.msgBox(mark ? QStringLiteral("Are you sure your want to mark all machines to retrieve personal "
                                                "information?")
                               : QStringLiteral("Are you sure your want to unmark all machines for personal "
                                                "information retrieval?"),
                          Ui::YesNo + Ui::Question + Ui::DefaultButton2,
                          mark ? QStringLiteral("Mark All?") : QStringLiteral("Unmark All?")) == Ui::Yes;
            // Declining the confirmation ends the command with no file changed and no tree
            // rebuild.
            if (!yes)
                return;
            DbSession& session = m_context.session;
            // Field 0 of every Net row is taken as a computer name. The record set is closed
            // before any marker is written.
            RecordSet& rows = session.openRecordset(QStringLiteral("SELECT * FROM Net"));
            for (; !rows.eof(); rows.moveNext())
                names << rows.field(0).text();
            rows.close();
            text = mark ? QStringLiteral("All machines are marked for personal information retrieval!")
                        : QStringLiteral("All machines are unmarked for personal information retrieval!");
            title = mark ? QStringLiteral("All Marked") : QStringLiteral("All Unmarked");
            break;
        }
        case ComputerTarget::Scope::Rows:
            // The chooser's names are used as they are, duplicates included; setMarker runs once
            // per entry.
            names = target.names;
            text = mark ? QStringLiteral("Machines marked successfully !")
                        : QStringLiteral("Machines unmarked successfully !");
            title = mark ? QStringLiteral("Marked Ok") : QStringLiteral("Unmarked Ok");
            break;
        }

        const files::FolderIndex folder(importDir);
        QStringList failed;
        for (const QString& name : names) {
            // A failure is recorded once per shown name, so repeated names give a single line in
            // the report.
            if (!setMarker(folder, name, mark) && !failed.contains(files::shownName(name)))
                failed << files::shownName(name);
        }
        if (failed.isEmpty())
            ui.msgBox(text, Ui::Question, title);
        else
            ui.namesBox(mark ? QStringLiteral("The personal information marker could not be created for these "
                                              "machines:\n\n")
                             : QStringLiteral("The personal information marker could not be removed for these "
                                              "machines:\n\n"),
                        failed, QStringLiteral("\n"), Ui::Critical,
                        mark ? QStringLiteral("Marking Failed") : QStringLiteral("Unmarking Failed"));
        // The tree is rebuilt after either report, but not when an AppError ended the command.
        if (m_context.OpenQelDatabase)
            m_context.OpenQelDatabase();
    } catch (const AppError& error) {
        showCommandError(error);
    }
}
